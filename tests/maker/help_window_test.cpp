// The help pages, their links, the help window and the tool bar icons.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBrowser>

#include "maker/help_window.h"

using namespace tabulon;

namespace {

// A qrc URL is turned into Qt's resource path, so qrc:/tabulon/help/index.html is read as
// :/tabulon/help/index.html; other URLs are read as local files. A page that cannot be opened
// gives an empty string, which makes the title check of the caller fail.
QString PageText(const QUrl& url) {
    QFile f(url.scheme() == "qrc" ? ":" + url.path() : url.toLocalFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(HelpPages, ContextsOpenTheirTopics) {
    struct Case {
        int context;
        const char* title;
        const char* anchor;
    };
    // 230 and 240 open the same page at different anchors. 0 and 999 both lead to the contents
    // page, so a context without a topic of its own still opens something.
    const Case cases[] = {{230, "Picture size", "height"},
                          {240, "Picture size", "width"},
                          {250, "GIF size optimisation", ""},
                          {440, "Animation settings", ""},
                          {0, "Tabulon Help", ""},
                          {999, "Tabulon Help", ""}};
    for (const Case& c : cases) {
        const QUrl url = HelpContextUrl(c.context);
        // The fragment names a place inside the page and not a file, so it is dropped for reading
        // and compared on its own below.
        const QString text = PageText(url.adjusted(QUrl::RemoveFragment));
        EXPECT_TRUE(text.contains(QString("<title>%1</title>").arg(c.title))) << c.context << " " << url.toString().toStdString();
        EXPECT_EQ(url.fragment(), c.anchor) << c.context;
        // An empty anchor means the topic opens at the top of its page, so there is no name to
        // look for.
        if (*c.anchor) {
            EXPECT_TRUE(text.contains(QString("name=\"%1\"").arg(c.anchor))) << c.context;
        }
    }
}

TEST(HelpPages, EveryLinkLeadsToAPage) {
    const QDir dir(":/tabulon/help");
    const QStringList pages = dir.entryList({"*.html"});
    // Without this lower bound an empty resource folder would let the loop below pass with nothing
    // checked.
    ASSERT_GE(pages.size(), 5);
    const QRegularExpression href("href=\"([^\"]+)\"");
    for (const QString& page : pages) {
        QFile f(dir.filePath(page));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = href.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // An address with a scheme leads out of the help pages and cannot be looked up as a
            // file.
            if (target.contains("://")) continue;
            // The part before the first # is the file: page.html#part gives page.html. Whether the
            // anchor exists there is not checked.
            const QString file = target.section('#', 0, 0);
            EXPECT_TRUE(QFile::exists(dir.filePath(file))) << page.toStdString() << " -> " << target.toStdString();
        }
        // The contents reach every page.
        if (page != "index.html") {
            QFile index(dir.filePath("index.html"));
            ASSERT_TRUE(index.open(QIODevice::ReadOnly));
            EXPECT_TRUE(QString::fromUtf8(index.readAll()).contains("href=\"" + page + "\"")) << page.toStdString();
        }
    }
}

TEST(HelpWindow, ShowsTheTopicOfAContextAndTheContents) {
    THelpWindow& w = ShowHelpContext(440);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.Browser().documentTitle(), "Animation settings");
    EXPECT_EQ(w.windowTitle(), "Tabulon Help - Animation settings");
    EXPECT_TRUE(w.Browser().toPlainText().contains("Frame Interval (ms)"));
    THelpWindow& again = ShowHelpContents();
    EXPECT_EQ(&again, &w);  // one window for the program
    EXPECT_EQ(w.Browser().documentTitle(), "Tabulon Help");
    EXPECT_EQ(w.windowTitle(), "Tabulon Help");
    w.close();
}

TEST(Icons, EveryIconDrawsAtEverySize) {
    const QDir dir(":/tabulon/icons");
    QStringList icons;
    for (const QString& name : dir.entryList({"*.svg"})) icons << dir.filePath(name);
    ASSERT_GE(icons.size(), 12);
    icons << ":/tabulon/tabulon.svg";  // the program's own icon
    for (const QString& name : icons) {
        const QIcon icon(name);
        for (int size : {16, 24, 48, 96}) {
            const QImage image = icon.pixmap(size, size).toImage();
            // QIcon may return a pixmap smaller than the one asked for, and the pixel loop below
            // relies on the full size.
            ASSERT_EQ(image.width(), size) << name.toStdString();
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) opaque += qAlpha(image.pixel(x, y)) > 0;
            // A blank or nearly blank icon fails here: at size 16 the limit is 256 / 10 = 25, so
            // at least 26 pixels must not be fully transparent.
            EXPECT_GT(opaque, size * size / 10) << name.toStdString() << " at " << size;
        }
    }
}

}  // namespace
