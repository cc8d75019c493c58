/*
 * Writes pixels as LZW codes without searching a dictionary: it only tracks which runs of one
 * pixel the decoder's table must hold. Compress gathers equal pixels into runs and hands each to
 * EmitRun, which picks the cheapest of plain pixels, run codes already in the table, or a clear
 * followed by a new table. All codes pass through EmitCode, which counts them to widen the code
 * size and to clear in step with the decoder.
 */
#include "gif/rle_encoder.h"

namespace tabulon {

int TRLEEncoder::SquareRootFloor(int x) {
    if (x < 2) return x;
    int r = 1;
    for (int v = x / 4; v != 0; v /= 4) r *= 2;
    for (;;) {
        const int v = (x / r + r) / 2;
        // Integer steps can swing between neighbours: for 15, r goes 2, 4, 3 and the next v is 4
        // again, so r + 1 ends the loop too.
        if (v == r || v == r + 1) return r;
        r = v;
    }
}

int TRLEEncoder::RunCodeCost(int n, int r) {
    // After a clear, r codes stand for runs of 1, 2, ... r pixels, r(r + 1)/2 in all. r must be at
    // least 1, or the loop below would not end.
    const int64_t per = int64_t(r) * (r + 1) / 2;
    int cost = 0;
    while (per <= n) {
        cost += r;
        n -= static_cast<int>(per);
    }
    if (n > 0) {
        // The root is only a first guess; the loops move k to the smallest value with k(k + 1)/2
        // >= n. For n = 10 that is 4, as 1 + 2 + 3 + 4 = 10.
        int64_t k = SquareRootFloor(n);
        while (k * (k + 1) >= 2 * int64_t(n)) --k;
        while (k * (k + 1) < 2 * int64_t(n)) ++k;
        cost += static_cast<int>(k);
    }
    return cost;
}

void TRLEEncoder::Clear() {
    GrowAt = GrowAtStart;
    ClearLimit = ClearLimitStart;
    CodesSinceClear = 0;
    LongestRunCode = 0;
    TGIFEncoder::Clear();
    // Set after the base Clear, so that anything it writes still has the old width.
    CodeSize = InitialCodeSize;
}

void TRLEEncoder::EmitCode(int code) {
    JustCleared = false;
    OutputBits(code);
    ++CodesSinceClear;
    // With ClearCode 256 and 9-bit codes, the width becomes 10 after 255 codes and GrowAt moves to
    // 767.
    if (CodesSinceClear >= GrowAt) {
        ++CodeSize;
        GrowAt += 1 << (CodeSize - 1);
    }
    if (CodesSinceClear >= ClearLimit) Clear();
}

void TRLEEncoder::RestoreClearLimit() {
    ClearLimit = ClearLimitStart;
    if (CodesSinceClear >= ClearLimit) Clear();
}

// Each code makes the decoder add a run one pixel longer, so the next code can already use it. A
// run of 12 goes out as 1, 2, 3, 4 and then 2. LongestRunCode is set before EmitCode because a
// clear inside that call must reset it.
void TRLEEncoder::EmitRunAfterClear(int n) {
    ClearLimit = CodeBudget;
    RunTablePixel = RunPixel;
    int k = 1;
    while (n > 0) {
        if (k == 1) {
            LongestRunCode = 1;
            EmitCode(RunPixel);
            n -= 1;
        } else if (k <= n) {
            LongestRunCode = k;
            EmitCode(FirstFreeCode + k - 2);
            n -= k;
        } else if (n == 1) {
            ++LongestRunCode;
            EmitCode(RunPixel);
            n = 0;
        } else {
            ++LongestRunCode;
            EmitCode(FirstFreeCode + n - 2);
            n = 0;
        }
        // A count of 0 means EmitCode has just cleared, so the run lengths start again from one
        // pixel.
        k = CodesSinceClear == 0 ? 1 : k + 1;
    }
    RestoreClearLimit();
}

void TRLEEncoder::EmitRunPlainOrClear(int n) {
    // The 1 is the clear code: a run of 5 costs 4 codes this way and is worth it, a run of 4 also
    // costs 4 and stays plain.
    if (1 + RunCodeCost(n, CodeBudget) < n) {
        Clear();
        EmitRunAfterClear(n);
    } else {
        for (int i = 0; i < n; ++i) EmitCode(RunPixel);
    }
}

void TRLEEncoder::EmitRunWithTable(int n) {
    // With a longest run of 10, 23 pixels need three codes: 10, 10 and 3.
    int repeats = n / LongestRunCode;
    int leftover = n % LongestRunCode;
    int leftoverCodes = leftover > 0 ? 1 : 0;
    // Past the budget the table is lost midway, so the leftover is priced as a clear and a fresh
    // start.
    if (CodesSinceClear + repeats + leftoverCodes > CodeBudget) {
        repeats = CodeBudget - CodesSinceClear;
        leftover = n - repeats * LongestRunCode;
        leftoverCodes = 1 + RunCodeCost(leftover, CodeBudget);
    }
    if (1 + RunCodeCost(n, CodeBudget) < repeats + leftoverCodes) {
        Clear();
        EmitRunAfterClear(n);
        return;
    }
    ClearLimit = CodeBudget;
    for (int i = 0; i < repeats; ++i) EmitCode(FirstFreeCode + LongestRunCode - 2);
    if (leftover > 0) {
        // The repeats may have reached the limit and cleared the table, leaving no run codes for
        // the leftover.
        if (JustCleared)
            EmitRunAfterClear(leftover);
        else if (leftover == 1)
            EmitCode(RunPixel);
        else
            EmitCode(FirstFreeCode + leftover - 2);
    }
    RestoreClearLimit();
}

void TRLEEncoder::EmitRun(int n) {
    if (n == 1)
        EmitCode(RunPixel);
    else if (JustCleared)
        EmitRunAfterClear(n);
    else if (LongestRunCode > 1 && RunTablePixel == RunPixel)
        EmitRunWithTable(n);
    else
        EmitRunPlainOrClear(n);
}

void TRLEEncoder::Compress() {
    GrowAtStart = ClearCode - 1;
    // With ClearCode 256 the limit is 254, one code short of the first widening at 255, so plain
    // pixels stay at the narrow width.
    ClearLimitStart = MinCodeSize <= 3 ? 9 : ClearCode - 2;
    CodeBudget = 4095 - FirstFreeCode;
    Clear();
    RunPixel = -1;
    int n = 0;
    const int limit = ColorLimit;
    Traverse(
        [&](uint8_t c) {
            if (c >= limit) ColorError();
            if (n > 0 && c != RunPixel) {
                EmitRun(n);
                n = 0;
            }
            if (c == RunPixel) {
                ++n;
            } else {
                RunPixel = c;
                n = 1;
            }
        },
        false);
    // No differing pixel follows the last run, so it is sent here.
    EmitRun(n);
}

}  // namespace tabulon
