#pragma once
// The animation painter: plays the frames of an image with their delays, disposal methods and
// loop count, on its own thread or inside Draw. Every drawing step runs on the main thread.
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

#include "gif/gif_image.h"
#include "platform/core/graphics.h"

namespace tabulon {

class TGIFPainter {
public:
    // Draws on the canvas's bitmap; target is the canvas and rectangle Draw was asked for.
    TGIFPainter(TGIFImage& image, platform::TCanvas& canvas, const platform::TRect& rect, uint16_t options);
    ~TGIFPainter();
    TGIFPainter(const TGIFPainter&) = delete;
    TGIFPainter& operator=(const TGIFPainter&) = delete;

    // Starts a painter for the image (none for an empty image or rectangle, or while the
    // image's painters are held): listed in the image's painters, given its event handlers,
    // then run as a thread or to completion here.
    static TGIFPainter* Start(TGIFImage& image, uint16_t options, const platform::TRect& rect,
                              platform::TCanvas& canvas);

    TGIFImage* Image;  // none once detached
    platform::TCanvas& Canvas;
    platform::TRect Rect;
    uint16_t DrawOptions;
    // The canvas and rectangle of the Draw that started it.
    platform::TCanvas* TargetCanvas = nullptr;
    platform::TRect TargetRect;
    int ActiveImage = -1;
    TGIFPainterEvent OnStartPaint, OnLoop, OnPaint, OnAfterPaint, OnEndPaint;

    bool Threaded() const { return (DrawOptions & poThreaded) != 0; }
    // Asks the painter to stop; a painter sleeping between frames wakes at once.
    void Stop();
    // Wakes a painter waiting for its next frame.
    void Wake();
    bool Finished();
    // True once the first frame has been drawn (or the painter ended).
    bool FirstFrameShown();
    // Waits for the thread; raises the exception the painter kept.
    void WaitAndRaise();

    // The wait in milliseconds before the next frame: the delay in hundredths (10 for none or
    // 0, at least 3, at most 1000 unthreaded) x 12 less half the previous overrun, scaled by
    // SpeedPercent; -1 waits until woken.
    static int FrameWait(int delay, bool threaded, int speedPercent, int overrunMs);

private:
    void Execute(std::stop_token stop);
    void Run(std::stop_token stop);
    // Draws frame i with the disposal of the previous frame applied; main thread only.
    void PaintFrame(int i, int& delay, bool& loopFound, int& loopCount);
    void Notify(const TGIFPainterEvent& handler);
    // Sleeps ms (or until woken or stopped; -1: until woken or stopped); unthreaded sleeps
    // keep messages flowing.
    void Pause(int ms, std::stop_token stop);
    void Unregister();
    // Sets a flag the main thread may be waiting for.
    void Signal(bool& flag);

    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool woken_ = false, finished_ = false, firstShown_ = false;
    std::exception_ptr error_;
    std::stop_source ownStop_;  // an unthreaded painter's; a threaded one stops through its thread
    TGIFDisposal previousDisposal_ = TGIFDisposal::None;
    platform::TRect previousArea_;
    std::unique_ptr<platform::TBitmap> saved_;  // the area under a frame restored to the previous picture
    // Last: stopped and joined before the members it uses go.
    std::jthread thread_;
};

}  // namespace tabulon
