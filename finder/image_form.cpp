/*
 * Shows a picture file in a dialog, either fitted to the window or at full size with scroll bars,
 * and plays it if it is an animated GIF. LoadPicture must succeed before the window is shown: it
 * prepares the first image, and the show event then sizes and places the window and starts
 * playback. A still picture is rendered once, while an animation is composed frame by frame, each
 * timer tick showing one frame and arming the next. Hiding the window releases everything, so the
 * file has to be loaded again for another showing.
 */
#include "finder/image_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "finder/gif/gif_image.h"
#include "finder/gif_animation.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/gui/qt_image.h"

namespace lumsift {

namespace {
// Fires once per Start, because each frame has its own delay and the tick itself asks for the next
// one.
class TQtFrameTimer : public TFrameTimer {
public:
    TQtFrameTimer() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_) tick_();
        });
    }
    void Start(int ms, std::function<void()> tick) override {
        tick_ = std::move(tick);
        timer_.start(ms);
    }
    // Dropping the callback as well frees what it captured and leaves nothing to call.
    void Stop() override {
        timer_.stop();
        tick_ = nullptr;
    }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

// The picture drawn with at most MaxDrawnPixels pixels, on the window's colour
// where it leaves something uncovered.
QImage Drawn(platform::TGraphic& graphic, QSize natural) {
    // Computed in double so that large sides cannot overflow. The root is there because the scale
    // applies to both sides: a picture with four times the allowed pixels gets 0.5, which leaves a
    // quarter of them. The size must not be empty, which LoadPicture checks first.
    const double pixels = double(natural.width()) * natural.height();
    const double scale = std::min(1.0, std::sqrt(double(TImageForm::MaxDrawnPixels) / pixels));
    const int w = std::max(1, int(natural.width() * scale)), h = std::max(1, int(natural.height() * scale));
    platform::TBitmap target(w, h, platform::TPixelFormat::pf32bit);
    target.Canvas().Brush.Color = platform::ColorToRGB(platform::clBtnFace);
    target.Canvas().FillRect(platform::Rect(0, 0, w, h));
    graphic.Draw(target.Canvas(), platform::Rect(0, 0, w, h));
    return platform::ToQImage(target);
}
}  // namespace

// ---- picture control ----

TPictureView::TPictureView(QWidget* parent) : QWidget(parent) {}

// The reduced copy is recognised by its size alone, so it has to go with the old picture;
// otherwise the next frame of an animation would show the previous one.
void TPictureView::SetPicture(const QImage& picture) {
    picture_ = picture;
    reduced_ = QImage();
    update();
}

void TPictureView::paintEvent(QPaintEvent* event) {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (size() == picture_.size()) {
        p.drawImage(0, 0, picture_);
        return;
    }
    // Both sides must be smaller for this path; a control larger in just one direction is drawn by
    // the scaling code below.
    if (width() < picture_.width() && height() < picture_.height()) {
        // Reduced once per size, averaging the pixels each one covers.
        if (reduced_.size() != size())
            reduced_ = picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawImage(0, 0, reduced_);
        return;
    }
    // Enlarged: only the part to be painted is drawn.
    p.setClipRect(event->rect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), picture_);
}

void TPictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && OnClick) OnClick(event->position().toPoint());
}

// ---- window ----

TImageForm::TImageForm(QWidget* parent) : QDialog(parent), timer_(std::make_unique<TQtFrameTimer>()) {
    setWindowTitle("Image");
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    move(234, 121);
    ScrollBox = new QScrollArea(this);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setAlignment(Qt::AlignCenter);
    // LayOutPicture sets the picture control's size itself, so the scroll area must not stretch
    // it.
    ScrollBox->setWidgetResizable(false);
    Image = new TPictureView;
    ScrollBox->setWidget(Image);
    Image->OnClick = [this](QPoint at) {
        // Kept as a fraction of the control, because the toggle changes its size: a click at 300
        // of 600 pixels gives 0.5, which is pixel 1500 once the picture is 3000 wide. The lower
        // bound of 1 avoids dividing by zero.
        const QPointF focus(double(at.x()) / std::max(1, Image->width()), double(at.y()) / std::max(1, Image->height()));
        SetFitted(!fitted_, focus);
    };
    setMinimumSize(120, 80);
}

// A pending tick captures this window, so it is cancelled before the members go.
TImageForm::~TImageForm() {
    timer_->Stop();
}

// The new timer must not be null: it is used without a check from here on.
void TImageForm::SetFrameTimer(std::unique_ptr<TFrameTimer> timer) {
    timer_->Stop();
    timer_ = std::move(timer);
}

// The order matters: the tick uses the animation, and the animation refers to the GIF owned by the
// picture, so they go in that order.
void TImageForm::Release() {
    timer_->Stop();
    Image->SetPicture(QImage());
    animation_.reset();
    picture_.reset();
    natural_ = QSize();
    shownFrame_ = -1;
}

// The old picture is released first, so a failed load leaves the window empty. The new one stays
// in locals until its first image exists; only the animation is set earlier, and the handler
// clears it again.
void TImageForm::LoadPicture(const std::string& fileName) {
    Release();
    auto picture = std::make_unique<platform::TPicture>();
    picture->LoadFromFile(fileName);
    const QSize natural(picture->Width(), picture->Height());
    auto* gif = dynamic_cast<TGIFImage*>(picture->Graphic());
    QImage first;
    try {
        if (!picture->Graphic() || natural.isEmpty()) throw platform::EInvalidGraphic(platform::texts::InvalidImage);
        if (gif) {
            animation_ = std::make_unique<TGIFAnimation>(*gif);
            // A GIF with a single frame or too large a screen is treated as a still picture.
            if (!animation_->Animated()) animation_.reset();
        }
        first = animation_ ? animation_->Compose(0) : Drawn(*picture->Graphic(), natural);
    } catch (const std::exception&) {
        animation_.reset();
        // A GIF that cannot be drawn says why its parse stopped.
        if (const std::string reason = gif ? gif->ParseErrorText() : std::string(); !reason.empty())
            throw platform::EInvalidGraphic(reason);
        throw;
    }
    picture_ = std::move(picture);
    natural_ = natural;
    shownFrame_ = animation_ ? 0 : -1;
    Image->SetPicture(first);
}

void TImageForm::FormShow() {
    playsEnded_ = 0;
    fitted_ = true;
    if (!picture_) return;
    // The frame the window manager adds, as the main window has it.
    QSize frame(0, 0);
    if (const QWidget* owner = parentWidget(); owner && owner->isVisible())
        frame = owner->frameGeometry().size() - owner->size();
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect free = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize most = (free.size() - frame).expandedTo(minimumSize());
    // Never enlarges. A 4000 x 1000 picture with 2000 x 1000 available gets min(1, 0.5, 1) = 0.5,
    // so the window becomes 2000 x 500.
    const double scale = std::min({1.0, double(most.width()) / natural_.width(), double(most.height()) / natural_.height()});
    const QSize client(std::max(int(natural_.width() * scale), minimumWidth()),
                       std::max(int(natural_.height() * scale), minimumHeight()));
    resize(client);
    // Set here rather than left to a resize event, since LayOutPicture reads this size.
    ScrollBox->setGeometry(QRect(QPoint(0, 0), client));
    // Where the window always opened, unless the picture would reach beyond the free area there.
    QPoint at(234, 121);
    if (!free.contains(QRect(at, client + frame)))
        at = free.topLeft() + QPoint((free.width() - client.width() - frame.width()) / 2,
                                     (free.height() - client.height() - frame.height()) / 2);
    move(at);
    LayOutPicture();
    ScheduleNextFrame();
}

void TImageForm::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for example when a minimized window is
    // restored; they must not restart playback or move the window.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
}

void TImageForm::hideEvent(QHideEvent* event) {
    // Playback stops with the window, and the picture's memory goes.
    if (!event->spontaneous()) Release();
    QDialog::hideEvent(event);
}

void TImageForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ScrollBox->setGeometry(rect());
    LayOutPicture();
}

void TImageForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Z) {
        SetFitted(!fitted_);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TImageForm::SetFitted(bool fitted, QPointF focus) {
    fitted_ = fitted;
    LayOutPicture();
    if (!fitted_) {
        // The point clicked comes to the middle of the window.
        QScrollBar* h = ScrollBox->horizontalScrollBar();
        QScrollBar* v = ScrollBox->verticalScrollBar();
        // Needs the full size LayOutPicture has just set. With focus 0.5, a width of 3000 and a
        // viewport of 800, the bar goes to 1500 - 400 = 1100; the scroll bar itself limits values
        // outside its range.
        h->setValue(int(focus.x() * Image->width()) - ScrollBox->viewport()->width() / 2);
        v->setValue(int(focus.y() * Image->height()) - ScrollBox->viewport()->height() / 2);
    }
}

void TImageForm::LayOutPicture() {
    const Qt::ScrollBarPolicy bars = fitted_ ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    ScrollBox->setHorizontalScrollBarPolicy(bars);
    ScrollBox->setVerticalScrollBarPolicy(bars);
    Image->setToolTip(QString::fromStdString(fitted_ ? FitHint : FullHint));
    // True after Release; the divisions below need sides above zero.
    if (natural_.isEmpty()) {
        Image->resize(0, 0);
        return;
    }
    QSize shown = natural_;
    if (fitted_) {
        const QSize room = ScrollBox->size();
        const double scale =
            std::min({1.0, double(room.width()) / natural_.width(), double(room.height()) / natural_.height()});
        // Rounding down could lose a thin picture: 2 pixels at scale 0.1 would become 0.
        shown = QSize(std::max(1, int(natural_.width() * scale)), std::max(1, int(natural_.height() * scale)));
    }
    Image->resize(shown);
}

// Needs an animation. The view's image shares its pixels with the composed screen until the next
// composition writes to it, when Qt gives the screen its own copy.
void TImageForm::ShowFrame(int frame) {
    shownFrame_ = frame;
    Image->SetPicture(animation_->Compose(frame));
}

void TImageForm::ScheduleNextFrame() {
    if (!animation_) return;
    // The last frame ends a play. With three plays, the third time it is reached no timer is
    // started and that frame stays on screen; 0 plays never stops.
    if (shownFrame_ == animation_->FrameCount() - 1) {
        ++playsEnded_;
        if (animation_->Plays() != 0 && playsEnded_ >= animation_->Plays()) return;
    }
    timer_->Start(animation_->DelayMs(shownFrame_), [this] {
        platform::Application().Guard([this] {
            // After the last frame this wraps to 0, for which Compose starts over on a blank
            // screen. If composing throws, the next tick is not scheduled and playback ends.
            ShowFrame((shownFrame_ + 1) % animation_->FrameCount());
            ScheduleNextFrame();
        });
    });
}

}  // namespace lumsift
