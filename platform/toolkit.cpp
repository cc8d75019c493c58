/*
 * Hands the core its Qt-backed services, once per process.
 */
#include "platform/toolkit.h"

#include "platform/clipboard.h"
#include "platform/event_loop.h"
#include "platform/gui/canvas_text.h"
#include "platform/gui/picture_formats.h"

namespace platform {

void InstallToolkit() {
    // The initialiser runs once even with concurrent callers; both objects are static because
    // their addresses outlive it.
    static const bool installed = [] {
        static TQtEventLoop loop;
        static TQtClipboardStore clipboard;
        SetEventLoop(&loop);
        SetClipboardStore(&clipboard);
        InstallPictureFormats();
        LendTextDrawing();
        return true;
    }();
    (void)installed;
}

}  // namespace platform
