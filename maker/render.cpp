// The render: the flip label steps through every frame of every line, each
// frame becomes a GIF frame with its timing, and the image is optimised.
#include <cstring>
#include <limits>
#include <memory>

#include "gif/extensions.h"
#include "gif/optimize/frame_optimizer.h"
#include "gif/reduce/color_lookup.h"
#include "gif/reduce/dib.h"
#include "gif/reduce/palettes.h"
#include "gif/reduce/reduce.h"
#include "maker/main_form.h"
#include "platform/application.h"
#include "platform/core/scope_exit.h"
#include "platform/core/sysutils.h"

namespace tabulon {

using namespace platform;

namespace {

// Lets the window run pending messages; the label paints even when it is not on screen.
void ProcessPending(TFlipLabel& label) {
    Application().ProcessMessages();
    label.Update();
}

// Copies the frame the label shows into the capture bitmap at (0, 0). The
// label's surface is 32-bit BGRX; a 24-bit capture takes its BGR bytes.
void CaptureFrame(TFlipLabel& label, TBitmap& capture) {
    const TBitmap& shown = label.Surface();
    const int w = std::min(capture.Width(), shown.Width());
    const int h = std::min(capture.Height(), shown.Height());
    if (w <= 0 || h <= 0) return;
    if (shown.BitsPerPixel() == 32 && capture.BitsPerPixel() == 32) {
        for (int y = 0; y < h; ++y) std::memcpy(capture.ScanLine(y), shown.ScanLine(y), size_t(w) * 4);
    } else if (shown.BitsPerPixel() == 32 && capture.BitsPerPixel() == 24) {
        for (int y = 0; y < h; ++y) CopyPixels32To24(shown.ScanLine(y), capture.ScanLine(y), w);
    } else {
        StretchBlt(capture, Rect(0, 0, w, h), shown, Rect(0, 0, w, h), cmSrcCopy);
        return;
    }
    capture.NotifyChanged();
}

// The frame the label shows, reduced to the web palette without dithering as adding a 24-bit
// capture to an image with those settings would reduce it, in one pass over the label's 32-bit
// surface. False, with the bitmap untouched, unless the surface is 32-bit and width x height.
bool CaptureWebFrame(TFlipLabel& label, int width, int height, const HPALETTE& web, TBitmap& reduced) {
    const TBitmap& shown = label.Surface();
    if (shown.BitsPerPixel() != 32 || shown.Width() != width || shown.Height() != height || width <= 0 || height <= 0)
        return false;
    TDIBWriter writer(reduced, TPixelFormat::pf8bit, width, height, web);
    for (int y = 0; y < height; ++y) TNetscapeColorLookup::MapRow32(shown.ScanLine(y), writer.RowAddress(y), width);
    writer.Install();
    return true;
}

}  // namespace

void TForm1::ToolbarButton973Click() { KeepRendering = false; }

int TForm1::TransparentIndex(const TGIFSubImage& SubImage) {
    return SubImage.Pixels[size_t(SubImage.Height() - 1) * size_t(SubImage.Width())];
}

int TForm1::AddBitmap(TGIFImage& GIF, TBitmap& Bitmap, bool Transparent) {
    const int index = GIF.Add(Bitmap);
    TGIFSubImage& frame = *(*GIF.Frames)[index];
    if (index == 0) {
        auto loop = std::make_unique<TGIFAppExtNSLoop>(&frame);
        loop->LoopCount = 0;
        frame.Extensions.Add(std::move(loop));
    }
    auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
    int delay = FlipLabel2->Interval() / 10;
    if (FlipLabel2->CurrentFrame() == FlipLabel2->Frames()) {
        delay = (StrToInt(Edit4->Text()) - FlipLabel2->Interval() * FlipLabel2->Frames()) / 10;
        if (cbContinuous->isChecked()) delay = 0;
    }
    // The delay field holds 0 to 65535 hundredths of a second.
    if (delay < 0 || delay > std::numeric_limits<uint16_t>::max()) {
        if (OnDelayClamped) OnDelayClamped(index, delay);
        delay = delay < 0 ? 0 : std::numeric_limits<uint16_t>::max();
    }
    gce->SetDelay(delay);
    if (Transparent) {
        gce->SetTransparent(true);
        gce->SetTransparentColorIndex(TransparentIndex(frame));
    }
    frame.Extensions.Add(std::move(gce));
    return index;
}

bool TForm1::RenderAnimation() {
    SetToolbarHints(false);
    KeepRendering = true;
    SetStatusText("Rendering GIF");
    // The screen's colour depth: 24 bits per pixel.
    auto capture = std::make_unique<TBitmap>(FlipLabel2->width(), FlipLabel2->height(), TPixelFormat::pf24bit);
    RenderedGIF->Clear();
    // The image's usual settings: frames are reduced straight from the label's surface.
    const bool webFrames =
        RenderedGIF->ReductionMethod == TColorReduction::Web216 && RenderedGIF->DitherKind == TDitherKind::None;
    const HPALETTE web = webFrames ? MakeWebPalette() : nullptr;
    TBitmap reduced;

    Timer2.SetEnabled(false);
    tbAnimate->SetDown(false);
    NextLine = 0;
    FlipLabel2->SetAutoAnimate(false);

    const std::vector<std::string> lines = MemoLines(*Memo1);
    // The first flip starts from the last line, so the loop joins up.
    FlipLabel2->SetCaption(lines.empty() ? std::string() : lines.back());
    FlipLabel2->SetCurrentFrame(FlipLabel2->Frames());
    ProcessPending(*FlipLabel2);

    const int frames = FlipLabel2->Frames();
    ProgressBar->setMaximum(int(lines.size()) * (frames + 1));
    int counter = 0;
    for (const std::string& line : lines) {
        FlipLabel2->SetCaption(line);
        for (int v = 0; v <= frames; ++v) {
            if (!KeepRendering) {
                SetStatusText("Cancelled");
                ProgressBar->setValue(0);
                SetToolbarHints(true);
                return false;
            }
            FlipLabel2->SetCurrentFrame(v);
            // SetCurrentFrame draws the frame from the text image. The line's first frame paints
            // the new caption's; later frames of the line would paint the same again, except on
            // a transparent label, whose text is drawn over the last.
            if (v == 0 || FlipLabel2->Transparent())
                ProcessPending(*FlipLabel2);
            else
                Application().ProcessMessages();
            int index;
            if (webFrames && CaptureWebFrame(*FlipLabel2, capture->Width(), capture->Height(), web, reduced)) {
                index = AddBitmap(*RenderedGIF, reduced, false);
            } else {
                CaptureFrame(*FlipLabel2, *capture);
                index = AddBitmap(*RenderedGIF, *capture, false);
            }
            // The saved GIF needs only the pixels: the frame's cached picture goes at once, so
            // the next frame reuses its memory.
            (*RenderedGIF->Frames)[index]->FreeBitmap();
            ++counter;
            ProgressBar->setValue(counter);
            if (OnRenderProgress) OnRenderProgress(counter, ProgressBar->maximum());
        }
    }

    SetStatusText("Optimizing GIF");
    if (CheckBoxPalette->isChecked()) RenderedGIF->BuildGlobalColorMap();
    TGIFOptimizeOptions options;
    if (CheckBoxCrop->isChecked()) options |= TGIFOptimizeOption::CropFrames;
    if (CheckBoxMerge->isChecked()) options |= TGIFOptimizeOption::MergeFrames;
    if (CheckBoxSmallest->isChecked()) options |= TGIFOptimizeOption::ShrinkFrames;
    if (!options.Empty()) RenderedGIF->OptimizeFrames(options, TColorReduction::None);
    capture.reset();
    FlipLabel2->SetAutoAnimate(true);
    SetStatusText("Done");
    return true;
}

void TForm1::SaveRenderedGIF(const std::string& fileName) { RenderedGIF->SaveToFile(fileName); }

void TForm1::tbRenderClick() {
    // The render lets messages run between frames: a second render would clear the image the
    // running one still adds to.
    if (Rendering) return;
    Rendering = true;
    auto done = platform::OnScopeExit([this] { Rendering = false; });
    if (!RenderAnimation()) return;
    SaveDialog1.FileName.clear();
    if (SaveDialog1.Execute(this)) SaveRenderedGIF(SaveDialog1.FileName);
    SetToolbarHints(true);
    ProgressBar->setValue(0);
}

}  // namespace tabulon
