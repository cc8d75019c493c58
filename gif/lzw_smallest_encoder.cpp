#include "gif/lzw_smallest_encoder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gif/lzw_parser.h"
#include "gif/lzw_plain_sizes.h"
#include "platform/core/streams.h"

namespace tabulon {

namespace {

// An early clear where the bits per pixel since code 1024 exceed 0.8 times those since the
// clear; lower ratios clear no more on real animations.
constexpr TLZWParseRule kRule{true, 0.8};

}  // namespace

void TLZWSmallestEncoder::Compress() {
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(FrameWidth) * size_t(FrameHeight));
    const uint32_t limit = static_cast<uint32_t>(ColorLimit);
    TraverseSpans(
        [&](const uint8_t* p, int64_t n) {
            const uint8_t* const end = p + n;
            if (std::any_of(p, end, [limit](uint8_t v) { return v >= limit; })) ColorError();
            pixels.insert(pixels.end(), p, end);
        },
        false);
    // One per thread: its table is large, and emptied between frames by the entries in use;
    // the codes keep their room from frame to frame.
    thread_local TLZWParser parser;
    thread_local TLZWCodes codes, greedyCodes;
    parser.Parse(pixels.data(), pixels.size(), MinCodeSize, kRule, codes);
    if (codes.ClearedEarly) {
        // Where the rule cleared early, the greedy parse under the same rule is at times the shorter.
        parser.Parse(pixels.data(), pixels.size(), MinCodeSize, {false, kRule.clearRatio}, greedyCodes);
        if (greedyCodes.DataSize() < codes.DataSize()) std::swap(codes, greedyCodes);
    }
    // A plain size known to be longer spares coding the greedy data only to compare.
    if (NotedPlainLZWSize(pixels.data(), pixels.size(), MinCodeSize) > codes.DataSize()) {
        SendParsed(codes);
        return;
    }
    // The greedy coder's data once: its whole bytes in sub-blocks here, the bits after them in
    // Packer; the end code follows.
    platform::TMemoryStream greedy;
    TGIFWriter* const target = Writer;
    {
        TGIFWriter blocks(greedy);
        Writer = &blocks;
        StartTraversal();
        TLZWEncoder::Compress();
        blocks.Close();
        Writer = target;
    }
    const std::vector<uint8_t>& written = greedy.Bytes();
    size_t greedyBytes = (Packer.PendingBits() + uint32_t(CodeSize) + 7) / 8;
    for (size_t at = 0; at < written.size(); at += 1 + written[at]) greedyBytes += written[at];
    if (1 + greedyBytes + (greedyBytes + 254) / 255 + 1 <= codes.DataSize()) {
        for (size_t at = 0; at < written.size(); at += 1 + written[at]) Writer->Write(&written[at + 1], written[at]);
        return;
    }
    SendParsed(codes);
}

void TLZWSmallestEncoder::SendParsed(const TLZWCodes& codes) {
    Packer = {};
    for (size_t k = 0; k < codes.Codes.size(); ++k) Packer.Put(codes.Codes[k], codes.Widths[k], *Writer);
    CodeSize = codes.EndWidth;
}

}  // namespace tabulon
