#pragma once
// The optimiser switches of tabulon's command lines (--palette --merge --crop --clean-up --sort
// --smallest --coder) and running the optimisers they choose.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "gif/gif_image.h"

namespace tabulon {

struct TOptimizeSwitches {
    bool Palette = false;  // one global colour table first
    TGIFOptimizeOptions Options;
    TGIFCoder Coder = TGIFCoder::LZW;
};

// Walks args from the second on: optimiser switches go into switches, every other argument to
// other(i), which may take the values after it (advancing i) and answers an error text, empty
// when the argument is fine. Answers the first error, or an empty text.
std::string ParseArguments(const std::vector<std::string>& args, TOptimizeSwitches& switches,
                           const std::function<std::string(size_t& i)>& other);

// The colour-map optimizer when asked for, then the frame optimizer, as a render runs them;
// runs longer than a second report their progress on err.
void RunOptimizers(TGIFImage& image, const TOptimizeSwitches& switches, std::ostream& err);

}  // namespace tabulon
