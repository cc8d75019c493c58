/*
 * Builds the main window and keeps its controls, the previewing flip label and the caption in
 * step. An edit in a settings box runs that box's handler, which passes an acceptable value to the
 * label or the timer, then marks the bad boxes and refreshes the caption. The text box feeds the
 * label one line at a time, on the timer's ticks or, with Continuous, at the end of the previous
 * flip. The constructor takes the snapshot for unsaved changes after all controls exist;
 * FormCreate comes after it and opens a file named on the command line.
 */
#include "maker/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QMetaObject>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "maker/help_window.h"
#include "maker/maker_info.h"
#include "platform/application.h"
#include "platform/core/exceptions.h"
#include "platform/core/format_float.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/gui/canvas_text.h"
#include "platform/icon_theme.h"
#include "platform/shell.h"

namespace tabulon {

using namespace platform;

namespace {

// The help topic of a control, a property of the widget.
const char* const kHelpContext = "HelpContext";

// The desktop menu's group and entry.
const char* const kMenuGroup = "Tabulon";
const char* const kMenuItem = "Tabulon";
const char* const kIconName = "tabulon";

// Runs a handler with the standard error display around it.
template <class F>
auto Guarded(F f) {
    // The handler is copied into the returned function, so it can be stored in a timer or a signal
    // connection after the caller has returned. An exception it raises ends in Guard and does not
    // pass into Qt's event loop.
    return [f] { Application().Guard(f); };
}

QFont WindowFont() {
    TFont f;
    f.Name = "MS Sans Serif";
    f.SetSize(8);
    return ToQFont(f);
}

QIcon Icon(const char* name) { return QIcon(QString(":/tabulon/icons/%1.svg").arg(name)); }

// The size rulers: yellow vertical tapes, 25 pixels a unit, never rolled below 0.
void SetUpRuler(TRuler& ruler, int x, int y, int helpContext) {
    // Wide enough for a five-digit size written across the tape, below its tick.
    ruler.setGeometry(x, y, 40, 24);
    ruler.SetOrientation(orVert);
    ruler.SetFontRotation(fr0);
    ruler.SetNumberAlign(naBottomRight);
    ruler.SetNumberIndent(1);
    ruler.SetColor(clYellow);
    ruler.SetUnitSize(25);
    ruler.SetMinorTick(5);
    ruler.SetTickAlign(taBottomRight);
    ruler.SetRollEnabled(true);
    TValRange limits;
    limits.MinValid = true;
    limits.Min = 0;
    ruler.SetRollLimits(limits);
    ruler.SetHint("Drag the yellow Tape to change or type a new value");
    ruler.setProperty(kHelpContext, helpContext);
}

// The text of lines as a text box holds it: each line ended by a line feed.
QString JoinLines(const std::vector<std::string>& lines) {
    QStringList parts;
    for (const std::string& l : lines) parts << QString::fromStdString(l);
    // The line feed after the last line leaves an empty block at the end, which BlockTexts drops
    // again: the lines a and b become a, LF, b, LF, which makes three blocks and reads back as a
    // and b. No lines at all give an empty text, not a single blank line.
    return parts.isEmpty() ? QString() : parts.join('\n') + '\n';
}

// The lines of a text box's document, each as its block holds it.
QStringList BlockTexts(const QPlainTextEdit& memo) {
    QStringList parts;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) parts << b.text();
    // Drops one empty block at the end, so text with or without a final line feed reads the same;
    // further blank lines before it are kept.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    return parts;
}

// The program the desktop menu starts: the front "tabulon" this window was started through,
// else this program.
std::string MenuProgram() {
    const QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) {
        const QString first = args.first();
        // A name with a slash is taken as a path, relative to the current folder if need be; a
        // bare name is looked up through PATH. The result counts when its file name is exactly
        // tabulon.
        const QString found =
            first.contains('/') ? QFileInfo(first).absoluteFilePath() : QStandardPaths::findExecutable(first);
        if (!found.isEmpty() && QFileInfo(found).fileName() == "tabulon") return found.toStdString();
    }
    const QString beside = QCoreApplication::applicationDirPath() + "/tabulon";
    if (QFileInfo(beside).isExecutable()) return beside.toStdString();
    return QCoreApplication::applicationFilePath().toStdString();
}

}  // namespace

// ---- text box helpers ----

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    // Runs for typing and for texts set by the program alike; ApplySettings blocks the signal when
    // it fills several boxes at once.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) Application().Guard(OnChange);
    });
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (OnExit) Application().Guard(OnExit);
}

void TEdit::SetProblem(const std::string& problem) {
    if (problem == problem_) return;
    // The hint is taken while the box is still free of problems. Once a message is attached the
    // tool tip holds both, and reading it again would pile one message on another.
    if (problem_.empty()) hint_ = toolTip();
    problem_ = problem;
    QPalette p = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    if (!problem.empty()) {
        p.setColor(QPalette::Base, QColor(255, 192, 192));
        p.setColor(QPalette::Text, Qt::black);
    }
    setPalette(p);
    setToolTip(problem.empty() ? hint_ : hint_ + "\n" + QString::fromStdString(problem));
}

QString CutLine(const QString& line, int limit) {
    if (line.size() <= limit) return line;
    // The last character boundary at or before the limit.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    // The limit counts UTF-16 units, so it can fall inside a character. With a limit of 4, abc
    // followed by an emoji of two units has size 5; position 4 is no boundary, the finder steps
    // back to 3 and abc remains. When the first character alone is longer than the limit the
    // finder reaches 0, and the cut is made at the limit so that the result is not empty.
    finder.setPosition(limit);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    const qsizetype end = finder.position() > 0 ? finder.position() : limit;
    return line.left(end);
}

std::vector<std::string> MemoLines(const QPlainTextEdit& memo, int* cut) {
    std::vector<std::string> lines;
    int count = 0;
    for (const QString& p : BlockTexts(memo)) {
        const QString line = CutLine(p);
        count += line.size() != p.size();
        lines.push_back(line.toStdString());
    }
    if (cut) *cut = count;
    return lines;
}

std::vector<std::string> MemoFullLines(const QPlainTextEdit& memo) {
    std::vector<std::string> lines;
    for (const QString& p : BlockTexts(memo)) lines.push_back(p.toStdString());
    return lines;
}

// setPlainText also clears the undo history, which suits loading a document; ReplaceMemoLines is
// the one to use for an edit the user may want to undo.
void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) { memo.setPlainText(JoinLines(lines)); }

void ReplaceMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
    QTextCursor cursor(memo.document());
    // The edit block makes the replacement one undo step, so a single Ctrl+Z brings the old text
    // back.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(JoinLines(lines));
    cursor.endEditBlock();
}

// ---- construction ----

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFont(WindowFont());
    CreateControls();
    resize(766, 349);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(766 / 2, 349 / 2));
    }
    // The label runs with the values the boxes show.
    ApplySettingsBoxes();
    // Until this line savedText_ is empty, which keeps Modified false and UpdateCaption idle while
    // handlers run during construction. It is set after the boxes have been applied, and from here
    // on any difference from this text counts as unsaved work.
    savedText_ = FlipFileText(CollectSettings());
    UpdateCaption();
}

TForm1::~TForm1() { FormDestroy(); }

// The order matters: the label comes before the settings whose handlers change it, the text panel
// uses Panel1's layout and settingsArea_, and the status bar goes into the central widget's layout
// below the rest.
void TForm1::CreateControls() {
    CreateMenus();
    CreateToolbar();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    LabelArea = new QScrollArea(central);
    LabelArea->setObjectName("LabelArea");
    LabelArea->setFrameShape(QFrame::NoFrame);
    LabelArea->setWidgetResizable(true);
    Panel5 = new QWidget;
    Panel5->setObjectName("Panel5");
    LabelArea->setWidget(Panel5);
    column->addWidget(LabelArea, 1);
    Panel1 = new QWidget(central);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(163);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    settingsArea_ = new QWidget(Panel1);
    settingsArea_->setObjectName("PanelSettings");
    // The settings keep 464 of the window's 766 pixels; the other 302 are the least width of the
    // text panel, which takes what a wider window adds.
    settingsArea_->setFixedWidth(766 - 302);
    row->addWidget(settingsArea_);
    column->addWidget(Panel1);
    setCentralWidget(central);

    FlipLabel2 = new TFlipLabel(Panel5);
    FlipLabel2->setObjectName("FlipLabel2");
    FlipLabel2->move(0, 0);
    FlipLabel2->resize(757, 90);
    FlipLabel2->SetAutoAnimate(true);
    FlipLabel2->SetCenter(true);
    ApplyToLabel(TFlipSettings{}, *FlipLabel2);  // the colours and font of a new flip file
    // Starting values that hold until the constructor calls ApplySettingsBoxes, which replaces
    // them with the 14 frames, 50 ms and hinge size 2 of the boxes.
    FlipLabel2->SetFrames(10);
    FlipLabel2->SetInterval(100);
    FlipLabel2->SetHingeSize(1);
    FlipLabel2->SetStretch(false);
    FlipLabel2->SetCurrentFrame(0);
    FlipLabel2->OnDone = [this](QObject*) { FlipLabel2Done(); };
    Panel5->setMinimumSize(757, 90);

    CreateSettings();
    CreateTextPanel();
    CreateStatusBar();

    Timer2.SetInterval(1500);
    Timer2.OnTimer = Guarded([this] { Timer2Timer(); });
    Timer2.SetEnabled(true);
}

void TForm1::CreateMenus() {
    // A null icon gives an entry with text alone. The handler is wrapped in Guarded, so a menu
    // command can raise and the error is displayed.
    auto entry = [this](QMenu* menu, const char* icon, const char* text, const QKeySequence& keys, auto handler) {
        QAction* a = icon ? menu->addAction(Icon(icon), text) : menu->addAction(text);
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, Guarded(handler));
        return a;
    };
    QMenu* file = File1 = menuBar()->addMenu("&File");
    New1 = entry(file, nullptr, "&New", QKeySequence(Qt::CTRL | Qt::Key_N), [this] { New1Click(); });
    Open1 = entry(file, "open", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), [this] { tbOpenClick(); });
    Save1 = entry(file, "save", "&Save...", QKeySequence(Qt::CTRL | Qt::Key_S), [this] { tbSaveClick(); });
    SaveAs1 = entry(file, nullptr, "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { SaveAs1Click(); });
    file->addSeparator();
    Install1 = entry(file, nullptr, "&Install Tabulon", QKeySequence(), [this] { Install1Click(); });
    Uninstall1 = entry(file, nullptr, "&Uninstall Tabulon", QKeySequence(), [this] { Uninstall1Click(); });
    file->addSeparator();
    SaveGIFAs1 = entry(file, nullptr, "Save &GIF as...", QKeySequence(), [this] { SaveGIFAs1Click(); });
    SaveGIFAs1->setEnabled(false);
    file->addSeparator();
    Exit1 = entry(file, "exit", "&Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { Exit1Click(); });

    QMenu* look = Appearance1 = menuBar()->addMenu("&Appearance");
    Font1 = entry(look, "font", "&Font...", QKeySequence(), [this] { tbFontClick(); });
    HingeColor1 = entry(look, "hinge-color", "&Hinge Color...", QKeySequence(), [this] { tbHingeColorClick(); });
    BackColor1 = entry(look, "back-color", "&Back Color...", QKeySequence(), [this] { tbBackColorClick(); });
    look->addSeparator();
    RenderGIF1 = entry(look, "render", "Render GIF", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { tbRenderClick(); });
    StopRendering1 =
        entry(look, "cancel", "S&top Rendering", QKeySequence(Qt::Key_Escape), [this] { ToolbarButton973Click(); });
    StopRendering1->setEnabled(false);

    QMenu* help = Help1 = menuBar()->addMenu("&Help");
    connect(help->addAction(Icon("help"), "&Contents"), &QAction::triggered, this, Guarded([this] { Contents1Click(); }));
    connect(help->addAction("&Index"), &QAction::triggered, this, Guarded([this] { Index1Click(); }));

    // F1: the topic of the focused control, or the contents.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, Guarded([this] {
        const int topic = FocusedHelpContext();
        if (topic != 0)
            ShowHelpContext(topic);
        else
            ShowHelpContents();
    }));
}

void TForm1::CreateToolbar() {
    tbTabulon = new QToolBar("tbTabulon", this);
    tbTabulon->setObjectName("tbTabulon");
    tbTabulon->setMovable(false);
    tbTabulon->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, tbTabulon);
    auto button = [this](const char* name, const char* icon, const char* hint, std::function<void()> click) {
        auto* b = new TToolbarButton97(tbTabulon);
        b->setObjectName(name);
        b->setIcon(Icon(icon));
        b->SetHint(hint);
        b->OnClick = std::move(click);
        tbTabulon->addWidget(b);
        return b;
    };
    tbOpen = button("tbOpen", "open", "Load Flip File", [this] { tbOpenClick(); });
    tbSave = button("tbSave", "save", "Save Flip File", [this] { tbSaveClick(); });
    tbTabulon->addSeparator();
    tbAnimate = button("tbAnimate", "animate", "Start / Stop Animation", [this] { tbAnimateClick(); });
    // A group of one button that may be up works as an on/off switch, whose Down state the
    // animation code reads.
    tbAnimate->SetGroupIndex(1);
    tbAnimate->SetAllowAllUp(true);
    tbAnimate->SetDown(true);
    tbRender = button("tbRender", "render", "Render Animated GIF", [this] { tbRenderClick(); });
    ToolbarButton973 = button("ToolbarButton973", "cancel", "Cancel Gif Rendering", [this] { ToolbarButton973Click(); });
    ToolbarButton973->setEnabled(false);
    tbTabulon->addSeparator();
    tbLeft = button("tbLeft", "align-left", "Left Align Text ", [this] { tbLeftClick(); });
    tbCenter = button("tbCenter", "align-center", "Center Align Text ", [this] { tbCenterClick(); });
    tbRight = button("tbRight", "align-right", "Right Align Text ", [this] { tbRightClick(); });
    // One group without AllowAllUp, so pressing one alignment releases the other two.
    // CollectSettings relies on this: with neither centre nor right down it takes left.
    for (auto* b : {tbLeft, tbCenter, tbRight}) b->SetGroupIndex(2);
    tbLeft->SetDown(true);
    tbTabulon->addSeparator();
    tbFont = button("tbFont", "font", "Change Font Properties", [this] { tbFontClick(); });
    ToolbarButton974 = button("ToolbarButton974", "font-color", "Change Font Color", [this] { ToolbarButton974Click(); });
    tbHingeColor = button("tbHingeColor", "hinge-color", "Change Seconday Hinge Color", [this] { tbHingeColorClick(); });
    tbBackColor = button("tbBackColor", "back-color", "Change Background Color", [this] { tbBackColorClick(); });
    tbTabulon->addSeparator();
    ToolbarButton971 = button("ToolbarButton971", "picture", "Load Background Picture", [this] { ToolbarButton971Click(); });
    ToolbarButton972 = button("ToolbarButton972", "clear-picture", "Clear Background Picture", [this] { ToolbarButton972Click(); });
}

void TForm1::CreateSettings() {
    auto label = [this](const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(text, settingsArea_);
        l->setObjectName(name);
        l->move(x, y);
        return l;
    };
    auto edit = [this](const char* name, const char* text, const char* hint, int x, int y, int w) {
        auto* e = new TEdit(settingsArea_);
        e->setObjectName(name);
        e->setGeometry(x, y, w, 21);
        e->setText(text);
        e->setToolTip(hint);
        return e;
    };
    Label1 = label("Label1", "Frame Interval (ms)", 8, 10);
    Edit1 = edit("Edit1", "50", "Waiting time in ms before advancing to the next frame", 124, 6, 44);
    Label2 = label("Label2", "Line Frames", 8, 36);
    Edit2 = edit("Edit2", "14", "Number of frames used to generate one Flip animation cycle", 124, 32, 44);
    Label3 = label("Label3", "Hinge Size", 8, 62);
    Edit3 = edit("Edit3", "2", "Thinkness of the hinge line in the center of the image", 124, 58, 44);
    Label4 = label("Label4", "Time per line (ms)", 8, 88);
    Edit4 = edit("Edit4", "1500", "Total time used for each line in ms", 124, 84, 44);
    const char* const sizeHint = "Drag the yellow Tape to change or type a new value";
    Label6 = label("Label6", "Width", 180, 10);
    Edit6 = edit("Edit6", "757", sizeHint, 226, 6, 44);
    Label7 = label("Label7", "Height", 180, 40);
    Edit7 = edit("Edit7", "90", sizeHint, 226, 36, 44);

    // F1 reads these numbers through FocusedHelpContext; 440 leads to the timing page, 240 and 230
    // to the width and height topics of the size page.
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4}) w->setProperty(kHelpContext, 440);
    Edit6->setProperty(kHelpContext, 240);
    Edit7->setProperty(kHelpContext, 230);

    Ruler2 = new TRuler(settingsArea_);
    Ruler2->setObjectName("Ruler2");
    SetUpRuler(*Ruler2, 272, 4, 240);
    // A ruler unit stands for 10 pixels of the label, so 757 is shown as 75.7 units. With 25
    // pixels of tape to a unit, dragging 25 pixels changes the size by 10.
    Ruler2->SetStartValue(757 * 0.1);
    Ruler2->OnTick = [this](QObject*, std::string& text, double value) { Ruler2Tick(text, value); };
    Ruler2->OnScroll = [this](QObject*, double& start, int) { Ruler2Scroll(start); };
    Ruler1 = new TRuler(settingsArea_);
    Ruler1->setObjectName("Ruler1");
    SetUpRuler(*Ruler1, 272, 34, 230);
    Ruler1->SetStartValue(90 * 0.1);
    Ruler1->OnTick = [this](QObject*, std::string& text, double value) { Ruler1Tick(text, value); };
    Ruler1->OnScroll = [this](QObject*, double& start, int) { Ruler1Scroll(start); };

    // Attached once the boxes and rulers exist, because the size handlers set the rulers. The
    // first four run on a change and again when the focus leaves the box; the two size boxes run
    // on a change alone.
    Edit1->OnChange = Edit1->OnExit = [this] { Edit1Exit(); };
    Edit2->OnChange = Edit2->OnExit = [this] { Edit2Exit(); };
    Edit3->OnChange = Edit3->OnExit = [this] { Edit3Exit(); };
    Edit4->OnChange = Edit4->OnExit = [this] { Edit4Exit(); };
    Edit6->OnChange = [this] { Edit6Change(); };
    Edit7->OnChange = [this] { Edit7Change(); };

    cbStretch = new QCheckBox("Bitmap Stretch to Fit", settingsArea_);
    cbStretch->setObjectName("cbStretch");
    cbStretch->move(180, 64);
    // clicked comes from the user alone, while toggled also fires when ApplySettings changes the
    // box. The stretch therefore reaches the label here on a click and through ApplyToLabel on a
    // load, and the caption is refreshed in both cases.
    connect(cbStretch, &QCheckBox::clicked, this, Guarded([this] { cbStretchClick(); }));
    connect(cbStretch, &QCheckBox::toggled, this, [this] { UpdateCaption(); });
    cbContinuous = new QCheckBox("Continuous", settingsArea_);
    cbContinuous->setObjectName("cbContinuous");
    cbContinuous->setToolTip("The next flip animation will start immediately after the privious one has finished");
    cbContinuous->move(180, 86);
    cbContinuous->setProperty(kHelpContext, 440);
    connect(cbContinuous, &QCheckBox::clicked, this, Guarded([this] { cbContinuousClick(); }));

    GroupBox1 = new QGroupBox("GIF  Size Optimize ", settingsArea_);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(318, 2, 116, 104);
    auto check = [this](const char* name, const char* text, const char* hint, int y) {
        auto* c = new QCheckBox(text, GroupBox1);
        c->setObjectName(name);
        c->setToolTip(hint);
        c->move(10, y);
        c->setChecked(true);
        c->setProperty(kHelpContext, 250);
        connect(c, &QCheckBox::toggled, this, [this] { UpdateCaption(); });
        return c;
    };
    CheckBoxMerge = check("CheckBoxMerge", "Merge", "Removes redundant pixels between image layers", 18);
    CheckBoxCrop = check("CheckBoxCrop", "Crop", "Removes transparent areas", 39);
    CheckBoxPalette = check("CheckBoxPalette", "Palette",
                            "Creates a single global color map instead of multiple local color maps", 60);
    CheckBoxSmallest = check("CheckBoxSmallest", "Smallest", "Chooses transparent pixels for the smallest file", 81);

    // The maker's links: blue, underlined, red under the mouse.
    TFont linkFont;
    linkFont.Name = "MS Sans Serif";
    linkFont.SetSize(8);
    linkFont.Color = clBlue;
    linkFont.Style = fsUnderline;
    auto link = [&](const char* name, TAdressType type, const std::string& adress, const std::string& caption) {
        auto* l = new TLegacy(settingsArea_);
        l->setObjectName(name);
        l->SetFont(linkFont);
        l->SetAdressType(type);
        l->SetAdress(adress);
        l->SetCaption(caption);
        l->SetActiveColor(clRed);
        l->adjustSize();
        return l;
    };
    Label8 = label("Label8", "Visit", 8, 118);
    Legacy1 = link("Legacy1", atWWW, kMakerHomePage, kMakerHomePage);
    // Label8 has not been resized to its text, so its size hint supplies the width; the links were
    // sized by adjustSize and can use width() on the next line.
    Legacy1->move(Label8->x() + Label8->sizeHint().width() + 4, 118);
    Label9 = label("Label9", "for more great software", Legacy1->x() + Legacy1->width() + 4, 118);
    Legacy2 = link("Legacy2", atMail, kMakerMail, std::string("Email: ") + kMakerMail);
    Legacy2->move(8, 138);
}

void TForm1::CreateTextPanel() {
    // The text panel takes the width the settings leave.
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName("Panel3");
    Panel3->setMinimumWidth(302);
    Panel1->layout()->addWidget(Panel3);
    auto* column = new QVBoxLayout(Panel3);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel4 = new QWidget(Panel3);
    Panel4->setObjectName("Panel4");
    auto* header = new QHBoxLayout(Panel4);
    header->setContentsMargins(2, 2, 2, 2);
    Panel4Caption = new QLabel(" Enter your text here", Panel4);
    header->addWidget(Panel4Caption, 1);
    Button1 = new QPushButton("&Wrap to Fit", Panel4);
    Button1->setObjectName("Button1");
    Button1->setIcon(Icon("wrap"));
    Button1->setToolTip("Rearrange the text to fin in the image.");
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    header->addWidget(Button1);
    column->addWidget(Panel4);
    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName("Memo1");
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Filled before textChanged is connected, as Memo1Change may write to the status bar, which is
    // created later.
    SetMemoLines(*Memo1, TFlipSettings::StartText());
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
    column->addWidget(Memo1, 1);

    Toolbar972 = new QToolBar("Toolbar972", settingsArea_);
    Toolbar972->setObjectName("Toolbar972");
    Toolbar972->setOrientation(Qt::Vertical);
    Toolbar972->setIconSize(QSize(18, 18));
    // Puts the small toolbar at the right edge of the settings: x is 434, and 28 pixels of width
    // end it at 462 of 464.
    Toolbar972->setGeometry(766 - 302 - 30, 4, 28, 64);
    auto button = [this](const char* name, const char* icon, const char* hint, std::function<void()> click) {
        auto* b = new TToolbarButton97(Toolbar972);
        b->setObjectName(name);
        b->setIcon(Icon(icon));
        b->SetHint(hint);
        b->OnClick = std::move(click);
        Toolbar972->addWidget(b);
        return b;
    };
    ToolbarButton975 = button("ToolbarButton975", "clear-text", "Clear the text entry area", [this] { ToolbarButton975Click(); });
    ToolbarButton976 = button("ToolbarButton976", "load-text", "Load a text file into the text entry area",
                              [this] { ToolbarButton976Click(); });
    OpenDialog2.DefaultExt = "TXT";
    OpenDialog2.Filter = "Text|*.txt|All Files|*.*";
    OpenPictureDialog1.DefaultExt = "BMP";
    OpenPictureDialog1.Filter = "Bitmaps (*.bmp)|*.bmp";
    OpenPictureDialog1.PicturePreview = true;
    SaveDialog1.DefaultExt = "Gif";
    SaveDialog1.Filter = "GIF|*.GIF|All Files|*.*";
    SaveDialog1.OverwritePrompt = true;
    OpenDialog1.DefaultExt = "FLP";
    OpenDialog1.Filter = "FlipFile|*.Flp|All Files|*.*";
    SaveDialog2.DefaultExt = "FLP";
    SaveDialog2.Filter = "Flip File|*.Flp|All Files|*.*";
    SaveDialog2.OverwritePrompt = true;
    SaveDialog2.HideReadOnly = true;
}

void TForm1::CreateStatusBar() {
    AdvStatusBar1 = new TAdvStatusBar(centralWidget());
    AdvStatusBar1->setObjectName("AdvStatusBar1");
    // The status text takes what the progress bar and the file name leave.
    AdvStatusBar1->SetPanels({0, 200, 200});
    centralWidget()->layout()->addWidget(AdvStatusBar1);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    AdvStatusBar1->PlaceOver(ProgressBar, 1);
    AdvStatusBar1->OnPanelClick = [this](int panel) {
        if (panel == 0 && !StatusFile.empty()) ShellOpen(StatusFile);
    };
    SetStatusText("Animating");
}

std::string TForm1::StatusText() const { return AdvStatusBar1->Panel(0).Text; }

void TForm1::SetStatusText(const std::string& text) {
    // Forgets the file of the previous message, so a click on the panel no longer opens it. Code
    // that wants a clickable message has to set StatusFile after this call.
    StatusFile.clear();
    AdvStatusBar1->SetPanelText(0, text);
    AdvStatusBar1->SetPanelHint(0, "");
    AdvStatusBar1->unsetCursor();
}

void TForm1::SetToolbarHints(bool on) {
    for (auto* b : tbTabulon->findChildren<TToolbarButton97*>()) b->SetShowHint(on);
}

// ---- start and end ----

void TForm1::FormCreate(const std::vector<std::string>& arguments) {
    Application().HelpFile = (QCoreApplication::applicationDirPath() + "/tabulon.hlp").toStdString();
    RenderedGIF = std::make_unique<TGIFImage>();
    BitmapFileName.clear();
    KeepRendering = false;
    FlipLabel2->SetPicture(nullptr);
    UpdateCaption();
    // Comes last: the lines above clear the picture and its path, and would undo what the file
    // brought in. Just the first argument is used.
    if (!arguments.empty()) LoadFlipFile(arguments[0]);
}

void TForm1::FormDestroy() {
    // Stops the ticks before the rest is taken down, as the timer's handler works on the label and
    // the text box.
    Timer2.SetEnabled(false);
    RenderedGIF.reset();
}

void TForm1::closeEvent(QCloseEvent* e) {
    if (Rendering) {
        // The render stops at its next frame and then closes the window.
        KeepRendering = false;
        closeAfterRender_ = true;
        e->ignore();
        return;
    }
    // Asked when no render is running. Cancel, or a save that fails, leaves the window open.
    if (!CanDiscardDocument()) {
        e->ignore();
        return;
    }
    e->accept();
}

// ---- settings boxes ----

TEdit* TForm1::BoxOfKey(const std::string& key) const {
    // The keys have to cover the ones in NumberSettings, since MarkSettingsBoxes uses the result
    // without a null check; a new number setting needs its box added here.
    if (key == "Interval") return Edit1;
    if (key == "FramesPerLine") return Edit2;
    if (key == "HingeSize") return Edit3;
    if (key == "TimePerLine") return Edit4;
    if (key == "Width") return Edit6;
    if (key == "Height") return Edit7;
    return nullptr;
}

namespace {
// The box's value when it is one the setting takes.
std::optional<int> GoodValue(const std::string& key, const std::string& text) {
    // Skips settings with another key and a value CheckNumber objects to, so the caller gets
    // nothing for text that is malformed or out of range. A size box rounds decimals with ties to
    // even: 90.5 gives 90 and 91.5 gives 92.
    for (const TNumberSetting& setting : NumberSettings()) {
        if (key != setting.Key || CheckNumber(setting, text)) continue;
        int v = 0;
        if (setting.Size ? BoxSize(text, v) : BoxInteger(text, v)) return v;
    }
    return std::nullopt;
}
}  // namespace

void TForm1::MarkSettingsBoxes() {
    // Checks all the number boxes afresh, so a corrected text loses its mark and message; the
    // texts themselves are left as typed.
    for (const TNumberSetting& setting : NumberSettings()) {
        TEdit* box = BoxOfKey(setting.Key);
        const auto problem = CheckNumber(setting, box->Text());
        box->SetProblem(problem ? problem->Message : std::string());
    }
}

// Text the setting does not take leaves the label at its last good interval while the box is
// marked. The caption is refreshed either way, since the text as typed belongs to the document.
void TForm1::Edit1Exit() {
    if (const auto v = GoodValue("Interval", Edit1->Text())) FlipLabel2->SetInterval(*v);
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Edit2Exit() {
    if (const auto v = GoodValue("FramesPerLine", Edit2->Text())) FlipLabel2->SetFrames(*v);
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Edit3Exit() {
    if (const auto v = GoodValue("HingeSize", Edit3->Text())) FlipLabel2->SetHingeSize(*v);
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Edit4Exit() {
    if (const auto v = GoodValue("TimePerLine", Edit4->Text())) Timer2.SetInterval(*v);
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Edit6Change() {
    if (const auto v = GoodValue("Width", Edit6->Text())) {
        // The other dimension is read from the label, so a bad height does not stop a new width.
        // The ruler then follows the label: a width of 500 sets it to 50.
        FlipLabel2->resize(*v, FlipLabel2->height());
        Ruler2->SetStartValue(FlipLabel2->width() * 0.1);
        FitWindowToLabel();
    }
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Edit7Change() {
    if (const auto v = GoodValue("Height", Edit7->Text())) {
        FlipLabel2->resize(FlipLabel2->width(), *v);
        Ruler1->SetStartValue(FlipLabel2->height() * 0.1);
        FitWindowToLabel();
    }
    MarkSettingsBoxes();
    UpdateCaption();
}

void TForm1::Ruler1Tick(std::string& TickValue, double Value) { TickValue = FormatFloat("#", Value * 10); }

// Goes the long way through the box: setting its text runs Edit7Change, which resizes the label. A
// start of 12.34 becomes 123.4 and then 123 after rounding, and the ruler is set to 12.3 from the
// label's height.
void TForm1::Ruler1Scroll(double& RulerStart) { Edit7->SetText(FormatFloat("#", RulerStart * 10)); }

void TForm1::Ruler2Scroll(double& RulerStart) { Edit6->SetText(FormatFloat("#", RulerStart * 10)); }

void TForm1::ApplySettingsBoxes() {
    Edit1Exit();
    Edit2Exit();
    Edit3Exit();
    Edit4Exit();
    Edit6Change();
    Edit7Change();
}

void TForm1::FitWindowToLabel() {
    // The minimum size makes the scroll area offer scroll bars for the part of the label that does
    // not fit. It is set even before the window is shown, when the rest is left out.
    Panel5->setMinimumSize(FlipLabel2->size());
    if (!isVisible()) return;
    layout()->activate();
    // Measures the viewport as it would be without scroll bars, after the pending layout has been
    // carried out. The window grows by what is missing and is not made smaller: a label of 900 in
    // a view of 766 asks for 134 more.
    const QSize view = LabelArea->maximumViewportSize();
    const int dw = std::max(0, FlipLabel2->width() - view.width());
    const int dh = std::max(0, FlipLabel2->height() - view.height());
    if (dw == 0 && dh == 0) return;
    // Grow as far as the screen allows; the label area scrolls beyond that.
    QRect frame = frameGeometry();
    const QSize decoration = frame.size() - size();
    QSize want = size() + QSize(dw, dh);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        want = want.boundedTo(area.size() - decoration);
        frame.setSize(want + decoration);
        // Right and bottom come first and left and top last, so for a window as large as the
        // screen area the upper left corner wins.
        if (frame.right() > area.right()) frame.moveRight(area.right());
        if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
        if (frame.left() < area.left()) frame.moveLeft(area.left());
        if (frame.top() < area.top()) frame.moveTop(area.top());
        move(frame.topLeft());
    }
    resize(want);
}

void TForm1::cbStretchClick() { FlipLabel2->SetStretch(cbStretch->isChecked()); }

// ---- live animation ----

void TForm1::ShowNextLine() {
    // The text is read again for each line, so edits are picked up, and NextLine may lie past the
    // end when lines were deleted. With 2 lines left and NextLine at 3, an empty caption is shown
    // once and counting restarts at 0; with an empty text box NextLine also returns to 0.
    const std::vector<std::string> lines = MemoLines(*Memo1);
    const int i = NextLine;
    FlipLabel2->SetCaption(i >= 0 && i < int(lines.size()) ? lines[size_t(i)] : std::string());
    ++NextLine;
    if (NextLine > int(lines.size()) - 1) NextLine = 0;
}

void TForm1::Timer2Timer() { ShowNextLine(); }

void TForm1::tbAnimateClick() {
    if (Rendering) return;
    if (cbContinuous->isChecked()) {
        // With Continuous the end of a flip calls for the next line, and the timer would break
        // into it.
        Timer2.SetEnabled(false);
        // The chain needs flips that end; a stop in timed mode switched them off.
        FlipLabel2->SetAutoAnimate(tbAnimate->Down());
        SetStatusText(tbAnimate->Down() ? "Animating" : "");
        // Starts the chain when the button is down and does nothing when it is up.
        FlipLabel2Done();
        return;
    }
    Timer2.SetEnabled(tbAnimate->Down());
    FlipLabel2->SetAutoAnimate(tbAnimate->Down());
    SetStatusText(Timer2.Enabled() ? "Animating" : "");
}

void TForm1::cbContinuousClick() {
    const bool continuous = cbContinuous->isChecked();
    Edit4->setEnabled(!continuous);
    Timer2.SetEnabled(!continuous);
    if (continuous) FlipLabel2Done();
}

void TForm1::FlipLabel2Done() {
    // Showing a line starts a flip, whose end comes back here. The chain ends when either
    // condition fails.
    if (cbContinuous->isChecked() && tbAnimate->Down()) ShowNextLine();
}

// ---- text ----

void TForm1::Memo1Change() {
    const int index = Memo1->textCursor().blockNumber();
    const QTextBlock block = Memo1->document()->findBlockByNumber(index);
    const QString full = block.isValid() ? block.text() : QString();
    const std::vector<std::string> lines = MemoLines(*Memo1);
    // Clearing the caption first makes the next call a change even when the line's text is the
    // same as before.
    FlipLabel2->SetCaption("");
    // The cursor can stand in the empty last block, which MemoLines leaves out; the caption is
    // then empty.
    FlipLabel2->SetCaption(index < int(lines.size()) ? lines[size_t(index)] : std::string());
    if (full.size() > kMaxLineLength)
        SetStatusText("Line " + std::to_string(index + 1) + " is cut to " + std::to_string(kMaxLineLength) +
                      " characters; Wrap to Fit splits it");
    UpdateCaption();
}

void TForm1::ReportCutLines(int cut) {
    if (cut == 0) return;
    SetStatusText(std::to_string(cut) + (cut == 1 ? " line was" : " lines were") + " cut to " +
                  std::to_string(kMaxLineLength) + " characters");
}

void TForm1::WrapToFit(std::vector<std::string>& Lines, int Width, const TFont& Font) {
    // A hidden word-wrapping text box of that width, with a vertical scroll bar.
    QPlainTextEdit box(this);
    box.hide();
    box.setFont(ToQFont(Font));
    box.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    const double margin = box.document()->documentMargin();
    // What a text box of that width leaves for text. With a frame of 1, a scroll bar of 16 and a
    // margin of 4, a width of 757 gives 757 - 2 - 16 - 8 = 731. The lower bound of 1 keeps the
    // line width positive when Width is very small.
    const double usable = std::max(1.0, Width - 2.0 * box.frameWidth() - scrollBar - 2.0 * margin);
    const QFont font = ToQFont(Font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    std::vector<std::string> shown;
    for (const std::string& line : Lines) {
        const QString text = QString::fromStdString(line);
        QTextLayout layout(text, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(usable);
            // The pieces are slices of the original text, so joining them gives the line back with
            // its spaces.
            shown.push_back(text.mid(l.textStart(), l.textLength()).toStdString());
            any = true;
        }
        layout.endLayout();
        // A line that yields no layout line still gets an entry, so blank lines are kept.
        if (!any) shown.emplace_back();
    }
    Lines = std::move(shown);
}

void TForm1::Button1Click() {
    // The whole lines: wrapping makes them short, so nothing is cut.
    std::vector<std::string> lines = MemoFullLines(*Memo1);
    // Uses the label's present width and font, so after a change of either the text has to be
    // wrapped again. Lines split earlier are not joined.
    WrapToFit(lines, FlipLabel2->width(), FlipLabel2->Font());
    ReplaceMemoLines(*Memo1, lines);
}

void TForm1::ToolbarButton975Click() { ReplaceMemoLines(*Memo1, {}); }

void TForm1::ToolbarButton976Click() {
    if (!OpenDialog2.Execute(this)) return;
    const std::vector<uint8_t> bytes = ReadFileBytes(OpenDialog2.FileName);
    QString text = QString::fromStdString(DecodeFlipText(bytes));
    // CR LF has to go first; replacing single CRs before it would turn one line end into two. The
    // text a CR LF b CR c gives three lines.
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    QStringList parts = text.split('\n');
    // A file ending in a line end, or an empty one, yields an empty last part, which is not a line
    // of text.
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    std::vector<std::string> lines;
    for (const QString& p : parts) lines.push_back(p.toStdString());
    ReplaceMemoLines(*Memo1, lines);
}

// ---- appearance ----

void TForm1::tbLeftClick() {
    if (tbLeft->Down()) FlipLabel2->SetAlignment(taLeftJustify);
    UpdateCaption();
}

void TForm1::tbCenterClick() {
    if (tbCenter->Down()) FlipLabel2->SetAlignment(taCenter);
    UpdateCaption();
}

void TForm1::tbRightClick() {
    if (tbRight->Down()) FlipLabel2->SetAlignment(taRightJustify);
    UpdateCaption();
}

void TForm1::tbFontClick() {
    if (Rendering) return;
    FontDialog1.Font = FlipLabel2->Font();
    if (FontDialog1.Execute(this)) FlipLabel2->SetFont(FontDialog1.Font);
    UpdateCaption();
}

void TForm1::ToolbarButton974Click() {
    if (Rendering) return;
    ColorDialog1.Color = FlipLabel2->Font().Color;
    if (!ColorDialog1.Execute(this)) return;
    // Works on a copy of the font, so name, size and style stay and the colour alone changes.
    TFont font = FlipLabel2->Font();
    font.Color = ColorDialog1.Color;
    FlipLabel2->SetFont(font);
    UpdateCaption();
}

void TForm1::tbHingeColorClick() {
    if (Rendering) return;
    ColorDialog1.Color = FlipLabel2->HingeColor();
    if (ColorDialog1.Execute(this)) FlipLabel2->SetHingeColor(ColorDialog1.Color);
    UpdateCaption();
}

void TForm1::tbBackColorClick() {
    if (Rendering) return;
    ColorDialog1.Color = FlipLabel2->Color();
    if (ColorDialog1.Execute(this)) FlipLabel2->SetColor(ColorDialog1.Color);
    UpdateCaption();
}

void TForm1::ToolbarButton971Click() {
    if (Rendering) return;
    if (!OpenPictureDialog1.Execute(this)) return;
    // Loads into a temporary first: if the file cannot be read, LoadFromFile raises and the old
    // picture and its path stay together.
    TBitmap loaded;
    loaded.LoadFromFile(OpenPictureDialog1.FileName);
    FlipLabel2->picture().Assign(loaded);
    BitmapFileName = OpenPictureDialog1.FileName;
    FlipLabel2->Invalidate();
    UpdateCaption();
}

void TForm1::ToolbarButton972Click() {
    FlipLabel2->SetPicture(nullptr);
    // The path is what a flip file stores, so it has to go with the picture.
    BitmapFileName.clear();
    UpdateCaption();
}

// Goes through closeEvent, so a running render and unsaved changes are dealt with there.
void TForm1::Exit1Click() { close(); }

int TForm1::FocusedHelpContext() const {
    // Climbs from the focused widget to its parents, so a part inside a control finds the
    // control's topic. Without focus or a topic the result is 0, which F1 takes as the contents
    // page.
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (const QVariant topic = w->property(kHelpContext); topic.isValid()) return topic.toInt();
    return 0;
}

void TForm1::Contents1Click() { ShowHelpContents(); }

// ---- the desktop menu ----

void TForm1::SendToProgramManager(const std::vector<std::string>& commands, bool firstMayFail) {
    TDdeClientConv conversation;
    conversation.SetLink("PROGMAN", "PROGMAN");
    bool done = conversation.Connected();
    for (size_t i = 0; i < commands.size(); ++i) {
        const bool ok = conversation.ExecuteMacro(commands[i], true);
        // All commands are sent even after one has failed, and one failure is enough to raise
        // below. The first is left out of the account when firstMayFail is set; a missing
        // connection still counts.
        if (!(i == 0 && firstMayFail)) done = ok && done;
    }
    if (!done) throw Exception("The desktop menu could not be changed");
}

void TForm1::Install1Click() {
    const std::string program = MenuProgram();
    // An entry from an earlier install goes first; there may be none.
    SendToProgramManager({std::string("[DeleteGroup(\"") + kMenuGroup + "\")]",
                          std::string("[CreateGroup(\"") + kMenuGroup + "\")]",
                          "[AddItem(\"" + program + "\",\"" + kMenuItem + "\",,,)]"},
                         true);
    QFile svg(":/tabulon/tabulon.svg");
    // The icon name is derived from the program's path, and Uninstall1Click derives it the same
    // way to find the icon again. When the built-in picture cannot be opened the menu entry is
    // still made, without this icon.
    if (svg.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = svg.readAll();
        InstallThemeIcon(TProgramManager::IconName("", "", program),
                         {{"scalable", "svg", std::vector<uint8_t>(bytes.begin(), bytes.end())}});
    }
    SetStatusText("Tabulon was added to the desktop menu");
}

void TForm1::Uninstall1Click() {
    if (Application().MessageBox("Remove Tabulon from the desktop menu?", Application().Title,
                                 TMsgDlgType::mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // An error raised here ends the command before the icon is removed and before success is
    // reported.
    SendToProgramManager({std::string("[DeleteGroup(\"") + kMenuGroup + "\")]"});
    RemoveThemeIcon(TProgramManager::IconName("", "", MenuProgram()));
    SetStatusText("Tabulon was removed from the desktop menu");
}

}  // namespace tabulon
