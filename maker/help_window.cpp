/*
 * Finds a help page by name or context number and shows it in a single reusable window. The
 * address is built against the installed help folder when that has an index page, else against the
 * copy in the program's resources. The window wraps a text browser, whose signals drive the Back
 * and Forward buttons and the title.
 */
#include "maker/help_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace tabulon {

namespace {

struct ContextTopic {
    int context;
    const char* page;
};
constexpr ContextTopic kTopics[] = {
    {230, "size.html#height"},
    {240, "size.html#width"},
    {250, "optimize.html"},
    {440, "timing.html"},
};

// The base has to end in a slash: resolving size.html#height against a folder address ending in
// help/ adds the page below it, whereas without the slash the last part, help, would be replaced.
QUrl Page(const QString& relative) {
    QUrl base = HelpFolder();
    return base.resolved(QUrl(relative));
}

}  // namespace

QUrl HelpFolder() {
    // Installed beside the program: <prefix>/bin/tabulon and <prefix>/share/tabulon/help.
    const QDir installed(QCoreApplication::applicationDirPath() + "/../share/tabulon/help");
    if (QFileInfo::exists(installed.filePath("index.html")))
        return QUrl::fromLocalFile(installed.canonicalPath() + "/");
    return QUrl("qrc:/tabulon/help/");
}

QUrl HelpContentsUrl() { return Page("index.html"); }

QUrl HelpContextUrl(int context) {
    // A context without an entry falls through to the contents page, so an unknown number still
    // opens something.
    for (const ContextTopic& t : kTopics)
        if (t.context == context) return Page(t.page);
    return HelpContentsUrl();
}

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setWindowTitle("Tabulon Help");
    setWindowIcon(QIcon(":/tabulon/icons/help.svg"));
    resize(640, 520);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);  // web links go to the desktop's browser
    contents_ = new QToolButton(this);
    contents_->setText("&Contents");
    back_ = new QToolButton(this);
    back_->setText("&Back");
    back_->setIcon(QIcon::fromTheme("go-previous"));
    forward_ = new QToolButton(this);
    forward_->setText("&Forward");
    forward_->setIcon(QIcon::fromTheme("go-next"));
    for (QToolButton* b : {contents_, back_, forward_}) b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Both start disabled because there is no history yet; the availability signals connected
    // below switch them.
    back_->setEnabled(false);
    forward_->setEnabled(false);

    auto* bar = new QHBoxLayout;
    bar->addWidget(contents_);
    bar->addWidget(back_);
    bar->addWidget(forward_);
    bar->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(browser_);

    connect(contents_, &QToolButton::clicked, this, [this] { ShowUrl(HelpContentsUrl()); });
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        // A page without a title, or titled like the window itself, gets the plain title, so the
        // name does not appear twice.
        setWindowTitle(title.isEmpty() || title == "Tabulon Help" ? QString("Tabulon Help") : "Tabulon Help - " + title);
    });
}

void THelpWindow::ShowUrl(const QUrl& url) {
    browser_->setSource(url);
    if (url.hasFragment()) browser_->scrollToAnchor(url.fragment());
}

namespace {

THelpWindow& Shown(const QUrl& url) {
    // QPointer turns null when the closed window deletes itself, so the next request builds a new
    // one instead of using a dangling pointer. The returned reference is likewise good only until
    // the window is closed.
    static QPointer<THelpWindow> window;
    if (!window) {
        window = new THelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->ShowUrl(url);
    window->show();
    window->raise();
    window->activateWindow();
    return *window;
}

}  // namespace

THelpWindow& ShowHelpContents() { return Shown(HelpContentsUrl()); }
THelpWindow& ShowHelpContext(int context) { return Shown(HelpContextUrl(context)); }

}  // namespace tabulon
