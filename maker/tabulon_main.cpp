// tabulon: the split-flap GIF maker.
#include <QLabel>

#include "maker/command_line.h"
#include "platform/application.h"

int main(int argc, char** argv) {
    // Command-line modes run headless and never create a window.
    if (const auto status = tabulon::RunCommandLine(argc, argv)) return *status;

    auto& app = platform::Application();
    app.Initialize(argc, argv);
    app.Title = "tabulon";
    QLabel window("tabulon is being built.");
    window.setWindowTitle("tabulon");
    window.setAlignment(Qt::AlignCenter);
    window.resize(400, 120);
    window.show();
    const int status = app.Run();
    app.Finalize();
    return status;
}
