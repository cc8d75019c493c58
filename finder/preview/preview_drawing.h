#pragma once
// The preview: a picture file drawn fitted into a black rectangle, by the window, lumsift-preview
// and the front alike.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/canvas.h"
#include "platform/core/graphics.h"
#include "platform/core/picture.h"

namespace lumsift {

// The preview's size in the window as it opens, and that of lumsift-preview's pictures.
constexpr int PreviewWidth = 254;
constexpr int PreviewHeight = 280;

// The preview's fit: the rectangle a w x h picture takes in a W x H preview.
platform::TRect FitRect(int w, int h, int W, int H);

// Loads path into picture, decoded no larger than a W x H preview needs, and calls draw. When
// loading or draw raises, error takes the reason (a GIF that cannot be drawn says why its
// parse stopped), picture becomes fallback and draw is called again; else error is cleared.
void ShowPreviewPicture(const std::string& path, int W, int H, const platform::TBitmap& fallback,
                        std::unique_ptr<platform::TPicture>& picture, std::string& error,
                        const std::function<void()>& draw);

// Fills W x H of canvas with black and draws picture, if it has a graphic, fitted into it;
// raises EInvalidGraphic for a picture without size.
void DrawPreviewPicture(platform::TCanvas& canvas, int W, int H, const platform::TPicture* picture);

}  // namespace lumsift
