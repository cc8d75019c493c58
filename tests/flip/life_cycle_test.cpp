// Defaults, setters, the flip's life cycle and the label on a (virtual) screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <functional>
#include <string>
#include <vector>

#include "flip_probe.h"

using namespace platform;
using namespace tabulon;
using test_util::Probe;
using test_util::RowColour;
using test_util::SamePixels;

namespace {

// Start colour, target of the first flip, and target of a second one that interrupts it. Three are
// needed to tell the previous picture, the interrupted target and the new text picture apart.
constexpr TColor kA = RGB(10, 200, 30), kB = RGB(250, 120, 0), kC = RGB(90, 0, 160);

// An idle label showing plain colour `shown` (previous and text picture alike).
void MakeIdle(Probe& label, int frames, TColor shown) {
    label.hideText = true;
    label.SetHingeSize(0);
    label.SetFrames(frames);
    label.SetInterval(1000000);  // real ticks never come; the tests tick by hand
    label.SetBounds(0, 0, 30, 20);
    label.ResizeImages();
    label.SetColor(shown);
    // With AutoAnimate off a paint draws the current frame, so frame F followed by an Update makes
    // `shown` the previous picture. During a timer flip a paint just renders the text picture and
    // leaves the surface to the ticks.
    label.SetAutoAnimate(false);
    label.SetCurrentFrame(frames);
    label.Update();
    label.SetCurrentFrame(0);
    label.Update();
    // Switched on last, because this setter asks for a repaint; the Update after it uses that up,
    // so no paint is pending when a test starts.
    label.SetAutoAnimate(true);
    label.Update();
}

// Upper rows of the new colour in a plain falling frame, or -1 when the
// frame does not look like one.
int ShownFrameState(const TBitmap& b, TColor from, TColor to) {
    // Only the upper half is read. For height 20, frame 2 of 8 has a flap of 7 rows, so rows 0 to
    // 2 are new, rows 3 to 9 old, and the result is 3. An upper half all in the new colour gives
    // half itself, here 10.
    const int half = b.Height() / 2;
    int top = 0;
    while (top < half && RowColour(b, top) == to) ++top;
    for (int y = top; y < half; ++y)
        if (RowColour(b, y) != from) return -1;
    return top;
}

}  // namespace

TEST(FlipLabelDefaults, NewInstance) {
    Probe label;
    EXPECT_EQ(label.width(), 65);
    EXPECT_EQ(label.height(), 17);
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_TRUE(label.AutoAnimate());
    EXPECT_EQ(label.Caption(), "");
    EXPECT_FALSE(label.Center());
    EXPECT_EQ(label.CurrentFrame(), 0);
    EXPECT_EQ(label.HingeColor(), clBlack);
    EXPECT_TRUE(label.Enabled());
    EXPECT_EQ(label.FocusControl(), nullptr);
    EXPECT_EQ(label.Frames(), 10);
    EXPECT_EQ(label.HingeSize(), 1);
    EXPECT_EQ(label.Interval(), 100);
    EXPECT_EQ(label.picture().Width(), 0);
    EXPECT_TRUE(label.ShowAccelChar());
    EXPECT_FALSE(label.Stretch());
    EXPECT_FALSE(label.Transparent());
    EXPECT_EQ(label.Layout(), tlTop);
    EXPECT_EQ(label.Align(), alNone);
    EXPECT_TRUE(label.ParentColor());
    EXPECT_TRUE(label.ParentFont());
    EXPECT_FALSE(label.OnDone);
    // 0 stands for no flip; a running flip counts down from the frame count to -1, and the tick
    // that calls OnDone returns it to 0.
    EXPECT_EQ(label.RemainingFrames(), 0);
    EXPECT_TRUE(label.ImagesTrackSize());
    EXPECT_FALSE(label.WordWrap());
    EXPECT_FALSE(label.FlipTimer().Enabled());
    EXPECT_EQ(label.FlipTimer().Interval(), 100);
    for (const TBitmap* b : {&label.PreviousImage(), &label.TextImage(), &label.FrameBuffer()}) {
        EXPECT_EQ(b->Width(), 65);
        EXPECT_EQ(b->Height(), 17);
        for (int y = 0; y < 17; ++y) EXPECT_EQ(RowColour(*b, y), clWhite);
    }
}

TEST(FlipLabelSetters, WhichOnesRepaint) {
    TBitmap small(4, 4, TPixelFormat::pf32bit);
    struct Case {
        const char* name;
        std::function<void(Probe&)> set;
        bool repaints;
    };
    // Setting AutoAnimate to its default true or HingeColor to its own value still repaints,
    // whereas HingeSize and Alignment ignore an equal value. Center, Stretch, Frames and Interval
    // ask for no paint, so a new Center or Stretch shows up with the next paint that something
    // else causes.
    const std::vector<Case> cases = {
        {"Alignment", [](Probe& l) { l.SetAlignment(taCenter); }, true},
        {"AutoAnimate", [](Probe& l) { l.SetAutoAnimate(true); }, true},
        {"Color", [](Probe& l) { l.SetColor(clRed); }, true},
        {"HingeColor same value", [](Probe& l) { l.SetHingeColor(l.HingeColor()); }, true},
        {"HingeSize", [](Probe& l) { l.SetHingeSize(3); }, true},
        {"picture", [&](Probe& l) { l.SetPicture(&small); }, true},
        {"ShowAccelChar", [](Probe& l) { l.SetShowAccelChar(false); }, true},
        {"Transparent", [](Probe& l) { l.SetTransparent(true); }, true},
        {"Layout", [](Probe& l) { l.SetLayout(tlBottom); }, true},
        {"Enabled", [](Probe& l) { l.SetEnabled(false); }, true},
        {"Font", [](Probe& l) {
             TFont f = l.Font();
             f.Height = -30;
             l.SetFont(f);
         },
         true},
        {"Caption", [](Probe& l) { l.SetCaption("x"); }, true},
        {"Center", [](Probe& l) { l.SetCenter(true); }, false},
        {"Stretch", [](Probe& l) { l.SetStretch(true); }, false},
        {"Frames", [](Probe& l) { l.SetFrames(4); }, false},
        {"Interval", [](Probe& l) { l.SetInterval(40); }, false},
        {"HingeSize same value", [](Probe& l) { l.SetHingeSize(l.HingeSize()); }, false},
        {"Alignment same value", [](Probe& l) { l.SetAlignment(l.Alignment()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe label;
        // A fresh label may have a first paint pending; it is used up before counting, so that the
        // case sees its own paint alone.
        label.Update();
        const int before = label.paints;
        c.set(label);
        label.Update();
        EXPECT_EQ(label.paints - before, c.repaints ? 1 : 0);
    }
}

TEST(FlipLabelSetters, StoredValues) {
    Probe label;
    // Zero and negative counts are raised to 1, so the frame count can serve as a divisor and a
    // flip has at least its two end frames.
    label.SetFrames(0);
    EXPECT_EQ(label.Frames(), 1);
    label.SetFrames(-7);
    EXPECT_EQ(label.Frames(), 1);
    label.SetFrames(14);
    EXPECT_EQ(label.Frames(), 14);
    label.SetInterval(50);
    EXPECT_EQ(label.Interval(), 50);
    EXPECT_EQ(label.FlipTimer().Interval(), 50);
    label.SetColor(clBtnFace);
    EXPECT_FALSE(label.ParentColor());
    label.SetParentColor(true);
    EXPECT_TRUE(label.ParentColor());

    TBitmap source(5, 3, TPixelFormat::pf24bit);
    source.Canvas().Brush.Color = clRed;
    source.Canvas().FillRect(Rect(0, 0, 5, 3));
    label.SetPicture(&source);
    source.SetPixel(0, 0, clBlue);  // the label keeps its own copy
    EXPECT_EQ(label.picture().Width(), 5);
    EXPECT_EQ(label.picture().Pixel(0, 0), clRed);
    label.SetPicture(nullptr);
    EXPECT_EQ(label.picture().Width(), 0);
}

TEST(FlipLabelSetters, AutoAnimateOffStopsTheFlipWithoutDone) {
    Probe label;
    MakeIdle(label, 6, kA);
    int done = 0;
    label.OnDone = [&](QObject*) { ++done; };
    label.SetColor(kB);
    label.SetCaption("go");
    ASSERT_TRUE(label.FlipTimer().Enabled());
    label.Update();
    label.TimerTick();
    label.TimerTick();
    // Two ticks showed frames 0 and 1. Switching AutoAnimate off breaks the flip off there: the
    // timer stops, but OnDone is kept for flips that reach their end.
    label.SetAutoAnimate(false);
    EXPECT_FALSE(label.FlipTimer().Enabled());
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(label.AutoAnimate());
    // Idle again: a caption change no longer starts the timer.
    label.SetCaption("stay");
    EXPECT_FALSE(label.FlipTimer().Enabled());
    // The count is back at the full 6, not at the 4 left after two ticks, though no timer runs. A
    // non-zero RemainingFrames therefore does not prove that a flip is under way.
    EXPECT_EQ(label.RemainingFrames(), 6);
    EXPECT_EQ(done, 0);
}

TEST(FlipLifeCycle, TimerFlipShowsEveryFrameThenCallsDoneOnce) {
    for (int frames : {1, 6, 14}) {
        SCOPED_TRACE(frames);
        Probe label;
        MakeIdle(label, frames, kA);
        std::vector<QObject*> done;
        label.OnDone = [&](QObject* sender) { done.push_back(sender); };
        label.SetColor(kB);
        label.SetCaption("next");
        EXPECT_EQ(label.RemainingFrames(), frames);
        EXPECT_TRUE(label.FlipTimer().Enabled());
        // Colour and caption have both asked for a paint by now; the count taken here shows that
        // one Update serves the two requests.
        const int paintsBefore = label.paints;
        label.Update();  // renders the new text picture, shows nothing yet
        EXPECT_EQ(label.paints, paintsBefore + 1);
        EXPECT_EQ(RowColour(label.TextImage(), 0), kB);
        EXPECT_EQ(RowColour(label.Surface(), 0), kA);
        int lastTop = -1;
        // A flip of F frames takes F + 2 ticks. For F = 6, ticks 1 to 7 show frames 0 to 6 while
        // RemainingFrames runs from 5 to -1, and tick 8 stops the timer, calls OnDone and sets the
        // count to 0.
        for (int tick = 1; tick <= frames + 1; ++tick) {
            label.TimerTick();
            EXPECT_EQ(label.RemainingFrames(), frames - tick);
            EXPECT_TRUE(done.empty()) << tick;
            const TFrameGeometry g = FrameGeometry(tick - 1, frames, 20);
            if (g.Phase == TFlapPhase::Falling) {
                const int top = ShownFrameState(label.Surface(), kA, kB);
                EXPECT_EQ(top, 10 - g.FlapHeight) << tick;
                // A falling flap may not cover rows again that it has uncovered. lastTop starts at
                // -1 so that the 0 of the first frame passes.
                EXPECT_GE(top, lastTop);
                lastTop = top;
            }
            EXPECT_TRUE(SamePixels(label.Surface(), label.FrameBuffer()));
        }
        EXPECT_TRUE(SamePixels(label.Surface(), label.TextImage()));
        EXPECT_TRUE(SamePixels(label.PreviousImage(), label.TextImage()));
        // The last frame stays up for one more interval before OnDone, so the timer must still run
        // here.
        EXPECT_TRUE(label.FlipTimer().Enabled());
        label.TimerTick();  // tick F + 2
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0], &label);
        EXPECT_FALSE(label.FlipTimer().Enabled());
        EXPECT_EQ(label.RemainingFrames(), 0);
        EXPECT_EQ(label.CurrentFrame(), 0);  // a timer flip leaves CurrentFrame alone
    }
}

TEST(FlipLifeCycle, CaptionChangeDuringAFlipShowsItsTargetAndFlipsAgainFromThePrevious) {
    Probe label;
    MakeIdle(label, 8, kA);
    int done = 0;
    label.OnDone = [&](QObject*) { ++done; };
    label.SetColor(kB);
    label.SetCaption("one");
    label.Update();
    // The ticks show frames 0, 1 and 2; at frame 2 the flap is 7 of 10 rows high, so three new
    // rows are visible.
    for (int i = 0; i < 3; ++i) label.TimerTick();
    ASSERT_EQ(ShownFrameState(label.Surface(), kA, kB), 10 - FrameGeometry(2, 8, 20).FlapHeight);
    label.SetColor(kC);
    // No Update comes between the two setters and the checks, so the text picture still holds kB
    // when the caption change brings it to the surface. It does not become the previous picture,
    // since frame F was never drawn; the next flip therefore starts from kA again.
    label.SetCaption("two");
    // The interrupted target at once, before any paint.
    for (int y = 0; y < 20; ++y) EXPECT_EQ(RowColour(label.Surface(), y), kB) << y;
    EXPECT_EQ(RowColour(label.PreviousImage(), 0), kA);
    EXPECT_EQ(label.RemainingFrames(), 8);
    label.Update();
    EXPECT_EQ(RowColour(label.TextImage(), 0), kC);
    label.TimerTick();  // frame 0 of the new flip: the unchanged previous picture
    for (int y = 0; y < 20; ++y) EXPECT_EQ(RowColour(label.Surface(), y), kA) << y;
    // Frames 1 to 8; the last one makes kC the previous picture. OnDone comes with the tick after
    // it, once for both flips, as the interrupted one reports nothing.
    for (int i = 0; i < 8; ++i) label.TimerTick();
    EXPECT_EQ(RowColour(label.Surface(), 0), kC);
    EXPECT_EQ(RowColour(label.PreviousImage(), 19), kC);
    EXPECT_EQ(done, 0);
    label.TimerTick();
    EXPECT_EQ(done, 1);
}

TEST(FlipLifeCycle, ChangeRightAfterTheLastFrameDoesNotRedrawTheTarget) {
    Probe label;
    MakeIdle(label, 4, kA);
    label.SetColor(kB);
    label.SetCaption("one");
    label.Update();
    // Five ticks show frames 0 to 4, which brings the count to -1: the target is fully on the
    // surface, but the timer is still running towards OnDone.
    for (int i = 0; i < 5; ++i) label.TimerTick();
    EXPECT_EQ(label.RemainingFrames(), -1);
    label.SetColor(kC);
    label.SetCaption("two");  // no flip frames were left: nothing drawn now
    EXPECT_EQ(RowColour(label.Surface(), 0), kB);
    EXPECT_EQ(label.RemainingFrames(), 4);
    EXPECT_TRUE(label.FlipTimer().Enabled());
}

TEST(FlipLifeCycle, CurrentFrameClampsAndTheSameValueDrawsNothing) {
    Probe label;
    MakeIdle(label, 10, kA);
    label.SetAutoAnimate(false);
    label.SetColor(kB);
    label.SetCaption("x");
    label.Update();  // frame 0 of the flip A -> B
    // SetCurrentFrame draws at once, without an Update. 25 is clamped to frame 10, and drawing
    // that frame makes kB the previous picture, so the frames set after it show kB all over.
    label.SetCurrentFrame(25);
    EXPECT_EQ(label.CurrentFrame(), 10);
    EXPECT_EQ(RowColour(label.Surface(), 19), kB);
    label.SetCurrentFrame(-3);
    EXPECT_EQ(label.CurrentFrame(), 0);
    label.SetCurrentFrame(3);
    EXPECT_EQ(label.CurrentFrame(), 3);
    // Scribble on the surface: setting the same frame must leave it alone.
    label.Canvas().Brush.Color = kC;
    label.Canvas().FillRect(Rect(0, 0, 30, 20));
    label.SetCurrentFrame(3);
    EXPECT_EQ(RowColour(label.Surface(), 0), kC);
    label.SetCurrentFrame(4);
    EXPECT_EQ(RowColour(label.Surface(), 0), kB);
    EXPECT_EQ(RowColour(label.Surface(), 19), kB);  // frame F showed B, which is now also the previous picture
}

TEST(FlipLifeCycle, ManualStepsDrawTheFlipFromThePreviousPicture) {
    Probe label;
    MakeIdle(label, 10, kA);
    label.SetAutoAnimate(false);
    label.SetColor(kB);
    label.SetCaption("x");
    EXPECT_FALSE(label.FlipTimer().Enabled());
    label.Update();
    // Starts at 1 because frame 0 is current and already drawn, and setting an equal value draws
    // nothing. For v = 1 to 4 the flap is 10, 8, 6 and 3 rows high, so 0, 2, 4 and 7 new rows
    // show.
    for (int v = 1; v <= 10; ++v) {
        label.SetCurrentFrame(v);
        label.Update();
        const TFrameGeometry g = FrameGeometry(v, 10, 20);
        if (g.Phase == TFlapPhase::Falling) {
            EXPECT_EQ(ShownFrameState(label.Surface(), kA, kB), 10 - g.FlapHeight) << v;
        }
    }
    EXPECT_TRUE(SamePixels(label.PreviousImage(), label.TextImage()));
    EXPECT_EQ(RowColour(label.Surface(), 0), kB);
}

TEST(FlipLabelImages, ResizedOnlyWhenTheyTrackTheSize) {
    Probe label;
    label.SetBounds(0, 0, 80, 30);
    EXPECT_EQ(label.TextImage().Width(), 65);  // a size change alone keeps them
    EXPECT_EQ(label.Surface().Width(), 80);
    // Frames still draw, within the pictures' own size.
    label.Canvas().Brush.Color = kC;
    label.Canvas().FillRect(Rect(0, 0, 80, 30));
    for (int k = 0; k <= label.Frames(); ++k) label.DrawFrame(k, true);
    EXPECT_EQ(label.Surface().Pixel(64, 16), clWhite);
    EXPECT_EQ(label.Surface().Pixel(65, 16), kC);
    EXPECT_EQ(label.Surface().Pixel(10, 17), kC);
    label.SetImagesTrackSize(false);
    // A caption change would resize the pictures if tracking were on.
    label.SetCaption("a");
    EXPECT_EQ(label.TextImage().Width(), 65);
    label.SetImagesTrackSize(true);  // switching it on resizes at once
    for (const TBitmap* b : {&label.PreviousImage(), &label.TextImage(), &label.FrameBuffer()}) {
        EXPECT_EQ(b->Width(), 80);
        EXPECT_EQ(b->Height(), 30);
        EXPECT_EQ(b->Pixel(79, 29), clWhite);
    }
    label.SetBounds(0, 0, 90, 40);
    TFont f = label.Font();
    f.Height = -20;
    label.SetFont(f);
    EXPECT_EQ(label.TextImage().Width(), 90);
    label.BeginLoading();
    label.SetBounds(0, 0, 100, 50);
    // Between BeginLoading and Loaded the caption does not resize the pictures; Loaded catches up
    // with the bounds set meanwhile.
    label.SetCaption("b");
    EXPECT_EQ(label.TextImage().Width(), 90);
    label.Loaded();
    EXPECT_EQ(label.TextImage().Width(), 100);
    EXPECT_EQ(label.TextImage().Height(), 50);
}

TEST(FlipLabelAccelerator, DialogCharFocusesTheFocusControl) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* label = new Probe;
    label->setParent(&window);
    window.show();
    label->SetCaption("&Name");
    EXPECT_EQ(AccelChar(label->Caption()), QChar('N'));
    // DialogChar needs a focus control, a matching letter, ShowAccelChar and an enabled label. The
    // steps below take these away one at a time, and the match ignores case.
    EXPECT_FALSE(label->DialogChar('n'));  // no focus control yet
    label->SetFocusControl(edit);
    EXPECT_FALSE(label->DialogChar('x'));
    label->SetShowAccelChar(false);
    EXPECT_FALSE(label->DialogChar('n'));
    label->SetShowAccelChar(true);
    label->SetEnabled(false);
    EXPECT_FALSE(label->DialogChar('n'));
    label->SetEnabled(true);
    EXPECT_TRUE(label->DialogChar('n'));
    EXPECT_TRUE(label->DialogChar('N'));
    const QShortcut* shortcut = label->findChild<QShortcut*>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::ALT | Qt::Key_N));
    delete edit;  // removing the focus control empties the property
    EXPECT_EQ(label->FocusControl(), nullptr);
    // A doubled "&&" is a literal ampersand, so the search goes on past it to the next single "&";
    // with none left the result is the null character.
    EXPECT_EQ(AccelChar("Save && &Quit"), QChar('Q'));
    EXPECT_TRUE(AccelChar("Plain &&").isNull());
}

TEST(FlipLabelOnScreen, PaintEventsRenderAndShowTheSurface) {
    QWidget window;
    window.resize(200, 100);
    auto* label = new Probe;
    label->setParent(&window);
    label->hideText = true;
    label->SetHingeSize(0);
    label->SetBounds(0, 0, 120, 40);
    label->SetColor(kA);
    label->SetAutoAnimate(false);
    label->SetCurrentFrame(10);
    // The caption change brings the pictures from 65 x 17 to 120 x 40, which SetBounds alone would
    // not do.
    label->SetCaption("sizes the pictures");
    window.show();
    QApplication::processEvents();
    label->Update();
    // A lower bound, since the window system decides how many paint events it sends.
    EXPECT_GE(label->paints, 1);
    const QImage shown = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.width(), 120);
    ASSERT_EQ(shown.height(), 40);
    // The mask drops the alpha byte, which plays no part in the comparison. The pixel at (119, 39)
    // is the last one and shows that the pictures cover the label to its corner.
    EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(shown.pixel(119, 39) & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    label->SetAlign(alTop);
    EXPECT_EQ(label->width(), 200);
    window.resize(300, 100);
    EXPECT_EQ(label->width(), 300);
}

TEST(FlipLabelOnScreen, RealTimerRunsAFlipToItsEnd) {
    QWidget window;
    auto* label = new Probe;
    label->setParent(&window);
    label->SetBounds(0, 0, 100, 30);
    label->SetFrames(5);
    label->SetInterval(1);
    window.show();
    int done = 0;
    label->OnDone = [&](QObject*) { ++done; };
    label->SetCaption("Hello");
    // The event loop has to run for the timer to fire. The 20 second limit turns a timer that
    // never fires into a failed check rather than an endless loop.
    QElapsedTimer guard;
    guard.start();
    while (done == 0 && guard.elapsed() < 20000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(label->FlipTimer().Enabled());
    EXPECT_TRUE(SamePixels(label->Surface(), label->TextImage()));
}
