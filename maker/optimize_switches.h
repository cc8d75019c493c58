#pragma once
// The optimiser switches of tabulon's command lines (--palette --merge --crop --clean-up --sort
// --smallest --coder) and running the optimisers they choose.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "gif/gif_image.h"

namespace tabulon {

struct TOptimizeSwitches {
    bool Palette = false;  // one global colour table first
    uint8_t Options = 0;   // TGIFOptimizeOption bits
    uint8_t Coder = gcLZW;
};

enum class TSwitchParse { NotASwitch, Taken, Error };

// Takes args[i] (and the value after --coder, advancing i) when it is an optimiser switch.
TSwitchParse ParseOptimizeSwitch(const std::vector<std::string>& args, size_t& i, TOptimizeSwitches& switches,
                                 std::string& error);

// The colour-map optimizer when asked for, then the frame optimizer, as a render runs them;
// runs longer than a second report their progress on err.
void RunOptimizers(TGIFImage& image, const TOptimizeSwitches& switches, std::ostream& err);

}  // namespace tabulon
