// The label in a real window on a real X display: every frame of a flip is
// captured from the screen with `import -window root` (ImageMagick, which
// scripts/setup.sh installs) and compared with the label's surface. Skipped on
// the offscreen platform; CTest runs it under Xvfb, as
//   xvfb-run -a -s "-screen 0 1024x768x24" build/tests/test_flip --gtest_filter='FlipGui.*'
// The pictures go to $FLIP_SHOT_DIR (default /tmp/flip_shots).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <QWidget>
#include <cstdlib>

#include "common/run_program.h"
#include "flip_probe.h"

using namespace platform;
using namespace tabulon;
using test_util::Probe;

namespace {

QString ShotDir() {
    const char* dir = std::getenv("FLIP_SHOT_DIR");
    return QString::fromUtf8(dir && *dir ? dir : "/tmp/flip_shots");
}

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// Saves the whole screen and returns it.
QImage Shoot(const QString& path) {
    const test_util::ProgramRun r = test_util::Run({"import", "-window", "root", path.toStdString()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    return QImage(path);
}

// Pixels of the label's area on the screen that differ from its surface.
int Mismatches(const QImage& screen, const QPoint& at, const TBitmap& surface) {
    int bad = 0;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const QRgb s = screen.pixel(at.x() + x, at.y() + y);
            const TColor c = surface.Pixel(x, y);
            if (qRed(s) != GetRValue(c) || qGreen(s) != GetGValue(c) || qBlue(s) != GetBValue(c)) ++bad;
        }
    return bad;
}

}  // namespace

TEST(FlipGui, SplitFlapSequenceOnScreen) {
    const QString platformName = QGuiApplication::platformName();
    if (platformName == "offscreen" || platformName == "minimal") GTEST_SKIP() << "needs a display";
    QDir().mkpath(ShotDir());

    QWidget window;
    window.setWindowTitle("flip");
    window.setGeometry(20, 20, 777, 110);
    auto* label = new Probe;
    label->setParent(&window);
    // The program's start settings.
    label->SetBounds(0, 0, 757, 90);
    label->SetAutoAnimate(true);
    label->SetCenter(true);
    label->SetColor(3684408);
    TFont f;
    f.Name = "Arial";
    f.Height = -64;
    f.Color = 54741;
    label->SetFont(f);
    label->SetHingeColor(clBlack);
    label->SetFrames(10);
    label->SetInterval(100);
    label->SetHingeSize(1);
    window.show();
    Settle();

    // A real timer flip to the first line.
    int done = 0;
    label->OnDone = [&](QObject*) { ++done; };
    label->SetCaption("Welcome to the station");
    QElapsedTimer guard;
    guard.start();
    while (done == 0 && guard.elapsed() < 30000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(done, 1);
    Settle();
    const QPoint at = label->mapToGlobal(QPoint(0, 0));
    QImage shot = Shoot(ShotDir() + "/flip_line1.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(Mismatches(shot, at, label->Surface()), 0);

    // The flip to the second line, one tick at a time, each frame from the screen.
    label->SetInterval(1000000);
    label->SetCaption("Platform 9 3/4 departs");
    Settle();
    for (int tick = 1; tick <= label->Frames() + 1; ++tick) {
        label->TimerTick();
        Settle();
        shot = Shoot(ShotDir() + QString("/flip_frame_%1.png").arg(tick - 1, 2, 10, QChar('0')));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(Mismatches(shot, at, label->Surface()), 0) << "frame " << tick - 1;
    }
    label->TimerTick();
    EXPECT_EQ(done, 2);
}
