#pragma once
// LZW coder for the smallest data: a frame is parsed with one-step lookahead and a table cleared
// where it stops paying (where that clears early, also greedily under the same rule), and sent
// so when that is shorter than TLZWEncoder's greedy data, which it never exceeds. The greedy data
// is coded only to compare, unless its size was noted (gif/lzw_plain_sizes.h). Slower than
// TLZWEncoder.
#include "gif/lzw_encoder.h"
#include "gif/lzw_parser.h"

namespace tabulon {

class TLZWSmallestEncoder final : public TLZWEncoder {
protected:
    void Compress() override;

private:
    // Sends the parsed codes; the end code follows.
    void SendParsed(const TLZWCodes& codes);
};

}  // namespace tabulon
