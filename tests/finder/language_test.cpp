// The language file and the two interface text sets.
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>

#include "finder/about_box.h"
#include "finder/image_form.h"
#include "finder/language.h"
#include "finder/main_form.h"
#include "finder_fixture.h"
#include "platform/shell.h"

using namespace test_util;
using lumsift::TForm1;

namespace {

// Runs the test in another working directory and goes back afterwards.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

}  // namespace

TEST(LanguageFile, OnlyAnUpperCaseRFirstGivesRussian) {
    struct Case {
        const char* label;
        const char* content;  // nullptr: no file
        bool russian;
    } cases[] = {{"Russian", "Russian\n", true},  {"Russian, CR LF", "Russian\r\n", true}, {"only R", "R", true},
                 {"English", "English\n", false}, {"lower-case r", "russian\n", false},   {"blank first", " Russian\n", false},
                 {"empty", "", false},            {"missing", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempTree t;
        if (c.content) std::ofstream(t.Path("lumsift.lng"), std::ios::binary) << c.content;
        WorkingDirectory cwd(t.Path());
        EXPECT_EQ(lumsift::ReadLanguageChoice(), c.russian);
    }
}

TEST(LanguageFile, IsLookedForInTheWorkingDirectoryOnly) {
    TempTree t;
    std::ofstream(t.Path("lumsift.lng")) << "Russian\n";
    const std::string elsewhere = t.Dir("elsewhere");
    {
        WorkingDirectory cwd(elsewhere);
        EXPECT_FALSE(lumsift::ReadLanguageChoice());
    }
    WorkingDirectory cwd(t.Path());
    EXPECT_TRUE(lumsift::ReadLanguageChoice());
}

namespace {

// The three windows with one language's texts applied, as the start-up makes them.
struct Windows {
    TForm1 form;
    lumsift::TImageForm image{&form};
    lumsift::TAboutBox about;
    explicit Windows(bool russian) : form(russian), about(russian, &form) { lumsift::ApplyTexts(form, &image, &about); }
};

using Read = std::function<QString(Windows&)>;

QString Text(const std::string& s) { return QString::fromStdString(s); }
Read HeaderOf(int col) {
    return [col](Windows& w) { return w.form.Grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };
}
template <class W>
Read CaptionOf(W* TForm1::*control) {
    return [control](Windows& w) { return (w.form.*control)->text(); };
}
template <class W>
Read HintOf(W* TForm1::*control) {
    return [control](Windows& w) { return (w.form.*control)->toolTip(); };
}

struct TextCase {
    const char* target;
    Read read;
    const char* english;
    const char* russian;
};

const TextCase kTexts[] = {
    {"FoundCaption", [](Windows& w) { return Text(w.form.FoundCaption); }, "Lumisift. Files found: ", "Lumisift. Найдено файлов: "},
    {"FileCaption", [](Windows& w) { return Text(w.form.FileCaption); }, "Lumisift. File: ", "Lumisift. Файл: "},
    {"FileCaptionJoin", [](Windows& w) { return Text(w.form.FileCaptionJoin); }, " from ", " из "},
    {"GridHint", [](Windows& w) { return Text(w.form.GridHint); },
     "Click twice to view image/directory in your viewer\nClick right to copy file's path to clipboard",
     "Щёлкните дважды, чтобы просмотреть файл или каталог в вашем средстве просмотра\nНажмите правую кнопку, чтобы "
     "скопировать путь файла в буфер"},
    {"PreviewHint", [](Windows& w) { return Text(w.form.PreviewHint); }, "Click twice to see picture in full size",
     "Щёлкните дважды, чтобы увидеть картинку в полный размер"},
    {"Grid header 0", HeaderOf(0), "Filename", "Имя файла"},
    {"Grid header 1", HeaderOf(1), "Directory", "Каталог с файлом"},
    {"Grid header 2", HeaderOf(2), "Size", "Размер"},
    {"Label1", CaptionOf(&TForm1::Label1), "Changing interval (ms)", "Интервал (в мc)"},
    {"Label2", CaptionOf(&TForm1::Label2), "Select Directory", "Выберите каталог"},
    {"Label3", CaptionOf(&TForm1::Label3), "Select Drive", "Выберите диск"},
    {"Label4", CaptionOf(&TForm1::Label4), "File's name mask", "Маска файла"},
    {"Label5", CaptionOf(&TForm1::Label5), "Arrange pictures by", "Сортировать картинки по"},
    {"Button7", CaptionOf(&TForm1::Button7), "Name", "Имени"},
    {"Button8", CaptionOf(&TForm1::Button8), "Directory", "Каталогу"},
    {"Button9", CaptionOf(&TForm1::Button9), "Type", "Типу"},
    {"Button10", CaptionOf(&TForm1::Button10), "Size", "Размеру"},
    {"Edit2 hint", HintOf(&TForm1::Edit2), "Filename mask WITHOUT extension", "Маска файла БЕЗ расширения"},
    {"CheckBox1", CaptionOf(&TForm1::CheckBox1), "With subdirectories", "С подкаталогами"},
    {"CheckBox2 hint", HintOf(&TForm1::CheckBox2), "Search for GIFs", "Искать GIF"},
    {"CheckBox3 hint", HintOf(&TForm1::CheckBox3), "Search for JPGs", "Искать JPG"},
    {"CheckBox4 hint", HintOf(&TForm1::CheckBox4), "Search for BMPs", "Искать BMP"},
    {"CheckBox5 hint", HintOf(&TForm1::CheckBox5), "Search for ICOs", "Искать ICO"},
    {"Button5", CaptionOf(&TForm1::Button5), "<<Previous", "<<Предыдущая"},
    {"Button6", CaptionOf(&TForm1::Button6), "Next>>", "Следующая>>"},
    {"Button4", CaptionOf(&TForm1::Button4), "Set", "Установить"},
    {"Button3", CaptionOf(&TForm1::Button3), "Stop", "Остановка"},
    {"Button1", CaptionOf(&TForm1::Button1), "Start to show pictures", "Показ картинок"},
    {"Button2", CaptionOf(&TForm1::Button2), "Find picture files", "Искать файлы"},
    {"SpeedButton2", CaptionOf(&TForm1::SpeedButton2), "About", "О программе"},
    {"TAboutBox caption", [](Windows& w) { return w.about.windowTitle(); }, "About", "О программе"},
    {"TImageForm caption", [](Windows& w) { return w.image.windowTitle(); }, "Image", "Картинка"},
    // Neither set changes these.
    {"SpeedButton3", CaptionOf(&TForm1::SpeedButton3), "Homepage", "Homepage"},
    {"SpeedButton4", CaptionOf(&TForm1::SpeedButton4), "Support", "Support"},
    {"CheckBox2", CaptionOf(&TForm1::CheckBox2), "GIFs", "GIFs"},
    {"CheckBox3", CaptionOf(&TForm1::CheckBox3), "JPGs", "JPGs"},
    {"CheckBox4", CaptionOf(&TForm1::CheckBox4), "BMPs", "BMPs"},
    {"CheckBox5", CaptionOf(&TForm1::CheckBox5), "ICOs", "ICOs"},
    {"window caption", [](Windows& w) { return w.form.windowTitle(); }, "Lumisift", "Lumisift"},
    {"about box version", [](Windows& w) { return w.about.Version->text(); }, "Version 1.38", "Version 1.38"},
    {"about box OK", [](Windows& w) { return w.about.OKButton->text(); }, "OK", "OK"},
    {"about box home page", [](Windows& w) { return w.about.Label1->text(); }, "https://lumsift.example.org/en/",
     "https://lumsift.example.org/ru/"},
};

}  // namespace

TEST(InterfaceTexts, EveryTargetInBothLanguages) {
    for (bool russian : {false, true}) {
        Windows w(russian);
        for (const TextCase& c : kTexts)
            EXPECT_EQ(c.read(w).toStdString(), russian ? c.russian : c.english) << c.target << (russian ? " (Russian)" : " (English)");
    }
}

TEST(InterfaceTexts, LanguageDecidesSupportAndTheAddressesOpened) {
    std::vector<std::string> opened;
    platform::ShellHooks().Open = [&](const std::string& target) { opened.push_back(target); };
    struct Case {
        bool russian, support;
        const char *programPage, *homePage;
    } cases[] = {{false, true, "https://lumsift.example.org/en/lumsift.html", "https://lumsift.example.org/en/"},
                 {true, false, "https://lumsift.example.org/ru/lumsift.html", "https://lumsift.example.org/ru/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.russian);
        Windows w(c.russian);
        EXPECT_EQ(w.form.SpeedButton4->isEnabled(), c.support);
        EXPECT_TRUE(w.form.SpeedButton3->isEnabled());
        opened.clear();
        w.form.SpeedButton3Click();
        w.about.Label1Click();
        EXPECT_EQ(opened, (std::vector<std::string>{c.programPage, c.homePage}));
    }
    opened.clear();
    Windows english(false);
    english.about.show();
    const QPoint offCentre = english.about.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE(offCentre.manhattanLength(), 2) << "the about box is centred on the screen";
    english.about.hide();
    english.form.SpeedButton4->click();
    english.about.CommentsClick();
    english.about.Image1Click();
    english.about.ProductNameClick();
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:support@lumsift.example.org?subject=Support",
                                                "mailto:support@lumsift.example.org", "https://lumsift.example.org/gallery/",
                                                "https://lumsift.example.org/gallery/"}));
    platform::ShellHooks().Open = nullptr;
}
