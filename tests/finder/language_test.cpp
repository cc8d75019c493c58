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
    // The old directory is saved in the initialiser, before the body changes it. A directory that
    // does not exist makes current_path throw, and the test fails there.
    explicit WorkingDirectory(const std::string& dir) : saved_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

}  // namespace

// The first character alone decides, so "R" is enough, while a lower-case r or a leading blank
// gives English. An empty or missing file also counts as English and is not an error.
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
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before it is read. Empty content still creates a file; only nullptr leaves it
        // out.
        if (c.content) std::ofstream(t.Path("lumsift.lng"), std::ios::binary) << c.content;
        // Declared after the tree and so destroyed before it: the test has left the temporary
        // folder by the time that is removed.
        WorkingDirectory cwd(t.Path());
        EXPECT_EQ(lumsift::ReadLanguageChoice(), c.russian);
    }
}

TEST(LanguageFile, IsLookedForInTheWorkingDirectoryOnly) {
    TempTree t;
    std::ofstream(t.Path("lumsift.lng")) << "Russian\n";
    const std::string elsewhere = t.Dir("elsewhere");
    {
        // The file lies in the parent of this directory, so the first check also shows that the
        // search does not climb upwards. The inner block ends the stay before the second check
        // enters the folder with the file.
        WorkingDirectory cwd(elsewhere);
        EXPECT_FALSE(lumsift::ReadLanguageChoice());
    }
    WorkingDirectory cwd(t.Path());
    EXPECT_TRUE(lumsift::ReadLanguageChoice());
}

namespace {

// The three windows with one language's texts applied, as the start-up makes them.
struct Windows {
    // Must stay the first member: the picture window and the about box are given its address when
    // they are constructed, and they are destroyed before it.
    TForm1 form;
    lumsift::TImageForm image{&form};
    lumsift::TAboutBox about;
    // The texts are applied in the body, when all three windows exist. The language goes to the
    // form and the about box as they are constructed, and ApplyTexts gets no language of its own.
    explicit Windows(bool russian) : form(russian), about(russian, &form) { lumsift::ApplyTexts(form, &image, &about); }
};

using Read = std::function<QString(Windows&)>;

QString Text(const std::string& s) { return QString::fromStdString(s); }
// Reads the title through the grid's model with the display role, which is the text the user sees
// above the column.
Read HeaderOf(int col) {
    return [col](Windows& w) { return w.form.Grid->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString(); };
}
template <class W>
Read CaptionOf(W* TForm1::*control) {
    // A pointer to member names the control without a window, so the table can be filled before
    // any form exists; the control is looked up when the case is read. It works for any control
    // type that has text().
    return [control](Windows& w) { return (w.form.*control)->text(); };
}
template <class W>
Read HintOf(W* TForm1::*control) {
    // The same lookup for tool tips, so a control can have one case for its caption and another
    // for its hint, as Button5 has.
    return [control](Windows& w) { return (w.form.*control)->toolTip(); };
}

// Target is only the label in a failure message. The getter takes the windows as its argument, so
// one case serves both languages.
struct TextCase {
    const char* target;
    Read read;
    const char* english;
    const char* russian;
};

// The texts are compared exactly, so trailing blanks count, as in "File: ". Where a text has
// placeholders, both languages keep the same ones in the same order: SkippedText has %d before %s
// in each. A new translated text needs a row here, or this test will not notice it.
const TextCase kTexts[] = {
    {"FoundCaption", [](Windows& w) { return Text(w.form.FoundCaption); }, "Lumisift. Files found: ", "Lumisift. Найдено файлов: "},
    {"FileCaption", [](Windows& w) { return Text(w.form.FileCaption); }, "Lumisift. File: ", "Lumisift. Файл: "},
    {"FileCaptionJoin", [](Windows& w) { return Text(w.form.FileCaptionJoin); }, " from ", " из "},
    {"GridHint", [](Windows& w) { return Text(w.form.GridHint); },
     "Click twice to view image/directory in your viewer\nClick right to copy file's path to clipboard\n"
     "Enter or F11: the picture in full size; a click on a column's title sorts by it",
     "Щёлкните дважды, чтобы просмотреть файл или каталог в вашем средстве просмотра\nНажмите правую кнопку, чтобы "
     "скопировать путь файла в буфер\nEnter или F11 — картинка в полный размер; щелчок по заголовку столбца "
     "сортирует по нему"},
    {"PreviewHint", [](Windows& w) { return Text(w.form.PreviewHint); },
     "Click twice (or press Enter or F11) to see picture in full size",
     "Щёлкните дважды (или нажмите Enter или F11), чтобы увидеть картинку в полный размер"},
    {"CopiedCaption", [](Windows& w) { return Text(w.form.CopiedCaption); }, "Lumisift. Copied to the clipboard: ",
     "Lumisift. Скопировано в буфер: "},
    {"IntervalError", [](Windows& w) { return Text(w.form.IntervalError); }, "'%s' is not a valid interval: 1 ms or more",
     "'%s' — неверный интервал: нужно не меньше 1 мс"},
    {"NoHelpError", [](Windows& w) { return Text(w.form.NoHelpError); }, "No help is installed (README.md)",
     "Справка не установлена (README.md)"},
    {"SkippedText", [](Windows& w) { return Text(w.form.SkippedText); },
     "Folders skipped because they could not be read: %d. The first: %s",
     "Пропущено каталогов, которые не удалось прочитать: %d. Первый: %s"},
    {"about box NoHelpError", [](Windows& w) { return Text(w.about.NoHelpError); }, "No help is installed (README.md)",
     "Справка не установлена (README.md)"},
    {"picture window, fitted", [](Windows& w) { return Text(w.image.FitHint); },
     "Click or press Space to see the picture at 100 %",
     "Щёлкните или нажмите пробел, чтобы увидеть картинку в натуральную величину"},
    {"picture window, 100 %", [](Windows& w) { return Text(w.image.FullHint); },
     "Click or press Space to fit the picture into the window", "Щёлкните или нажмите пробел, чтобы вписать картинку в окно"},
    {"Button5 hint", HintOf(&TForm1::Button5), "Previous picture (Left, Page Up)", "Предыдущая картинка (←, Page Up)"},
    {"Button6 hint", HintOf(&TForm1::Button6), "Next picture (Right, Page Down)", "Следующая картинка (→, Page Down)"},
    {"Button1 hint", HintOf(&TForm1::Button1), "Start the slide show (Space)", "Начать показ (пробел)"},
    {"Button3 hint", HintOf(&TForm1::Button3), "Stop the search or the slide show (Space)",
     "Остановить поиск или показ (пробел)"},
    {"Button2 hint", HintOf(&TForm1::Button2), "Search (Ctrl+F, or Enter in the mask box)",
     "Искать (Ctrl+F или Enter в поле маски)"},
    {"Button4 hint", HintOf(&TForm1::Button4), "Set the interval (or Enter in its box)",
     "Установить интервал (или Enter в его поле)"},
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
    {"Edit2 hint", HintOf(&TForm1::Edit2), "Filename mask; an extension (*.jpg) narrows the types. Enter searches",
     "Маска файла; расширение (*.jpg) сужает типы. Enter — искать"},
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
    // No home page is set: the line leads to the help.
    {"about box home page", [](Windows& w) { return w.about.Label1->text(); }, "README.md", "README.md"},
};

}  // namespace

TEST(InterfaceTexts, EveryTargetInBothLanguages) {
    for (bool russian : {false, true}) {
        // New windows are made for each language, so a text left over from the other language
        // cannot hide one that was not applied.
        Windows w(russian);
        // A mismatch does not stop the loop, so one run lists all the wrong texts, each with its
        // target and language.
        for (const TextCase& c : kTexts)
            EXPECT_EQ(c.read(w).toStdString(), russian ? c.russian : c.english) << c.target << (russian ? " (Russian)" : " (English)");
    }
}

// No web address is set: Homepage, Support (English only) and the about box's links all open
// the installed help.
TEST(InterfaceTexts, LanguageDecidesSupportAndTheButtonsOpenTheHelp) {
    TempTree t;
    const std::string readme = t.File("share/doc/lumsift-tabulon/README.md");
    // The program folder is a sibling of share, so the help has to be found by going up from bin
    // and down to share/doc/lumsift-tabulon/README.md.
    const std::string bin = t.Dir("bin");
    std::vector<std::string> opened;
    // The hook is global and captures the local list by reference, so it is cleared at the end of
    // the test, before the list goes away.
    platform::ShellHooks().Open = [&](const std::string& target) { opened.push_back(target); };
    for (bool russian : {false, true}) {
        SCOPED_TRACE(russian);
        Windows w(russian);
        // The form and the about box each keep their own program folder and each open the help
        // themselves, so both must point into the tree.
        w.form.ProgramFolder = w.about.ProgramFolder = bin;
        EXPECT_EQ(w.form.SpeedButton4->isEnabled(), !russian);
        EXPECT_TRUE(w.form.SpeedButton3->isEnabled());
        // Asked relative to the about box, which has not been shown: the line would stay hidden
        // even if the box were open.
        EXPECT_FALSE(w.about.Comments->isVisibleTo(&w.about));
        opened.clear();
        w.form.SpeedButton3Click();
        w.about.Label1Click();
        w.about.Image1Click();
        w.about.ProductNameClick();
        // click() does nothing on a disabled button, so in Russian it would add no entry; the
        // branch keeps the expected count plain.
        if (!russian) w.form.SpeedButton4->click();
        // Four openings in Russian: Homepage and the about box's label, image and product name.
        // English adds Support and makes five. All of them must give the same path.
        EXPECT_EQ(opened, std::vector<std::string>(russian ? 4 : 5, readme));
    }
    Windows english(false);
    // The box is shown before it is measured, because the position that counts is the one it has
    // on the screen.
    english.about.show();
    const QPoint offCentre = english.about.geometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // manhattanLength() adds the horizontal and the vertical distance. Centres are whole pixels,
    // so halving an odd size can shift each direction by one; 1 + 1 = 2 is still accepted.
    EXPECT_LE(offCentre.manhattanLength(), 2) << "the about box is centred on the screen";
    english.about.hide();
    platform::ShellHooks().Open = nullptr;
}
