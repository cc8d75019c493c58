// The link label's highlight and desktop calls, and the status bar's panels.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <string>
#include <vector>

#include "maker/link_label.h"
#include "maker/status_bar.h"
#include "platform/shell.h"

using namespace platform;
using namespace tabulon;

namespace {

// Records what would be handed to the desktop.
struct ShellRecorder {
    // The strings passed to Open, in call order. Tests compare the whole vector, so a second call
    // fails as well as a wrong one.
    std::vector<std::string> opened;
    // The Open hook keeps a pointer to this recorder, so the recorder has to stay alive and in
    // place for as long as a label may be clicked.
    ShellRecorder() {
        ShellHooks().Open = [this](const std::string& t) { opened.push_back(t); };
        ShellHooks().Start = [](const std::string&, const std::vector<std::string>&, const std::string&) {
            ADD_FAILURE() << "a link label starts no program";
            return false;
        };
    }
    // The hooks go back to their empty state and not to what was set before, so recorders must not
    // be nested. Without the reset the Open hook would keep pointing at a destroyed recorder.
    ~ShellRecorder() { ShellHooks() = {}; }
};

TEST(LinkLabel, ClickOpensTheAddressOrANewMail) {
    struct Case {
        TAdressType type;
        std::string adress, opened;
    };
    const Case cases[] = {
        {atWWW, "https://tabulon.example.org/", "https://tabulon.example.org/"},
        {atWWW, "www.example.org", "http://www.example.org"},
        {atMail, "maker@example.org", "mailto:maker@example.org"},
        {atWWW, "", "mailto:"},  // an empty web address starts a mail without an address
        {atMail, "", "mailto:"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so that opened holds the calls of this one click.
        ShellRecorder shell;
        TLegacy label;
        label.SetAdressType(c.type);
        label.SetAdress(c.adress);
        int clicks = 0;
        // The label passes itself as the sender, and its own handler runs in addition to the
        // desktop call.
        label.OnClick = [&](QObject* sender) {
            EXPECT_EQ(sender, &label);
            ++clicks;
        };
        label.Click();
        EXPECT_EQ(shell.opened, std::vector<std::string>{c.opened}) << c.adress;
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
    }
}

TEST(LinkLabel, HighlightSavesAndRestoresColourAndStyle) {
    // Plain, already underlined, and bold with italic: the second one shows whether leaving
    // restores the saved style or merely clears the underline.
    for (unsigned style : {0u, unsigned(fsUnderline), unsigned(fsBold | fsItalic)}) {
        TLegacy label;
        TFont f;
        f.Color = clBlue;
        f.Style = style;
        label.SetFont(f);
        std::vector<std::string> events;
        label.OnMouseEnter = [&](QObject*) {
            events.push_back("enter");
            EXPECT_EQ(label.Font().Color, clRed);  // the highlight is on before the event
        };
        label.OnMouseExit = [&](QObject*) {
            events.push_back("exit");
            EXPECT_EQ(label.Font().Color, clBlue);
        };
        label.MouseEnter();
        EXPECT_TRUE(label.Highlighted());
        // For the underlined font this is no change at all, since the bit is already set; the
        // other styles gain it.
        EXPECT_EQ(label.Font().Style, style | fsUnderline);
        // The font colour must also reach the Qt palette, because a change of the font record
        // alone would not show in what Qt paints.
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
        EXPECT_EQ(label.cursor().shape(), Qt::PointingHandCursor);
        label.MouseLeave();
        EXPECT_FALSE(label.Highlighted());
        EXPECT_EQ(label.Font().Style, style);  // an underlined font stays underlined
        EXPECT_EQ(label.Font().Color, clBlue);
        EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(label.cursor().shape(), Qt::ArrowCursor);
        EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));
    }
}

TEST(LinkLabel, ActiveColourIsUsedWhileHighlighted) {
    TLegacy label;
    // 255 is red: a TColor keeps red in its lowest byte.
    EXPECT_EQ(label.ActiveColor(), 255);
    EXPECT_EQ(label.AdressType(), atWWW);
    label.SetActiveColor(clGreen);
    label.MouseEnter();
    EXPECT_EQ(label.Font().Color, clGreen);
}

TEST(StatusBar, ProgressBarLiesOverTheSecondPanel) {
    TAdvStatusBar bar;
    bar.resize(500, bar.height());
    bar.SetPanels({100, 200, 50});
    ASSERT_EQ(bar.PanelCount(), 3);
    // Left edges are the sums of the widths before them: panel 1 starts at 100 and panel 2 at 100
    // + 200 = 300.
    EXPECT_EQ(bar.PanelRect(1).left(), 100);
    EXPECT_EQ(bar.PanelRect(2).left(), 300);
    auto* progress = new QProgressBar;
    bar.PlaceOver(progress, 1);
    // As a child of the bar the progress bar is deleted with it, so the plain new above needs no
    // delete.
    EXPECT_EQ(progress->parentWidget(), &bar);
    EXPECT_TRUE(bar.PanelRect(1).contains(progress->geometry()));
    // The panel is 200 wide, which leaves room for a margin around the progress bar but not for
    // one at its default size by chance.
    EXPECT_GT(progress->width(), 150);
    bar.SetPanelText(0, "Animating");
    bar.SetPanelText(2, "a.flp");
    EXPECT_EQ(bar.Panel(0).Text, "Animating");
    EXPECT_EQ(bar.Panel(2).Text, "a.flp");
}

}  // namespace
