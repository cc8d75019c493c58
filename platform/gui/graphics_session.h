#pragma once
// The toolkit's graphics without its widgets, for programs that draw but show no window.
#include <memory>

class QGuiApplication;

namespace platform {

// Keeps the toolkit's messages other than critical and fatal ones off standard error, and takes
// the offscreen platform when there is no display and none is asked for. Call before the
// application object is made.
void PrepareHeadlessRun();

// A headless graphics application with the picture formats installed, for its lifetime.
class TGraphicsSession {
public:
    TGraphicsSession(int& argc, char** argv);
    ~TGraphicsSession();
    TGraphicsSession(const TGraphicsSession&) = delete;
    TGraphicsSession& operator=(const TGraphicsSession&) = delete;

private:
    std::unique_ptr<QGuiApplication> app_;
};

}  // namespace platform
