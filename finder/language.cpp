#include "finder/language.h"

#include <fstream>

#include "finder/about_box.h"
#include "finder/image_form.h"
#include "finder/main_form.h"

namespace lumsift {

bool ReadLanguageChoice() {
    std::ifstream file("lumsift.lng");
    if (!file) return false;
    char first = 0;
    return file.get(first) && first == 'R';
}

namespace {
QString U(const char* s) { return QString::fromUtf8(s); }

void SetHeaders(TForm1& f, const char* a, const char* b, const char* c) {
    f.Grid->SetCell(0, 0, a);
    f.Grid->SetCell(1, 0, b);
    f.Grid->SetCell(2, 0, c);
}
}  // namespace

void ApplyEnglishTexts(TForm1& f, TImageForm* imageForm, TAboutBox* aboutBox) {
    f.FoundCaption = "Lumisift. Files found: ";
    f.FileCaption = "Lumisift. File: ";
    f.FileCaptionJoin = " from ";
    f.GridHint = "Click twice to view image/directory in your viewer\nClick right to copy file's path to clipboard";
    f.PreviewHint = "Click twice to see picture in full size";
    SetHeaders(f, "Filename", "Directory", "Size");
    f.Label2->setText("Select Directory");
    f.Label3->setText("Select Drive");
    f.Label4->setText("File's name mask");
    f.Edit2->setToolTip("Filename mask WITHOUT extension");
    f.CheckBox1->setText("With subdirectories");
    f.Button5->setText("<<Previous");
    f.Button6->setText("Next>>");
    f.Button4->setText("Set");
    f.Button3->setText("Stop");
    f.Button1->setText("Start to show pictures");
    f.Button2->setText("Find picture files");
    f.SpeedButton2->setText("About");
    if (aboutBox) aboutBox->setWindowTitle("About");
    if (imageForm) imageForm->setWindowTitle("Image");
}

void ApplyRussianTexts(TForm1& f, TImageForm* imageForm, TAboutBox* aboutBox) {
    f.FoundCaption = "Lumisift. Найдено файлов: ";
    f.FileCaption = "Lumisift. Файл: ";
    f.FileCaptionJoin = " из ";
    f.GridHint =
        "Щёлкните дважды, чтобы просмотреть файл или каталог в вашем средстве просмотра\n"
        "Нажмите правую кнопку, чтобы скопировать путь файла в буфер";
    f.PreviewHint = "Щёлкните дважды, чтобы увидеть картинку в полный размер";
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
    f.Edit2->setToolTip(U("Маска файла БЕЗ расширения"));
    f.CheckBox1->setText(U("С подкаталогами"));
    for (TPictureType t : PictureTypes) f.TypeBox(t)->setToolTip(U("Искать ") + QString(PictureTypeName(t)).toUpper());
    f.Button5->setText(U("<<Предыдущая"));
    f.Button6->setText(U("Следующая>>"));
    f.Button4->setText(U("Установить"));
    f.Button3->setText(U("Остановка"));
    f.Button1->setText(U("Показ картинок"));
    f.Button2->setText(U("Искать файлы"));
    f.SpeedButton2->setText(U("О программе"));
    if (aboutBox) aboutBox->setWindowTitle(U("О программе"));
    if (imageForm) imageForm->setWindowTitle(U("Картинка"));
}

void ApplyTexts(TForm1& form, TImageForm* imageForm, TAboutBox* aboutBox) {
    if (form.RussianInterface) ApplyRussianTexts(form, imageForm, aboutBox);
    else ApplyEnglishTexts(form, imageForm, aboutBox);
}

}  // namespace lumsift
