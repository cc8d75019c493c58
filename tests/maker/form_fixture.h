#pragma once
// A main window built for a test, with every dialog answered in code.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "maker/dialogs.h"
#include "maker/main_form.h"
#include "platform/application.h"

namespace test_util {

// The whole content of a file, as bytes; empty when it cannot be read.
inline std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        tabulon::TOpenDialog::Hook = [this](tabulon::TOpenDialog& d) {
            dialogs.push_back(d.Filter);
            if (answers.empty()) return false;
            d.FileName = answers.front();
            answers.erase(answers.begin());
            return !d.FileName.empty();
        };
        tabulon::TColorDialog::Hook = [this](tabulon::TColorDialog& d) {
            shownColor = d.Color;
            if (!colorAnswer) return false;
            d.Color = *colorAnswer;
            return true;
        };
        tabulon::TFontDialog::Hook = [this](tabulon::TFontDialog& d) {
            shownFont = d.Font;
            if (!fontAnswer) return false;
            d.Font = *fontAnswer;
            return true;
        };
        platform::Application().OnMessageBox = [this](const std::string& text, const std::string&, platform::TMsgDlgType type,
                                                      unsigned buttons) {
            if (type == platform::TMsgDlgType::mtError) {
                errors.push_back(text);
                return int(platform::mrOk);
            }
            questions.push_back(text);
            return (buttons & platform::mbYes) ? int(questionAnswer) : int(platform::mrOk);
        };
        tabulon::SaveChangesHook = [this](const std::string& name) {
            saveQuestions.push_back(name);
            return saveChangesAnswer;
        };
        form = std::make_unique<tabulon::TForm1>();
        form->FormCreate({});
    }
    void TearDown() override {
        form.reset();
        tabulon::TOpenDialog::Hook = nullptr;
        tabulon::TColorDialog::Hook = nullptr;
        tabulon::TFontDialog::Hook = nullptr;
        platform::Application().OnMessageBox = nullptr;
        tabulon::SaveChangesHook = nullptr;
    }

    std::unique_ptr<tabulon::TForm1> form;
    std::vector<std::string> answers;  // file names the open and save dialogs answer, in turn
    std::vector<std::string> dialogs;  // filters of the file dialogs shown
    std::optional<platform::TColor> colorAnswer;
    platform::TColor shownColor = -1;
    std::optional<platform::TFont> fontAnswer;
    platform::TFont shownFont;
    std::vector<std::string> errors;     // texts of the standard error display
    std::vector<std::string> questions;  // texts of the other message boxes (questions, warnings)
    platform::TModalResult questionAnswer = platform::mrYes;
    std::vector<std::string> saveQuestions;  // names "Save changes to NAME?" asked about
    tabulon::TSaveChanges saveChangesAnswer = tabulon::TSaveChanges::Discard;
};

}  // namespace test_util
