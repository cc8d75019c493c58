#pragma once
// The application object: title, message loop, pending-message processing
// and the standard error display.
#include <exception>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QWidget;

namespace platform {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// mbDefaultNo is a flag beside the buttons: No is the default answer.
enum TMsgDlgButton : unsigned { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbDefaultNo = 16 };
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class TApplication {
public:
    // Creates the Qt application. Without a display it falls back to the
    // offscreen platform when `headless` is set.
    void Initialize(int& argc, char** argv, bool headless = false);
    bool Initialized() const;
    // Destroys the Qt application; call before leaving main.
    void Finalize();

    std::string Title;
    std::string HelpFile;

    void ProcessMessages();
    int Run();
    void Terminate();

    // The standard error display: a box captioned with the title, an error
    // icon, OK, and the message (with "." appended when its last character
    // sorts after ".").
    void ShowException(const std::exception& e);
    void ShowError(const std::string& message);

    // Message boxes go through here; tests may replace the handler to answer
    // them without a window. Returns the modal result.
    int MessageBox(const std::string& text, const std::string& caption, TMsgDlgType type, unsigned buttons);
    std::function<int(const std::string& text, const std::string& caption, TMsgDlgType type, unsigned buttons)>
        OnMessageBox;

    // Runs f and shows any exception it raises with the standard error display.
    void Guard(const std::function<void()>& f);

    QWidget* MainForm = nullptr;

private:
    std::unique_ptr<QApplication> qt_;
};

TApplication& Application();

// The standard error display's text for a message.
std::string ErrorDisplayText(const std::string& message);

}  // namespace platform
