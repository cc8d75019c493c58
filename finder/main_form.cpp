/*
 * Builds the main window with fixed coordinates for 537 by 420 pixels, wires its controls to their
 * handlers, and keeps the layout, keys, folder choice and search options in step. Each control's
 * first rectangle goes into places_, from which LayOut computes all later positions. Signals,
 * timers and shortcuts run their handlers through Guard, so an error is displayed instead of
 * escaping into the event loop. The flag searching_ is shared by most of the input paths: while a
 * walk runs, the folder cannot be changed and the results cannot be sorted.
 */
#include "finder/main_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>
#include <QString>
#include <filesystem>

#include "finder/about_box.h"
#include "finder/gif/gif_image.h"
#include "finder/help.h"
#include "finder/image_form.h"
#include "finder/picture/assets.h"
#include "finder/settings.h"
#include "platform/application.h"
#include "platform/core/canvas.h"
#include "platform/shell.h"

namespace lumsift {

namespace {
QFont BoldFont(QFont f) {
    f.setBold(true);
    return f;
}

template <class W>
W* Place(W* w, int left, int top, int width, int height) {
    w->setGeometry(left, top, width, height);
    return w;
}

QLabel* CentredLabel(QWidget* parent, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
}

// Connects a handler so that its errors reach the standard error display.
template <class Signal, class Sender>
void On(Sender* sender, Signal signal, std::function<void()> handler) {
    // The sender is also the connection's context, so the connection ends with it. The handler is
    // captured by value because it outlives this call.
    QObject::connect(sender, signal, sender, [handler] { platform::Application().Guard(handler); });
}

// The size column: whole numbers, thousands grouped, to the right.
class SizeColumn : public QStyledItemDelegate {
public:
    SizeColumn(QChar separator, QObject* parent) : QStyledItemDelegate(parent), separator_(separator) {}
    QString displayText(const QVariant& value, const QLocale&) const override {
        // Separators go in from the right, so earlier insertions do not shift later positions.
        // "1234567" gets one at 4, then at 1, giving "1,234,567". For "-123" the first position is
        // 1, which is not beyond the sign, so nothing is inserted.
        QString digits = value.toString();
        const int first = digits.startsWith('-') ? 1 : 0;
        for (int at = digits.size() - 3; at > first; at -= 3) digits.insert(at, separator_);
        return digits;
    }

protected:
    // The base class fills in the option from the model, alignment included, so the right
    // alignment has to be set after it.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    QChar separator_;
};

// How a control follows the window's size: dw and dh are what the window has
// grown by, the preview taking the upper part of dh and the table the rest.
enum class TAnchor { Fixed, Right, RightLow, Preview, FolderList, Table };
}  // namespace

// Base is the rectangle at the window's smallest size and is not updated afterwards. LayOut starts
// from it each time, so repeated resizing adds up no rounding errors.
struct TForm1::TPlace {
    QWidget* Widget;
    QRect Base;
    TAnchor Anchor;
};

TForm1::TForm1(bool russian, QWidget* parent) : QWidget(parent), RussianInterface(russian) {
    setWindowTitle("Lumisift");
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Opens at the size of the window definition and grows from there.
    setMinimumSize(537, 420);
    resize(537, 420);
    move(159, 67);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    setFont(font);

    // Records the control for LayOut as well as placing it. A control placed without this would
    // stay where it is when the window grows. The default anchor keeps its distance from the right
    // edge.
    auto place = [this](auto* w, int left, int top, int width, int height, TAnchor anchor = TAnchor::Right) {
        places_.push_back(TPlace{w, QRect(left, top, width, height), anchor});
        return Place(w, left, top, width, height);
    };
    SpeedButton2 = place(new QToolButton(this), 0, 0, 121, 24, TAnchor::Fixed);
    SpeedButton3 = place(new QToolButton(this), 345, 0, 96, 24);
    SpeedButton4 = place(new QToolButton(this), 441, 0, 96, 24);
    for (auto [b, text] : {std::pair{SpeedButton2, "About"}, {SpeedButton3, "Homepage"}, {SpeedButton4, "Support"}}) {
        b->setText(text);
        b->setAutoRaise(true);
        b->setFont(BoldFont(font));
    }
    Bevel1 = place(new QFrame(this), 0, 24, 256, 282, TAnchor::Preview);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = place(new platform::TImage(this), 1, 25, PreviewWidth, PreviewHeight, TAnchor::Preview);
    Label3 = place(CentredLabel(this, "Select Drive"), 256, 24, 145, 16);
    DriveComboBox1 = place(new platform::TDriveComboBox(this), 256, 40, 145, 22);
    Label2 = place(CentredLabel(this, "Select Directory"), 258, 64, 140, 16);
    // 17 pixels shorter than before PNG and WebP: their boxes sit below it.
    Dir1 = place(new platform::TDirectoryListBox(this), 258, 80, 140, 120, TAnchor::FolderList);
    CheckBox1 = place(new QCheckBox("With subdirectories", this), 258, 218, 139, 17, TAnchor::RightLow);
    Label4 = place(CentredLabel(this, "Filename mask"), 408, 24, 129, 16);
    Edit2 = place(new QLineEdit("*", this), 408, 40, 129, 24);
    CheckBox2 = place(new QCheckBox("GIFs", this), 408, 64, 49, 17);
    CheckBox3 = place(new QCheckBox("JPGs", this), 480, 64, 57, 17);
    CheckBox5 = place(new QCheckBox("ICOs", this), 408, 80, 49, 17);
    CheckBox4 = place(new QCheckBox("BMPs", this), 480, 80, 57, 17);
    CheckBox6 = place(new QCheckBox("PNG", this), 258, 201, 64, 17, TAnchor::RightLow);
    CheckBox7 = place(new QCheckBox("WEBP", this), 330, 201, 68, 17, TAnchor::RightLow);
    // TypeBox returns the members assigned just above, so this loop has to come after all six type
    // boxes exist.
    for (TPictureType t : PictureTypes)
        TypeBox(t)->setToolTip(QStringLiteral("Search for %1s").arg(QString(PictureTypeName(t)).toUpper()));
    // PNG and WEBP are not in this list and start unchecked, so a first search leaves them out
    // unless the user ticks them.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) c->setChecked(true);
    Button2 = place(new QPushButton("Find picture files", this), 400, 97, 137, 24);
    Button1 = place(new QPushButton("Start to show pictures", this), 400, 121, 137, 24);
    Button3 = place(new QPushButton("Stop", this), 400, 145, 137, 24);
    Label1 = place(CentredLabel(this, "Changing interval (ms)"), 400, 172, 137, 16);
    Edit1 = place(new QLineEdit("1000", this), 400, 190, 137, 20);
    Button4 = place(new QPushButton("Set", this), 400, 210, 137, 24);
    Button5 = place(new QPushButton("<<Previous", this), 258, 234, 142, 24, TAnchor::RightLow);
    Button6 = place(new QPushButton("Next>>", this), 400, 234, 137, 24, TAnchor::RightLow);
    Label5 = place(CentredLabel(this, "Arrange pictures by"), 256, 262, 281, 18, TAnchor::RightLow);
    Button7 = place(new QPushButton("Name", this), 257, 281, 56, 24, TAnchor::RightLow);
    Button8 = place(new QPushButton("Directory", this), 313, 281, 104, 24, TAnchor::RightLow);
    Button9 = place(new QPushButton("Type", this), 417, 281, 47, 24, TAnchor::RightLow);
    Button10 = place(new QPushButton("Size", this), 464, 281, 73, 24, TAnchor::RightLow);
    Grid = place(new platform::TStringGrid(3, 2, this), 0, 306, 537, 114, TAnchor::Table);
    Grid->SetDefaultRowHeight(17);
    // Tab leaves the table; the arrows move in it.
    Grid->setTabKeyNavigation(false);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->setItemDelegateForColumn(2, new SizeColumn(russian ? QChar(0x00A0) : QChar(','), Grid));
    // These stay off until there are results to work on. Their enabled state is also read as a
    // condition: by the arrow and page keys, by Space and by a click on a table header.
    for (QPushButton* b : {Button1, Button3, Button5, Button6, Button7, Button8, Button9, Button10}) b->setEnabled(false);
    // Enter presses the focused button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(true);
    Timer1.SetEnabled(false);
    Timer1.SetInterval(1001);

    Dir1->Cursor().FileList = &Fil1;
    DriveComboBox1->DirList = Dir1;
    DriveComboBox1->OnError = [](const std::exception& e) { platform::Application().ShowException(e); };
    SetGIFErrorHandler([](const std::exception& e) { platform::Application().ShowException(e); });
    Dir1->OnChange = [this] { Dir1Change(); };
    Dir1->OnError = [](const std::exception& e) { platform::Application().ShowException(e); };
    setAcceptDrops(true);
    Timer1.OnTimer = [this] { platform::Application().Guard([this] { Timer1Timer(); }); };
    Grid->OnClick = [this] { platform::Application().Guard([this] { GridClick(); }); };
    Grid->OnDblClick = [this] { platform::Application().Guard([this] { GridDblClick(); }); };
    Grid->OnMouseDown = [this](Qt::MouseButton b, int x, int y) {
        platform::Application().Guard([this, b, x, y] { GridMouseDown(b, x, y); });
    };
    QObject::connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { platform::Application().Guard([this, column] { GridHeaderClick(column); }); });
    Image1->OnDblClick = [this] { platform::Application().Guard([this] { Image1DblClick(); }); };

    On(Button2, &QPushButton::clicked, [this] { Button2Click(); });
    On(Button3, &QPushButton::clicked, [this] { Button3Click(); });
    On(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    On(Button4, &QPushButton::clicked, [this] { Button4Click(); });
    On(Button5, &QPushButton::clicked, [this] { Button5Click(); });
    On(Button6, &QPushButton::clicked, [this] { Button6Click(); });
    On(Button7, &QPushButton::clicked, [this] { Button7Click(); });
    On(Button8, &QPushButton::clicked, [this] { Button8Click(); });
    On(Button9, &QPushButton::clicked, [this] { Button9Click(); });
    On(Button10, &QPushButton::clicked, [this] { Button10Click(); });
    On(SpeedButton2, &QToolButton::clicked, [this] { SpeedButton2Click(); });
    On(SpeedButton3, &QToolButton::clicked, [this] { SpeedButton3Click(); });
    On(SpeedButton4, &QToolButton::clicked, [this] { SpeedButton4Click(); });
    // Enter in the mask box searches, in the interval box sets the interval.
    On(Edit2, &QLineEdit::returnPressed, [this] { Button2Click(); });
    On(Edit1, &QLineEdit::returnPressed, [this] { Button4Click(); });
    AddKeys();

    // A larger preview draws the picture again, sharp, once the resizing pauses.
    previewReload_.setSingleShot(true);
    // Each start() begins the 150 ms again, so dragging the window's edge reloads the picture
    // once, after the last resize event, and not at every step.
    previewReload_.setInterval(150);
    QObject::connect(&previewReload_, &QTimer::timeout, this, [this] {
        // Checked when the timer fires, not when it was started: a search may have begun or the
        // preview may have been cleared in between.
        if (!searching_ && !PreviewPath().empty()) ShowPreview(PreviewPath());
    });

    ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    // The list starts in the working directory.
    Dir1->SetDirectory(std::filesystem::current_path().generic_string());
    DriveComboBox1->ShowVolumeOf(Dir1->Directory());
    FormCreate();
}

// The shortcuts call the handlers directly and so bypass the buttons. That is why previous and
// next test isEnabled() themselves; without it the arrows would step through the list while its
// buttons are off.
void TForm1::AddKeys() {
    auto key = [this](QKeySequence sequence, std::function<void()> action) {
        auto* shortcut = new QShortcut(sequence, this);
        QObject::connect(shortcut, &QShortcut::activated, this, [action] { platform::Application().Guard(action); });
    };
    auto previous = [this] {
        if (Button5->isEnabled()) Button5Click();
    };
    auto next = [this] {
        if (Button6->isEnabled()) Button6Click();
    };
    key(Qt::Key_Left, previous);
    key(Qt::Key_PageUp, previous);
    key(Qt::Key_Right, next);
    key(Qt::Key_PageDown, next);
    key(Qt::Key_F11, [this] { Image1DblClick(); });
    key(Qt::Key_Space, [this] { SpaceKey(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { Button2Click(); });
}

void TForm1::SpaceKey() {
    // Check boxes are QAbstractButtons too, so Space still toggles a focused one. isAncestorOf
    // leaves out buttons of other windows. A focused button takes the key even when disabled, so
    // the slide show does not start or stop by surprise.
    if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()); button && isAncestorOf(button)) {
        if (button->isEnabled()) button->click();
        return;
    }
    // The timer's state tells whether the show runs; there is no separate flag. When it is off,
    // Button1 must be enabled for a start.
    if (Timer1.Enabled()) {
        Button3Click();
    } else if (Button1->isEnabled()) {
        Button1Click();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Enter in the table (which passes it on) opens the current picture full size.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // With the focus elsewhere, an empty path list or a walk in progress, Enter falls through to
    // the base class.
    if (enter && QApplication::focusWidget() == Grid && ListBox1.Count() > 0 && !searching_) {
        platform::Application().Guard([this] { Image1DblClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOut();
}

void TForm1::LayOut() {
    // Growth is measured against the base size and cut off at 0, so a smaller size cannot give a
    // rectangle a negative offset.
    const int dw = std::max(0, width() - 537), dh = std::max(0, height() - 420);
    // The table gets the odd pixel. At 637 by 521, dw is 100 and dh is 101, so ph is 50 and gh is
    // 51.
    const int ph = dh / 2, gh = dh - ph;
    for (const TPlace& p : places_) {
        QRect r = p.Base;
        // translate moves a control without changing its size; adjust moves single edges.
        // FolderList shifts both side edges by dw, so it keeps its width and only gets taller.
        // Table lowers its top by ph and its bottom by ph + gh: at 637 by 521 it starts at 356 and
        // is 165 high, ending exactly at the window's bottom edge.
        switch (p.Anchor) {
            case TAnchor::Fixed: break;
            case TAnchor::Right: r.translate(dw, 0); break;
            case TAnchor::RightLow: r.translate(dw, ph); break;
            case TAnchor::Preview: r.adjust(0, 0, dw, ph); break;
            case TAnchor::FolderList: r.adjust(dw, 0, dw, ph); break;
            case TAnchor::Table: r.adjust(0, ph, dw, ph + gh); break;
        }
        p.Widget->setGeometry(r);
    }
    FitColumns();
    if (PreviewPicture && Image1->width() > 0) {
        // The picture already loaded is redrawn at once so that the preview follows the drag. An
        // exception must not leave a resize event, so a picture that cannot be drawn is dropped.
        // The delayed reload then finds no path and does nothing.
        try {
            DrawPreview();
        } catch (const std::exception&) {
            ClearPreview();
        }
        previewReload_.start();
    }
}

void TForm1::FitColumns() {
    // During a walk the columns are not fitted to their content, which is still changing.
    const bool results = ListBox1.Count() > 0 && !searching_;
    if (results) {
        Grid->Refresh();  // the view measures the rows it knows
        for (int c = 0; c < 3; ++c) Grid->resizeColumnToContents(c);
    }
    // The folder column takes the rest of the table's width.
    const int rest = Grid->viewport()->width() - Grid->ColWidth(0) - Grid->ColWidth(2);
    // Without results the folder column is at least 338 wide. With results it is only ever
    // widened: if the viewport leaves 343 and the longest folder needs 400, it stays at 400 and
    // the table becomes wider than its view.
    if (!results) Grid->SetColWidth(1, std::max(338, rest));
    else if (Grid->ColWidth(1) < rest) Grid->SetColWidth(1, rest);
}

// Defined here because the header only declares TPlace, and destroying the places_ vector needs
// the complete type.
TForm1::~TForm1() = default;

// Runs at the end of the constructor, since it uses Image1, Grid and SpeedButton4. A missing
// fallback picture makes LoadAssetBitmap throw, and the window is then not created.
void TForm1::FormCreate() {
    FallbackBitmap = LoadAssetBitmap("bad_file.bmp");
    SpeedButton4->setEnabled(!RussianInterface);
    Grid->SetColWidth(0, 110);
    Grid->SetColWidth(1, 338);
    Grid->SetColWidth(2, 82);
    // The brush colour has to be set before FillRect, which paints with it. The preview is black
    // until a picture is shown.
    Image1->Canvas().Brush.Color = platform::clBlack;
    Image1->Canvas().FillRect(platform::Rect(0, 0, Image1->width(), Image1->height()));
}

void TForm1::Dir1Change() {
    Dir1->setToolTip(QString::fromStdString(Dir1->Directory()));
    if (DriveComboBox1) DriveComboBox1->ShowVolumeOf(Dir1->Directory());
}

void TForm1::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

std::string TForm1::Caption() const { return windowTitle().toStdString(); }

void TForm1::SpeedButton2Click() {
    if (AboutBox) AboutBox->exec();
}

// The page depends on the interface language. When none is configured for it, the local help is
// opened from the program's folder.
void TForm1::SpeedButton3Click() {
    const std::string page = RussianInterface ? settings::ProgramPageRussian : settings::ProgramPageEnglish;
    if (page.empty()) OpenHelp(ProgramFolder, NoHelpError);
    else platform::ShellOpen(page);
}

void TForm1::SpeedButton4Click() {
    if (std::string(settings::MailAddress).empty()) OpenHelp(ProgramFolder, NoHelpError);
    else platform::ShellOpen(std::string("mailto:") + settings::MailAddress + "?subject=Support");
}

void TForm1::GridHeaderClick(int column) {
    // As the ordering buttons: only after a search with two results or more.
    if (searching_ || !Button7->isEnabled()) return;
    // Type has no column of its own, so that order is available only through its button.
    SortResults(column == 0 ? TSortKey::Name : column == 1 ? TSortKey::Directory : TSortKey::Size);
    // The header's press selected its column; the current row is the picture's again.
    Grid->SetRow(Grid->Row());
}

// The folder is opened first, so an error from it reaches the caller before a search is scheduled.
// A folder argument needs nothing more and returns at the file test.
void TForm1::OpenArgument(const std::string& path) {
    OpenFolder(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // Built from the list's own folder and not from the argument, which may be relative, because
    // SelectPath compares whole strings. The root already ends in a slash: "/" and "a.gif" give
    // "/a.gif", not "//a.gif".
    const std::string file = Dir1->Directory() + (Dir1->Directory() == "/" ? "" : "/") +
                             std::filesystem::path(path).filename().string();
    CheckBox1->setChecked(false);
    // Searched once the window shows, so that the walk can be watched.
    QTimer::singleShot(0, this, [this, file] {
        platform::Application().Guard([&] {
            Button2Click();
            // The file may be missing from the results, for example a PNG while its box is
            // unchecked. It is then shown in the preview without a selected entry.
            if (!SelectPath(file)) ShowPreview(file);
        });
    });
}

// The match is by exact text, so another spelling of the same path is not found. The first equal
// entry wins, and nothing changes when there is none.
bool TForm1::SelectPath(const std::string& path) {
    for (int i = 0; i < ListBox1.Count(); ++i)
        if (ListBox1.Items[size_t(i)] == path) {
            ListBox1.ItemIndex = i;
            ListBox1Click();
            return true;
        }
    return false;
}

// Callers use the result without a null check, so every type listed in PictureTypes needs a case
// here.
QCheckBox* TForm1::TypeBox(TPictureType type) const {
    switch (type) {
        case TPictureType::Gif: return CheckBox2;
        case TPictureType::Jpg: return CheckBox3;
        case TPictureType::Bmp: return CheckBox4;
        case TPictureType::Ico: return CheckBox5;
        case TPictureType::Png: return CheckBox6;
        case TPictureType::Webp: return CheckBox7;
    }
    return nullptr;
}

TSearchOptions TForm1::SearchOptions() const {
    TSearchOptions o;
    o.Directory = Dir1->Directory();
    o.NameMask = Edit2->text().toStdString();
    for (TPictureType t : PictureTypes) o.SetWanted(t, TypeBox(t)->isChecked());
    o.Subdirectories = CheckBox1->isChecked();
    return o;
}

// The folder comes first: if it cannot be opened, the error leaves the mask and the boxes as they
// were. An empty folder in the options keeps the present one.
void TForm1::SetSearchOptions(const TSearchOptions& options) {
    if (!options.Directory.empty()) OpenFolder(options.Directory);
    Edit2->setText(QString::fromStdString(options.NameMask));
    for (TPictureType t : PictureTypes) TypeBox(t)->setChecked(options.Wants(t));
    CheckBox1->setChecked(options.Subdirectories);
}

void TForm1::OpenFolder(const std::string& path) {
    if (searching_) return;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    // An existing path that is not a folder is replaced by its parent, so "/pics/a.gif" opens
    // "/pics". A path that does not exist is passed on as it is, which leaves the error to the
    // folder list.
    if (!ec && std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec)) p = p.parent_path();
    Dir1->SetDirectory(p.generic_string());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Only the first item of a drag counts. hasUrls() is tested before first() is called, and
    // links that are not local files are refused.
    if (!searching_ && event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Tested again because a search may have started since the drag entered the window. The empty
    // list is ruled out before first() reads from it.
    if (searching_ || urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    const std::string path = urls.first().toLocalFile().toStdString();
    // A dropped folder that cannot be read ends in the error display, as there is no caller to
    // catch it.
    platform::Application().Guard([&] { OpenFolder(path); });
}

}  // namespace lumsift
