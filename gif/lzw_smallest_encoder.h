#pragma once
// LZW coder for the smallest data: a frame is parsed with one-step lookahead and a table cleared
// where it stops paying, and sent so when that is shorter than TLZWEncoder's greedy data, which
// it never exceeds. Slower than TLZWEncoder.
#include "gif/lzw_encoder.h"

namespace tabulon {

class TLZWSmallestEncoder final : public TLZWEncoder {
protected:
    void Compress() override;
};

}  // namespace tabulon
