// tabulon: the split-flap GIF maker.
#include <QLabel>

#include "platform/application.h"

int main(int argc, char** argv) {
    auto& app = platform::Application();
    app.Initialize(argc, argv);
    app.Title = "tabulon";
    QLabel window("tabulon is being built.");
    window.setWindowTitle("tabulon");
    window.setAlignment(Qt::AlignCenter);
    window.resize(400, 120);
    window.show();
    return app.Run();
}
