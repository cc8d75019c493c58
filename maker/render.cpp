// The render: the flip label steps through every frame of every line, each
// frame becomes a GIF frame with its timing, and the image is optimised.
#include <QFileInfo>
#include <QMetaObject>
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
#include "platform/core/exceptions.h"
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
    const bool continuous = cbContinuous->isChecked();
    // The time per line counts only for a line's last frame, and not with Continuous.
    const bool last = FlipLabel2->CurrentFrame() == FlipLabel2->Frames();
    const int64_t timePerLine = last && !continuous ? StrToInt64(Edit4->Text()) : 0;
    const TRenderDelays delays = RenderDelays(FlipLabel2->Interval(), FlipLabel2->Frames(), timePerLine, continuous);
    gce->SetDelay(last ? delays.Last : delays.Normal);
    if (Transparent) {
        gce->SetTransparent(true);
        gce->SetTransparentColorIndex(TransparentIndex(frame));
    }
    frame.Extensions.Add(std::move(gce));
    return index;
}

std::optional<TSettingProblem> TForm1::CheckRender() const { return CheckRenderSettings(CollectSettings(), cbContinuous->isChecked()); }

std::vector<std::string> TForm1::RenderWarnings() const {
    const bool continuous = cbContinuous->isChecked();
    int interval = 0, frames = 0;
    int64_t timePerLine = 0;
    if (!BoxInteger(Edit1->Text(), interval) || !BoxInteger(Edit2->Text(), frames)) return {};
    if (!continuous) {
        int t = 0;
        if (!BoxInteger(Edit4->Text(), t)) return {};
        timePerLine = t;
    }
    return DelayWarnings(RenderDelays(interval, frames, timePerLine, continuous), continuous);
}

void TForm1::SetRendering(bool on) {
    Rendering = on;
    // What changes the document or the label waits; Stop and Esc work only now.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Memo1, Edit1, Edit2, Edit3, Edit4, Edit6, Edit7, Ruler1, Ruler2, tbOpen, tbAnimate, tbRender, tbLeft, tbCenter,
             tbRight, tbFont, ToolbarButton974, tbHingeColor, tbBackColor, ToolbarButton971, ToolbarButton972,
             ToolbarButton975, ToolbarButton976, Button1, cbStretch, CheckBoxMerge, CheckBoxCrop, CheckBoxPalette,
             CheckBoxSmallest})
        w->setEnabled(!on);
    // Time per line stays off with Continuous.
    cbContinuous->setEnabled(!on);
    Edit4->setEnabled(!on && !cbContinuous->isChecked());
    for (QAction* a : {New1, Open1, Font1, HingeColor1, BackColor1, RenderGIF1}) a->setEnabled(!on);
    SaveGIFAs1->setEnabled(!on && HasRenderedGIF);
    ToolbarButton973->setEnabled(on);
    StopRendering1->setEnabled(on);
}

bool TForm1::RenderAnimation() {
    SetToolbarHints(false);
    KeepRendering = true;
    SetStatusText("Rendering GIF");
    // The screen's colour depth: 24 bits per pixel.
    auto capture = std::make_unique<TBitmap>(FlipLabel2->width(), FlipLabel2->height(), TPixelFormat::pf24bit);
    RenderedGIF->Clear();
    HasRenderedGIF = false;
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
    ProgressBar->setRange(0, std::max(1, int(lines.size()) * (frames + 1)));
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

    // The optimisers run without letting messages in: the status and the progress bar are
    // painted as they go.
    SetStatusText("Optimizing GIF");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    AdvStatusBar1->repaint();
    const auto before = RenderedGIF->OnProgress;
    RenderedGIF->OnProgress = [this](TProgressStage, int percent, bool, const TRect&, const std::string&) {
        if (percent == ProgressBar->value()) return;
        ProgressBar->setValue(percent);
        AdvStatusBar1->repaint();
    };
    auto restore = platform::OnScopeExit([&] { RenderedGIF->OnProgress = before; });
    if (CheckBoxPalette->isChecked()) RenderedGIF->BuildGlobalColorMap();
    TGIFOptimizeOptions options;
    if (CheckBoxCrop->isChecked()) options |= TGIFOptimizeOption::CropFrames;
    if (CheckBoxMerge->isChecked()) options |= TGIFOptimizeOption::MergeFrames;
    if (CheckBoxSmallest->isChecked()) options |= TGIFOptimizeOption::ShrinkFrames;
    if (!options.Empty()) RenderedGIF->OptimizeFrames(options, TColorReduction::None);
    capture.reset();
    FlipLabel2->SetAutoAnimate(true);
    ProgressBar->setValue(0);
    HasRenderedGIF = true;
    SetStatusText("Done");
    return true;
}

void TForm1::SaveRenderedGIF(const std::string& fileName) { RenderedGIF->SaveToFile(fileName); }

namespace {
// "1 234 567": thousands apart.
std::string Grouped(int64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}
}  // namespace

void TForm1::tbRenderClick() {
    // The render lets messages run between frames: a second render would clear the image the
    // running one still adds to.
    if (Rendering) return;
    // Everything that would stop the render is said before it starts, and leaves the window
    // as it was.
    int cut = 0;
    const TFlipSettings settings = CollectSettings(&cut);
    MarkSettingsBoxes();
    if (const auto problem = CheckRenderSettings(settings, cbContinuous->isChecked())) {
        if (TEdit* box = BoxOfKey(problem->Key)) {
            box->setFocus();
            box->selectAll();
            throw Exception(problem->Box + ": " + problem->Message);
        }
        throw Exception("There is no text to render: type the lines into the text box");
    }
    if (const std::vector<std::string> warnings = RenderWarnings(); !warnings.empty()) {
        std::string text;
        for (const std::string& w : warnings) text += w + "\n";
        if (Application().MessageBox(text + "\nRender anyway?", Application().Title, TMsgDlgType::mtWarning,
                                     mbYes | mbNo) != mrYes)
            return;
    }
    ApplySettingsBoxes();

    SetRendering(true);
    auto done = platform::OnScopeExit([this] {
        SetRendering(false);
        SetToolbarHints(true);
        ProgressBar->setValue(0);
        // A render stopped by an error does not leave the status as if it still ran.
        if (StatusText() == "Rendering GIF" || StatusText() == "Optimizing GIF") SetStatusText("Render failed");
        if (closeAfterRender_) {
            closeAfterRender_ = false;
            QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        }
    });
    if (!RenderAnimation()) return;
    ReportCutLines(cut);
    SaveDialog1.FileName = FlipFileName.empty() ? std::string()
                                                : QFileInfo(QString::fromStdString(FlipFileName)).completeBaseName().toStdString() + ".gif";
    if (SaveDialog1.Execute(this)) {
        SaveRenderedGIF(SaveDialog1.FileName);
        ShowWrittenGIF(SaveDialog1.FileName);
    }
}

void TForm1::SaveGIFAs1Click() {
    if (Rendering || !HasRenderedGIF) return;
    if (!SaveDialog1.Execute(this)) return;
    SaveRenderedGIF(SaveDialog1.FileName);
    ShowWrittenGIF(SaveDialog1.FileName);
}

void TForm1::ShowWrittenGIF(const std::string& fileName) {
    const QFileInfo info(QString::fromStdString(fileName));
    SetStatusText("Wrote " + info.fileName().toStdString() + ": " + std::to_string(RenderedGIF->Frames->Count()) +
                  " frames, " + Grouped(info.size()) + " bytes");
    // A click on the text opens the file.
    StatusFile = fileName;
    AdvStatusBar1->SetPanelHint(0, "Click to open " + fileName);
    AdvStatusBar1->setCursor(Qt::PointingHandCursor);
}

}  // namespace tabulon
