#pragma once
// The toolkit's graphics without its widgets, for programs that draw but show no window.
#include <memory>

class QGuiApplication;

namespace platform {

// Keeps the toolkit's messages other than critical and fatal ones off standard error, and takes
// the offscreen platform when there is no display and none is asked for. Call before the
// application object is made.
void PrepareHeadlessRun();

// A headless graphics application with the picture formats installed, for its lifetime. Made at
// once, or on demand: then only when the toolkit's fonts are first needed (text drawn on a canvas,
// an SVG loaded), so that pictures without text never pay for starting the toolkit.
class TGraphicsSession {
public:
    enum class TStart { Now, OnDemand };
    TGraphicsSession(int& argc, char** argv, TStart start = TStart::Now);
    ~TGraphicsSession();
    TGraphicsSession(const TGraphicsSession&) = delete;
    TGraphicsSession& operator=(const TGraphicsSession&) = delete;

    bool Started() const { return app_ != nullptr; }

private:
    friend void RequireGraphicsSession();
    void Start();

    int& argc_;
    char** argv_;
    std::unique_ptr<QGuiApplication> app_;
};

// Starts the session waiting on demand, if there is one and no application runs yet.
void RequireGraphicsSession();

}  // namespace platform
