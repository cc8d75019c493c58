#pragma once
// The full-size picture window: the picture fitted into a window no larger than
// the screen's free area, or at 100 % with scrolling; animated GIFs play.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/picture.h"

class QScrollArea;

namespace lumsift {

class TGIFAnimation;

// Calls back once, some milliseconds from now. The window's animation runs on
// one; tests give it their own.
class TFrameTimer {
public:
    virtual ~TFrameTimer() = default;
    // Replaces a call still pending.
    virtual void Start(int ms, std::function<void()> tick) = 0;
    virtual void Stop() = 0;
};

// The picture control: the picture scaled to the control's size.
class TPictureView : public QWidget {
public:
    explicit TPictureView(QWidget* parent = nullptr);
    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }
    std::function<void(QPoint at)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    QImage reduced_;  // the picture at the control's size, when smaller
};

class TImageForm : public QDialog {
public:
    explicit TImageForm(QWidget* parent = nullptr);
    ~TImageForm() override;

    QScrollArea* ScrollBox;
    TPictureView* Image;

    // Loads a picture file (the decoder chosen by its extension) and draws it,
    // an animated GIF its first frame. Raises what the loader or the drawing
    // raises; the window then holds no picture and must not be shown.
    void LoadPicture(const std::string& fileName);
    bool HasPicture() const { return picture_ != nullptr; }
    // The picture's own size.
    QSize PictureSize() const { return natural_; }
    // Fitted into the window, or at 100 % with scrolling; a click, Space or Z switches.
    bool Fitted() const { return fitted_; }
    void SetFitted(bool fitted, QPointF focus = QPointF(0.5, 0.5));
    // The frame of an animated GIF on show; -1 for a still picture.
    int ShownFrame() const { return shownFrame_; }
    void SetFrameTimer(std::unique_ptr<TFrameTimer> timer);

    // The picture's hints in the two states (set with the interface texts).
    std::string FitHint = "Click or press Space to see the picture at 100 %";
    std::string FullHint = "Click or press Space to fit the picture into the window";

    // Sizes and places the window for its picture.
    void FormShow();

    // Most pixels a still picture is drawn with; larger ones are drawn reduced.
    static constexpr int64_t MaxDrawnPixels = int64_t(1) << 25;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Release();
    void LayOutPicture();
    void ShowFrame(int frame);
    // Waits the delay of the frame on show unless the last play has ended.
    void ScheduleNextFrame();

    std::unique_ptr<platform::TPicture> picture_;
    std::unique_ptr<TGIFAnimation> animation_;
    std::unique_ptr<TFrameTimer> timer_;
    QSize natural_;
    int shownFrame_ = -1;
    int playsEnded_ = 0;
    bool fitted_ = true;
};

}  // namespace lumsift
