#include "finder/main_form.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFont>
#include <QMimeData>
#include <QUrl>
#include <QString>
#include <filesystem>

#include "finder/about_box.h"
#include "finder/assets.h"
#include "finder/gif/gif_image.h"
#include "finder/image_form.h"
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
    QObject::connect(sender, signal, sender, [handler] { platform::Application().Guard(handler); });
}
}  // namespace

TForm1::TForm1(bool russian, QWidget* parent) : QWidget(parent), RussianInterface(russian) {
    setWindowTitle("Lumisift");
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(537, 420);
    move(159, 67);
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    setFont(font);

    SpeedButton2 = Place(new QToolButton(this), 0, 0, 121, 24);
    SpeedButton3 = Place(new QToolButton(this), 345, 0, 96, 24);
    SpeedButton4 = Place(new QToolButton(this), 441, 0, 96, 24);
    for (auto [b, text] : {std::pair{SpeedButton2, "About"}, {SpeedButton3, "Homepage"}, {SpeedButton4, "Support"}}) {
        b->setText(text);
        b->setAutoRaise(true);
        b->setFont(BoldFont(font));
    }
    Bevel1 = Place(new QFrame(this), 0, 24, 256, 282);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Image1 = Place(new platform::TImage(this), 1, 25, 254, 280);
    Label3 = Place(CentredLabel(this, "Select Drive"), 256, 24, 145, 16);
    DriveComboBox1 = Place(new platform::TDriveComboBox(this), 256, 40, 145, 22);
    Label2 = Place(CentredLabel(this, "Select Directory"), 258, 64, 140, 16);
    // 17 pixels shorter than before PNG and WebP: their boxes sit below it.
    Dir1 = Place(new platform::TDirectoryListBox(this), 258, 80, 140, 120);
    CheckBox1 = Place(new QCheckBox("With subdirectories", this), 258, 218, 139, 17);
    Label4 = Place(CentredLabel(this, "Filename mask"), 408, 24, 129, 16);
    Edit2 = Place(new QLineEdit("*", this), 408, 40, 129, 24);
    CheckBox2 = Place(new QCheckBox("GIFs", this), 408, 64, 49, 17);
    CheckBox3 = Place(new QCheckBox("JPGs", this), 480, 64, 57, 17);
    CheckBox5 = Place(new QCheckBox("ICOs", this), 408, 80, 49, 17);
    CheckBox4 = Place(new QCheckBox("BMPs", this), 480, 80, 57, 17);
    CheckBox6 = Place(new QCheckBox("PNG", this), 258, 201, 64, 17);
    CheckBox7 = Place(new QCheckBox("WEBP", this), 330, 201, 68, 17);
    for (TPictureType t : PictureTypes)
        TypeBox(t)->setToolTip(QStringLiteral("Search for %1s").arg(QString(PictureTypeName(t)).toUpper()));
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5}) c->setChecked(true);
    Button2 = Place(new QPushButton("Find picture files", this), 400, 97, 137, 24);
    Button1 = Place(new QPushButton("Start to show pictures", this), 400, 121, 137, 24);
    Button3 = Place(new QPushButton("Stop", this), 400, 145, 137, 24);
    Label1 = Place(CentredLabel(this, "Changing interval (ms)"), 400, 172, 137, 16);
    Edit1 = Place(new QLineEdit("1000", this), 400, 190, 137, 20);
    Button4 = Place(new QPushButton("Set", this), 400, 210, 137, 24);
    Button5 = Place(new QPushButton("<<Previous", this), 258, 234, 142, 24);
    Button6 = Place(new QPushButton("Next>>", this), 400, 234, 137, 24);
    Label5 = Place(CentredLabel(this, "Arrange pictures by"), 256, 262, 281, 18);
    Button7 = Place(new QPushButton("Name", this), 257, 281, 56, 24);
    Button8 = Place(new QPushButton("Directory", this), 313, 281, 104, 24);
    Button9 = Place(new QPushButton("Type", this), 417, 281, 47, 24);
    Button10 = Place(new QPushButton("Size", this), 464, 281, 73, 24);
    Grid = Place(new platform::TStringGrid(3, 2, this), 0, 306, 537, 114);
    Grid->SetDefaultRowHeight(17);
    for (QPushButton* b : {Button1, Button3, Button5, Button6, Button7, Button8, Button9, Button10}) b->setEnabled(false);
    Timer1.SetEnabled(false);
    Timer1.SetInterval(1001);

    Dir1->FileList = &Fil1;
    DriveComboBox1->DirList = Dir1;
    DriveComboBox1->OnError = [](const std::exception& e) { platform::Application().ShowException(e); };
    SetGIFErrorHandler([](const std::exception& e) { platform::Application().ShowException(e); });
    Dir1->OnChange = [this] { Dir1Change(); };
    Dir1->OnError = [](const std::exception& e) { platform::Application().ShowException(e); };
    setAcceptDrops(true);
    Timer1.OnTimer = [this] { platform::Application().Guard([this] { Timer1Timer(); }); };
    Grid->OnClick = [this] { platform::Application().Guard([this] { GridClick(); }); };
    Grid->OnDblClick = [this] { platform::Application().Guard([this] { GridDblClick(); }); };
    Grid->OnMouseDown = [this](Qt::MouseButton b) { platform::Application().Guard([this, b] { GridMouseDown(b); }); };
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

    // The list starts in the working directory.
    Dir1->SetDirectory(std::filesystem::current_path().generic_string());
    DriveComboBox1->ShowVolumeOf(Dir1->Directory());
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
    FallbackBitmap = LoadAssetBitmap("bad_file.bmp");
    SpeedButton4->setEnabled(!RussianInterface);
    Grid->SetColWidth(0, 110);
    Grid->SetColWidth(1, 338);
    Grid->SetColWidth(2, 82);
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

void TForm1::SpeedButton3Click() {
    platform::ShellOpen(RussianInterface ? settings::ProgramPageRussian : settings::ProgramPageEnglish);
}

void TForm1::SpeedButton4Click() {
    platform::ShellOpen(std::string("mailto:") + settings::MailAddress + "?subject=Support");
}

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
    if (!ec && std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec)) p = p.parent_path();
    Dir1->SetDirectory(p.generic_string());
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!searching_ && event->mimeData()->hasUrls() && event->mimeData()->urls().first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (searching_ || urls.isEmpty() || !urls.first().isLocalFile()) return;
    event->acceptProposedAction();
    const std::string path = urls.first().toLocalFile().toStdString();
    platform::Application().Guard([&] { OpenFolder(path); });
}

}  // namespace lumsift
