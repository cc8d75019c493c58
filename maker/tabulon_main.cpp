// tabulon: the split-flap GIF maker. The modes that need no toolkit run here, without loading
// it; the window, the render and the picture assembly run in tabulon-window.
#include <iostream>
#include <string>
#include <vector>

#include "maker/cli/gif_commands.h"
#include "maker/cli/window_program.h"
#include "platform/core/heap.h"

int main(int argc, char** argv) {
    if (argc >= 2) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        if (tabulon::IsGIFCommand(args[0])) {
            platform::ReserveHeap(size_t(256) << 20);
            const int status = *tabulon::RunGIFCommand(args, std::cout, std::cerr);
            std::cout.flush();
            return status;
        }
    }
    return tabulon::RunWindowProgram(argv);
}
