#include "maker/main_form.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "maker/help_window.h"
#include "maker/maker_info.h"
#include "platform/application.h"
#include "platform/canvas_text.h"
#include "platform/core/format_float.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

namespace tabulon {

using namespace platform;

namespace {

// The help topic of a control, a property of the widget.
const char* const kHelpContext = "HelpContext";

// Runs a handler with the standard error display around it.
template <class F>
auto Guarded(F f) {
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
    ruler.setGeometry(x, y, 29, 24);
    ruler.SetOrientation(orVert);
    ruler.SetFontRotation(fr90);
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

}  // namespace

// ---- text box helpers ----

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) Application().Guard(OnChange);
    });
}

void TEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (OnExit) Application().Guard(OnExit);
}

std::vector<std::string> MemoLines(const QPlainTextEdit& memo) {
    QStringList parts = memo.toPlainText().split('\n');
    if (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    std::vector<std::string> lines;
    lines.reserve(size_t(parts.size()));
    for (const QString& p : parts) lines.push_back(p.left(kMaxLineLength).toStdString());
    return lines;
}

void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines) {
    QStringList parts;
    for (const std::string& l : lines) parts << QString::fromStdString(l);
    memo.setPlainText(parts.isEmpty() ? QString() : parts.join('\n') + '\n');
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
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::CreateControls() {
    CreateMenus();
    CreateToolbar();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Panel5 = new QWidget(central);
    Panel5->setObjectName("Panel5");
    column->addWidget(Panel5, 1);
    Panel1 = new QWidget(central);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(163);
    column->addWidget(Panel1);
    setCentralWidget(central);

    FlipLabel2 = new TFlipLabel(Panel5);
    FlipLabel2->setObjectName("FlipLabel2");
    FlipLabel2->move(0, 0);
    FlipLabel2->resize(757, 90);
    FlipLabel2->SetAutoAnimate(true);
    FlipLabel2->SetCenter(true);
    ApplyToLabel(TFlipSettings{}, *FlipLabel2);  // the colours and font of a new flip file
    FlipLabel2->SetFrames(10);
    FlipLabel2->SetInterval(100);
    FlipLabel2->SetHingeSize(1);
    FlipLabel2->SetStretch(false);
    FlipLabel2->SetCurrentFrame(0);
    FlipLabel2->OnDone = [this](QObject*) { FlipLabel2Done(); };
    Panel5->setMinimumHeight(90);

    CreateSettings();
    CreateTextPanel();
    CreateStatusBar();

    Timer2.SetInterval(1500);
    Timer2.OnTimer = Guarded([this] { Timer2Timer(); });
    Timer2.SetEnabled(true);
}

void TForm1::CreateMenus() {
    QMenu* file = File1 = menuBar()->addMenu("&File");
    connect(file->addAction(Icon("open"), "&Open..."), &QAction::triggered, this, Guarded([this] { tbOpenClick(); }));
    connect(file->addAction(Icon("save"), "&Save..."), &QAction::triggered, this, Guarded([this] { tbSaveClick(); }));
    connect(file->addAction("Save &As..."), &QAction::triggered, this, Guarded([this] { SaveAs1Click(); }));
    file->addSeparator();
    file->addAction("&Install Tabulon");
    file->addAction("&Uninstall Tabulon");
    file->addSeparator();
    file->addAction("Save &GIF as...");
    file->addSeparator();
    connect(file->addAction(Icon("exit"), "&Exit"), &QAction::triggered, this, Guarded([this] { Exit1Click(); }));

    QMenu* look = Appearance1 = menuBar()->addMenu("&Appearance");
    connect(look->addAction(Icon("font"), "&Font..."), &QAction::triggered, this, Guarded([this] { tbFontClick(); }));
    connect(look->addAction(Icon("hinge-color"), "&Hinge Color..."), &QAction::triggered, this,
            Guarded([this] { tbHingeColorClick(); }));
    connect(look->addAction(Icon("back-color"), "&Back Color..."), &QAction::triggered, this,
            Guarded([this] { tbBackColorClick(); }));
    look->addSeparator();
    connect(look->addAction(Icon("render"), "Render GIF"), &QAction::triggered, this, Guarded([this] { tbRenderClick(); }));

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
    tbAnimate->SetGroupIndex(1);
    tbAnimate->SetAllowAllUp(true);
    tbAnimate->SetDown(true);
    tbRender = button("tbRender", "render", "Render Animated GIF", [this] { tbRenderClick(); });
    ToolbarButton973 = button("ToolbarButton973", "cancel", "Cancel Gif Rendering", [this] { ToolbarButton973Click(); });
    tbTabulon->addSeparator();
    tbLeft = button("tbLeft", "align-left", "Left Align Text ", [this] { tbLeftClick(); });
    tbCenter = button("tbCenter", "align-center", "Center Align Text ", [this] { tbCenterClick(); });
    tbRight = button("tbRight", "align-right", "Right Align Text ", [this] { tbRightClick(); });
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
        auto* l = new QLabel(text, Panel1);
        l->setObjectName(name);
        l->move(x, y);
        return l;
    };
    auto edit = [this](const char* name, const char* text, const char* hint, int x, int y, int w) {
        auto* e = new TEdit(Panel1);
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

    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4}) w->setProperty(kHelpContext, 440);
    Edit6->setProperty(kHelpContext, 240);
    Edit7->setProperty(kHelpContext, 230);

    Ruler2 = new TRuler(Panel1);
    Ruler2->setObjectName("Ruler2");
    SetUpRuler(*Ruler2, 272, 4, 240);
    Ruler2->SetStartValue(757 * 0.1);
    Ruler2->OnTick = [this](QObject*, std::string& text, double value) { Ruler2Tick(text, value); };
    Ruler2->OnScroll = [this](QObject*, double& start, int) { Ruler2Scroll(start); };
    Ruler1 = new TRuler(Panel1);
    Ruler1->setObjectName("Ruler1");
    SetUpRuler(*Ruler1, 272, 34, 230);
    Ruler1->SetStartValue(90 * 0.1);
    Ruler1->OnTick = [this](QObject*, std::string& text, double value) { Ruler1Tick(text, value); };
    Ruler1->OnScroll = [this](QObject*, double& start, int) { Ruler1Scroll(start); };

    Edit1->OnChange = Edit1->OnExit = [this] { Edit1Exit(); };
    Edit2->OnChange = Edit2->OnExit = [this] { Edit2Exit(); };
    Edit3->OnChange = Edit3->OnExit = [this] { Edit3Exit(); };
    Edit4->OnChange = Edit4->OnExit = [this] { Edit4Exit(); };
    Edit6->OnChange = [this] { Edit6Change(); };
    Edit7->OnChange = [this] { Edit7Change(); };

    cbStretch = new QCheckBox("Bitmap Stretch to Fit", Panel1);
    cbStretch->setObjectName("cbStretch");
    cbStretch->move(180, 64);
    connect(cbStretch, &QCheckBox::clicked, this, Guarded([this] { cbStretchClick(); }));
    cbContinuous = new QCheckBox("Continuous", Panel1);
    cbContinuous->setObjectName("cbContinuous");
    cbContinuous->setToolTip("The next flip animation will start immediately after the privious one has finished");
    cbContinuous->move(180, 86);
    cbContinuous->setProperty(kHelpContext, 440);
    connect(cbContinuous, &QCheckBox::clicked, this, Guarded([this] { cbContinuousClick(); }));

    GroupBox1 = new QGroupBox("GIF  Size Optimize ", Panel1);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(318, 2, 116, 104);
    auto check = [this](const char* name, const char* text, const char* hint, int y) {
        auto* c = new QCheckBox(text, GroupBox1);
        c->setObjectName(name);
        c->setToolTip(hint);
        c->move(10, y);
        c->setChecked(true);
        c->setProperty(kHelpContext, 250);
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
        auto* l = new TLegacy(Panel1);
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
    Legacy1->move(Label8->x() + Label8->sizeHint().width() + 4, 118);
    Label9 = label("Label9", "for more great software", Legacy1->x() + Legacy1->width() + 4, 118);
    Legacy2 = link("Legacy2", atMail, kMakerMail, std::string("Email: ") + kMakerMail);
    Legacy2->move(8, 138);
}

void TForm1::CreateTextPanel() {
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(766 - 302, 0, 302, 163);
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
    SetMemoLines(*Memo1, TFlipSettings::StartText());
    connect(Memo1, &QPlainTextEdit::textChanged, this, Guarded([this] { Memo1Change(); }));
    column->addWidget(Memo1, 1);

    Toolbar972 = new QToolBar("Toolbar972", Panel1);
    Toolbar972->setObjectName("Toolbar972");
    Toolbar972->setOrientation(Qt::Vertical);
    Toolbar972->setIconSize(QSize(18, 18));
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
    SaveDialog1.OverwritePrompt = false;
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
    AdvStatusBar1->SetPanels({100, 200, 50});
    centralWidget()->layout()->addWidget(AdvStatusBar1);
    ProgressBar = new QProgressBar;
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    AdvStatusBar1->PlaceOver(ProgressBar, 1);
    SetStatusText("Animating");
}

std::string TForm1::StatusText() const { return AdvStatusBar1->Panel(0).Text; }

void TForm1::SetStatusText(const std::string& text) { AdvStatusBar1->SetPanelText(0, text); }

void TForm1::SetToolbarHints(bool on) {
    for (auto* b : tbTabulon->findChildren<TToolbarButton97*>()) b->SetShowHint(on);
}

// ---- start and end ----

void TForm1::FormCreate(const std::vector<std::string>& arguments) {
    Application().HelpFile = (QCoreApplication::applicationDirPath() + "/tabulon.hlp").toStdString();
    SetCaption(BaseCaption);
    RenderedGIF = std::make_unique<TGIFImage>();
    BitmapFileName.clear();
    KeepRendering = false;
    FlipLabel2->SetPicture(nullptr);
    if (!arguments.empty()) LoadFlipFile(arguments[0]);
}

void TForm1::FormDestroy() {
    Timer2.SetEnabled(false);
    RenderedGIF.reset();
}

// ---- settings boxes ----

void TForm1::Edit1Exit() {
    int v;
    if (BoxInteger(Edit1->Text(), v)) FlipLabel2->SetInterval(v);
}

void TForm1::Edit2Exit() {
    int v;
    if (BoxInteger(Edit2->Text(), v)) FlipLabel2->SetFrames(v);
}

void TForm1::Edit3Exit() {
    int v;
    if (BoxInteger(Edit3->Text(), v)) FlipLabel2->SetHingeSize(v);
}

void TForm1::Edit4Exit() {
    int v;
    if (BoxInteger(Edit4->Text(), v)) Timer2.SetInterval(v);
}

void TForm1::Edit6Change() {
    int v;
    if (!BoxSize(Edit6->Text(), v)) return;
    FlipLabel2->resize(v, FlipLabel2->height());
    Ruler2->SetStartValue(FlipLabel2->width() * 0.1);
}

void TForm1::Edit7Change() {
    int v;
    if (!BoxSize(Edit7->Text(), v)) return;
    FlipLabel2->resize(FlipLabel2->width(), v);
    Ruler1->SetStartValue(FlipLabel2->height() * 0.1);
}

void TForm1::Ruler1Tick(std::string& TickValue, double Value) { TickValue = FormatFloat("#", Value * 10); }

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

void TForm1::cbStretchClick() { FlipLabel2->SetStretch(cbStretch->isChecked()); }

// ---- live animation ----

void TForm1::ShowNextLine() {
    const std::vector<std::string> lines = MemoLines(*Memo1);
    const int i = NextLine;
    FlipLabel2->SetCaption(i >= 0 && i < int(lines.size()) ? lines[size_t(i)] : std::string());
    ++NextLine;
    if (NextLine > int(lines.size()) - 1) NextLine = 0;
}

void TForm1::Timer2Timer() { ShowNextLine(); }

void TForm1::tbAnimateClick() {
    if (cbContinuous->isChecked()) {
        Timer2.SetEnabled(false);
        // The chain needs flips that end; a stop in timed mode switched them off.
        FlipLabel2->SetAutoAnimate(tbAnimate->Down());
        SetStatusText(tbAnimate->Down() ? "Animating" : "");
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
    if (cbContinuous->isChecked() && tbAnimate->Down()) ShowNextLine();
}

// ---- text ----

void TForm1::Memo1Change() {
    const QString text = Memo1->toPlainText();
    const int caret = Memo1->textCursor().position();
    const int index = int(text.left(caret).count('\n'));
    const std::vector<std::string> lines = MemoLines(*Memo1);
    FlipLabel2->SetCaption("");
    FlipLabel2->SetCaption(index < int(lines.size()) ? lines[size_t(index)] : std::string());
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
            shown.push_back(text.mid(l.textStart(), l.textLength()).toStdString());
            any = true;
        }
        layout.endLayout();
        if (!any) shown.emplace_back();
    }
    Lines = std::move(shown);
}

void TForm1::Button1Click() {
    std::vector<std::string> lines = MemoLines(*Memo1);
    WrapToFit(lines, FlipLabel2->width(), FlipLabel2->Font());
    Memo1->clear();
    SetMemoLines(*Memo1, lines);
}

void TForm1::ToolbarButton975Click() { Memo1->clear(); }

void TForm1::ToolbarButton976Click() {
    if (!OpenDialog2.Execute(this)) return;
    const std::vector<uint8_t> bytes = ReadFileBytes(OpenDialog2.FileName);
    Memo1->clear();
    QString text = QString::fromStdString(DecodeFlipText(bytes));
    text.replace("\r\n", "\n");
    text.replace('\r', '\n');
    Memo1->setPlainText(text);
}

// ---- appearance ----

void TForm1::tbLeftClick() {
    if (tbLeft->Down()) FlipLabel2->SetAlignment(taLeftJustify);
}

void TForm1::tbCenterClick() {
    if (tbCenter->Down()) FlipLabel2->SetAlignment(taCenter);
}

void TForm1::tbRightClick() {
    if (tbRight->Down()) FlipLabel2->SetAlignment(taRightJustify);
}

void TForm1::tbFontClick() {
    FontDialog1.Font = FlipLabel2->Font();
    if (FontDialog1.Execute(this)) FlipLabel2->SetFont(FontDialog1.Font);
}

void TForm1::ToolbarButton974Click() {
    ColorDialog1.Color = FlipLabel2->Font().Color;
    if (!ColorDialog1.Execute(this)) return;
    TFont font = FlipLabel2->Font();
    font.Color = ColorDialog1.Color;
    FlipLabel2->SetFont(font);
}

void TForm1::tbHingeColorClick() {
    ColorDialog1.Color = FlipLabel2->HingeColor();
    if (ColorDialog1.Execute(this)) FlipLabel2->SetHingeColor(ColorDialog1.Color);
}

void TForm1::tbBackColorClick() {
    ColorDialog1.Color = FlipLabel2->Color();
    if (ColorDialog1.Execute(this)) FlipLabel2->SetColor(ColorDialog1.Color);
}

void TForm1::ToolbarButton971Click() {
    if (!OpenPictureDialog1.Execute(this)) return;
    FlipLabel2->picture().LoadFromFile(OpenPictureDialog1.FileName);
    BitmapFileName = OpenPictureDialog1.FileName;
}

void TForm1::ToolbarButton972Click() {
    FlipLabel2->SetPicture(nullptr);
    BitmapFileName.clear();
}

void TForm1::Exit1Click() { close(); }

int TForm1::FocusedHelpContext() const {
    for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (const QVariant topic = w->property(kHelpContext); topic.isValid()) return topic.toInt();
    return 0;
}

void TForm1::Contents1Click() { ShowHelpContents(); }

}  // namespace tabulon
