#pragma once
// The about box.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <string>

#include "platform/controls.h"

namespace lumsift {

class TAboutBox : public QDialog {
public:
    explicit TAboutBox(bool russian, QWidget* parent = nullptr);
    QWidget* Panel1;
    platform::TImage* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Comments;  // the maker's e-mail address
    QLabel* Label1;    // the maker's home page
    QPushButton* OKButton;

    void FormCreate();
    void OKButtonClick() { accept(); }
    void Label1Click();
    void CommentsClick();
    void Image1Click();
    void ProductNameClick() { Image1Click(); }

    // Where the installed help is looked for when no address is set, and what
    // is said when there is none.
    std::string ProgramFolder;
    std::string NoHelpError = "No help is installed (README.md)";

private:
    void Open(const std::string& address);
    bool russian_;
};

}  // namespace lumsift
