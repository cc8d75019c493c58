/*
 * Draws a picture file fitted into a black rectangle, with a fallback when that fails.
 * ShowPreviewPicture loads and then draws through the caller's callback, which normally ends in
 * DrawPreviewPicture; an exception from either step leads to the fallback.
 */
#include "finder/preview/preview_drawing.h"

#include "finder/gif/gif_image.h"
#include "platform/core/decode_hint.h"
#include "platform/core/exceptions.h"

namespace lumsift {

platform::TRect FitRect(int w, int h, int W, int H) { return platform::FitInside(w, h, W, H); }

void ShowPreviewPicture(const std::string& path, int W, int H, const platform::TBitmap& fallback,
                        std::unique_ptr<platform::TPicture>& picture, std::string& error,
                        const std::function<void()>& draw) {
    error.clear();
    try {
        // The caller's old picture is dropped before loading, so a failed load cannot leave it on
        // show.
        picture = std::make_unique<platform::TPicture>();
        {
            // Large pictures need not be decoded beyond the preview's size.
            platform::TDecodeHintScope hint(W, H);
            picture->LoadFromFile(path);
        }
        draw();
    } catch (const std::exception& e) {
        error = e.what();
        // A GIF that cannot be drawn says why its parse stopped.
        if (auto* gif = dynamic_cast<const TGIFImage*>(picture ? picture->Graphic() : nullptr))
            if (const std::string reason = gif->ParseErrorText(); !reason.empty()) error = reason;
        picture = std::make_unique<platform::TPicture>();
        picture->SetGraphic(std::make_unique<platform::TBitmap>(fallback));
        // An exception from this second draw is not caught here and reaches the caller.
        draw();
    }
}

void DrawPreviewPicture(platform::TCanvas& canvas, int W, int H, const platform::TPicture* picture) {
    canvas.Brush.Color = platform::clBlack;
    canvas.FillRect(platform::Rect(0, 0, W, H));
    // Black alone is a valid result: ClearPreview relies on it.
    if (!picture || !picture->Graphic()) return;
    const int w = picture->Width(), h = picture->Height();
    if (w <= 0 || h <= 0) throw platform::EInvalidGraphic(platform::texts::InvalidImage);
    canvas.StretchDraw(FitRect(w, h, W, H), *picture->Graphic());
}

}  // namespace lumsift
