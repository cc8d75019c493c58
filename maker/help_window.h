#pragma once
// tabulon's help: HTML pages shown in a window of the program's own.
// Pages come from the installed help folder beside the program, or from the
// copy built into the program.
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

namespace tabulon {

class THelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit THelpWindow(QWidget* parent = nullptr);
    QTextBrowser& Browser() { return *browser_; }
    void ShowUrl(const QUrl& url);

private:
    QTextBrowser* browser_;
    QToolButton *contents_, *back_, *forward_;
};

// The folder the pages are read from.
QUrl HelpFolder();
// The contents page, and the page of a help context (230 height, 240 width,
// 250 optimisation, 440 animation settings; the contents for any other).
QUrl HelpContentsUrl();
QUrl HelpContextUrl(int context);

// Shows the program's help window (one for the whole program) at the contents
// or at a context's topic, and answers it.
THelpWindow& ShowHelpContents();
THelpWindow& ShowHelpContext(int context);

}  // namespace tabulon
