/*
 * Builds a fixed-size about dialog in code and turns clicks on its picture and texts into opened
 * pages. Each click passes through the application's Guard to a named handler, which hands an
 * address to Open; an empty address leads to the installed help instead. The constructor creates
 * all widgets first and calls FormCreate last, since that adjusts the home page label and sets the
 * folder Open searches for help. Qt's parent links own the widgets, so the member pointers are not
 * deleted here.
 */
#include "finder/about_box.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "finder/help.h"
#include "finder/picture/assets.h"
#include "finder/settings.h"
#include "platform/application.h"
#include "platform/shell.h"

namespace lumsift {

namespace {
// A label that reports clicks and shows a hand cursor.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Only the left button counts, and an empty callback is ignored.
        if (e->button() == Qt::LeftButton && onClick_) platform::Application().Guard(onClick_);
    }

private:
    std::function<void()> onClick_;
};
}  // namespace

TAboutBox::TAboutBox(bool russian, QWidget* parent) : QDialog(parent), russian_(russian) {
    setWindowTitle("About");
    // CustomizeWindowHint drops the default title bar buttons, leaving just the title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The size must be fixed before centring, which subtracts half of it: 149 and 106.
    setFixedSize(298, 212);
    // Centred on the screen rather than over the main window.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    QFont font("DejaVu Sans");
    // Sizes in pixels keep the text in step with the fixed pixel geometry below.
    font.setPixelSize(11);
    setFont(font);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 8, 281, 179);
    Panel1 = panel;
    auto* frame = new QFrame(panel);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(8, 8, 103, 103);
    ProgramIcon = new platform::TImage(frame);
    ProgramIcon->setGeometry(1, 1, 100, 100);
    ProgramIcon->setCursor(Qt::PointingHandCursor);
    ProgramIcon->Bitmap() = LoadAssetBitmap("product.bmp");
    // The picture is no LinkLabel, so it sets its own cursor and calls Guard itself.
    ProgramIcon->OnClick = [this] { platform::Application().Guard([this] { Image1Click(); }); };

    ProductName = new LinkLabel("Lumisift", panel, [this] { ProductNameClick(); });
    QFont big = font;
    big.setPixelSize(20);
    big.setBold(true);
    ProductName->setFont(big);
    ProductName->setGeometry(120, 16, 150, 28);
    Version = new QLabel(QString("Version ") + settings::ProductVersion, panel);
    QFont versionFont = font;
    versionFont.setPixelSize(17);
    Version->setFont(versionFont);
    Version->setAlignment(Qt::AlignCenter);
    Version->setGeometry(112, 56, 160, 24);
    Comments = new LinkLabel(settings::MailAddress, panel, [this] { CommentsClick(); });
    Comments->setGeometry(8, 124, 265, 18);
    // Tests the first character, so an empty address hides the line.
    Comments->setVisible(*settings::MailAddress != 0);
    // Starts with the Russian page; FormCreate puts in the English one when needed.
    Label1 = new LinkLabel(settings::HomePageRussian, panel, [this] { Label1Click(); });
    Label1->setGeometry(8, 146, 265, 18);
    for (QLabel* l : {Comments, Label1}) l->setStyleSheet("color: navy; text-decoration: underline;");

    OKButton = new QPushButton("OK", this);
    OKButton->setGeometry(111, 190, 75, 20);
    OKButton->setDefault(true);
    QObject::connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    FormCreate();
}

void TAboutBox::FormCreate() {
    ProgramFolder = QCoreApplication::applicationDirPath().toStdString();
    if (!russian_) Label1->setText(settings::HomePageEnglish);
    // Without a home page the line leads to the help.
    if (Label1->text().isEmpty()) Label1->setText("README.md");
}

void TAboutBox::Open(const std::string& address) {
    // ProgramFolder must be set by now, which FormCreate does during construction.
    if (address.empty()) OpenHelp(ProgramFolder, NoHelpError);
    else platform::ShellOpen(address);
}

void TAboutBox::Label1Click() { Open(russian_ ? settings::HomePageRussian : settings::HomePageEnglish); }

void TAboutBox::CommentsClick() {
    // Without an address this passes an empty string, not a bare "mailto:", so that Open still
    // chooses the help.
    Open(*settings::MailAddress ? std::string("mailto:") + settings::MailAddress : std::string());
}

void TAboutBox::Image1Click() { Open(settings::GalleryPage); }

}  // namespace lumsift
