#include "platform/core/text_drawing.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<TLineDrawer> lent{nullptr};
}  // namespace

void LendLineDrawer(TLineDrawer drawer) { lent.store(drawer); }

void DrawLine(TCanvas& canvas, const std::string& text, const TRect& r) {
    const TLineDrawer drawer = lent.load();
    if (!drawer) throw ENoTextDrawing("Text needs the window toolkit");
    drawer(canvas, text, r);
}

}  // namespace platform
