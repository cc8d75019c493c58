#pragma once
// Run-length coder: codes that a standard LZW decoder expands into runs of one pixel.
#include <cstdint>

#include "gif/gif_encoder.h"

namespace tabulon {

class TRLEEncoder final : public TGIFEncoder {
public:
    // Codes needed to send a run of n after a clear when at most r run codes may be made.
    static int RunCodeCost(int n, int r);
    static int SquareRootFloor(int x);

    // Exposed for tests: the limits derived from the minimum code size.
    int GrowAtStartValue() const { return GrowAtStart; }
    int ClearLimitStartValue() const { return ClearLimitStart; }
    int CodeBudgetValue() const { return CodeBudget; }

protected:
    void Clear() override;
    void Compress() override;

private:
    void EmitCode(int code);
    void EmitRun(int n);
    void EmitRunAfterClear(int n);
    void EmitRunPlainOrClear(int n);
    void EmitRunWithTable(int n);
    void RestoreClearLimit();

    int RunPixel = -1;
    int RunTablePixel = -1;
    int LongestRunCode = 0;
    int CodesSinceClear = 0;
    int GrowAt = 0;
    int ClearLimit = 0;
    int GrowAtStart = 0;
    int ClearLimitStart = 0;
    int CodeBudget = 0;
};

}  // namespace tabulon
