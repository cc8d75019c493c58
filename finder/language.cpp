/*
 * Reads the language choice from the working directory and fills the windows with English or
 * Russian texts. The main form must exist, while the picture window and the about box may be null
 * and are then passed over. Some texts go straight into controls, others into string fields of the
 * forms. ApplyTexts picks the set by the main form's RussianInterface, which has to be set before
 * the call.
 */
#include "finder/language.h"

#include <fstream>

#include "finder/about_box.h"
#include "finder/image_form.h"
#include "finder/main_form.h"

namespace lumsift {

bool ReadLanguageChoice() {
    std::ifstream file("lumsift.lng");
    if (!file) return false;
    // get() skips no blanks, so the very first byte decides: "Russian" gives true, "russian" or "
    // Russian" gives false. In an empty file get() fails and the comparison is not reached.
    char first = 0;
    return file.get(first) && first == 'R';
}

namespace {
// The Cyrillic literals are UTF-8 and need this for Qt's controls; std::string fields take the
// bytes as they are.
QString U(const char* s) { return QString::fromUtf8(s); }

// The hints that name the keys of the buttons.
void SetKeyHints(TForm1& f, const char* previous, const char* next, const char* start, const char* stop,
                 const char* find, const char* set) {
    // The parameters follow the buttons' tasks, not their numbers, and share one type, so the
    // compiler will not notice two swapped texts.
    f.Button5->setToolTip(U(previous));
    f.Button6->setToolTip(U(next));
    f.Button1->setToolTip(U(start));
    f.Button3->setToolTip(U(stop));
    f.Button2->setToolTip(U(find));
    f.Button4->setToolTip(U(set));
}

// SetCell takes the column first; row 0 holds the titles.
void SetHeaders(TForm1& f, const char* a, const char* b, const char* c) {
    f.Grid->SetCell(0, 0, a);
    f.Grid->SetCell(1, 0, b);
    f.Grid->SetCell(2, 0, c);
}
}  // namespace

// Label1, Label5, Button7 to Button10 and the type boxes' tips are not written here and keep the
// texts they have.
void ApplyEnglishTexts(TForm1& f, TImageForm* imageForm, TAboutBox* aboutBox) {
    f.FoundCaption = "Lumisift. Files found: ";
    f.FileCaption = "Lumisift. File: ";
    f.FileCaptionJoin = " from ";
    f.GridHint =
        "Click twice to view image/directory in your viewer\nClick right to copy file's path to clipboard\n"
        "Enter or F11: the picture in full size; a click on a column's title sorts by it";
    f.PreviewHint = "Click twice (or press Enter or F11) to see picture in full size";
    f.CopiedCaption = "Lumisift. Copied to the clipboard: ";
    // Both languages must keep the same placeholders in the same order: one %s here, and %d before
    // %s in SkippedText.
    f.IntervalError = "'%s' is not a valid interval: 1 ms or more";
    f.NoHelpError = "No help is installed (README.md)";
    f.SkippedText = "Folders skipped because they could not be read: %d. The first: %s";
    SetHeaders(f, "Filename", "Directory", "Size");
    f.Label2->setText("Select Directory");
    f.Label3->setText("Select Drive");
    f.Label4->setText("File's name mask");
    f.Edit2->setToolTip("Filename mask; an extension (*.jpg) narrows the types. Enter searches");
    SetKeyHints(f, "Previous picture (Left, Page Up)", "Next picture (Right, Page Down)", "Start the slide show (Space)",
                "Stop the search or the slide show (Space)", "Search (Ctrl+F, or Enter in the mask box)",
                "Set the interval (or Enter in its box)");
    f.CheckBox1->setText("With subdirectories");
    f.Button5->setText("<<Previous");
    f.Button6->setText("Next>>");
    f.Button4->setText("Set");
    f.Button3->setText("Stop");
    f.Button1->setText("Start to show pictures");
    f.Button2->setText("Find picture files");
    f.SpeedButton2->setText("About");
    if (aboutBox) aboutBox->setWindowTitle("About");
    if (imageForm) {
        imageForm->setWindowTitle("Image");
        // The same words as the window's initial hints, set again so that they also replace
        // Russian ones.
        imageForm->FitHint = "Click or press Space to see the picture at 100 %";
        imageForm->FullHint = "Click or press Space to fit the picture into the window";
    }
    // Copied from the main form so both windows give the same message; it must come after
    // f.NoHelpError is set.
    if (aboutBox) aboutBox->NoHelpError = f.NoHelpError;
}

// Writes the same fields as the English set and some controls besides. A text added to one set
// needs its counterpart in the other, or it keeps its former language after a switch.
void ApplyRussianTexts(TForm1& f, TImageForm* imageForm, TAboutBox* aboutBox) {
    f.FoundCaption = "Lumisift. Найдено файлов: ";
    f.FileCaption = "Lumisift. Файл: ";
    f.FileCaptionJoin = " из ";
    f.GridHint =
        "Щёлкните дважды, чтобы просмотреть файл или каталог в вашем средстве просмотра\n"
        "Нажмите правую кнопку, чтобы скопировать путь файла в буфер";
    // Appended with its own line break, so the hint has three lines like the English one.
    f.GridHint += "\nEnter или F11 — картинка в полный размер; щелчок по заголовку столбца сортирует по нему";
    f.PreviewHint = "Щёлкните дважды (или нажмите Enter или F11), чтобы увидеть картинку в полный размер";
    f.CopiedCaption = "Lumisift. Скопировано в буфер: ";
    f.IntervalError = "'%s' — неверный интервал: нужно не меньше 1 мс";
    f.NoHelpError = "Справка не установлена (README.md)";
    f.SkippedText = "Пропущено каталогов, которые не удалось прочитать: %d. Первый: %s";
    SetHeaders(f, "Имя файла", "Каталог с файлом", "Размер");
    f.Label1->setText(U("Интервал (в мc)"));
    f.Label2->setText(U("Выберите каталог"));
    f.Label3->setText(U("Выберите диск"));
    f.Label4->setText(U("Маска файла"));
    f.Label5->setText(U("Сортировать картинки по"));
    f.Button7->setText(U("Имени"));
    f.Button8->setText(U("Каталогу"));
    f.Button9->setText(U("Типу"));
    f.Button10->setText(U("Размеру"));
    f.Edit2->setToolTip(U("Маска файла; расширение (*.jpg) сужает типы. Enter — искать"));
    SetKeyHints(f, "Предыдущая картинка (←, Page Up)", "Следующая картинка (→, Page Down)", "Начать показ (пробел)",
                "Остановить поиск или показ (пробел)", "Искать (Ctrl+F или Enter в поле маски)",
                "Установить интервал (или Enter в его поле)");
    f.CheckBox1->setText(U("С подкаталогами"));
    // Builds the tip from the type's name in capitals, so a name such as "gif" would show as
    // "GIF"; a type added to PictureTypes gets its tip without a change here.
    for (TPictureType t : PictureTypes) f.TypeBox(t)->setToolTip(U("Искать ") + QString(PictureTypeName(t)).toUpper());
    f.Button5->setText(U("<<Предыдущая"));
    f.Button6->setText(U("Следующая>>"));
    f.Button4->setText(U("Установить"));
    f.Button3->setText(U("Остановка"));
    f.Button1->setText(U("Показ картинок"));
    f.Button2->setText(U("Искать файлы"));
    f.SpeedButton2->setText(U("О программе"));
    if (aboutBox) aboutBox->setWindowTitle(U("О программе"));
    if (imageForm) {
        imageForm->setWindowTitle(U("Картинка"));
        imageForm->FitHint = "Щёлкните или нажмите пробел, чтобы увидеть картинку в натуральную величину";
        imageForm->FullHint = "Щёлкните или нажмите пробел, чтобы вписать картинку в окно";
    }
    if (aboutBox) aboutBox->NoHelpError = f.NoHelpError;
}

// Does not read the language file itself: the result of ReadLanguageChoice has to reach
// RussianInterface first. Calling it again after changing that field switches the texts.
void ApplyTexts(TForm1& form, TImageForm* imageForm, TAboutBox* aboutBox) {
    if (form.RussianInterface) ApplyRussianTexts(form, imageForm, aboutBox);
    else ApplyEnglishTexts(form, imageForm, aboutBox);
}

}  // namespace lumsift
