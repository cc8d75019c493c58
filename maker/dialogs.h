#pragma once
// The common dialogs the main window uses: open and save a file, pick a
// colour, pick a font. Execute answers true when the user chose something.
// Tests (and headless runs) answer them through the hooks instead of a window.
#include <functional>
#include <string>

#include "platform/core/canvas.h"
#include "platform/core/graphics.h"

class QWidget;

namespace tabulon {

class TOpenDialog {
public:
    virtual ~TOpenDialog() = default;
    std::string DefaultExt;
    // "Name|pattern|Name|pattern..." as the class library writes filters.
    std::string Filter;
    std::string FileName;
    // The folder the dialog starts in; after a choice, the chosen file's folder.
    std::string InitialDir;
    std::string Title;
    bool OverwritePrompt = false;
    bool HideReadOnly = false;
    // Opens through the picture-opening dialog, which previews the selected picture.
    bool PicturePreview = false;

    // Shows the dialog. A save dialog gives a name typed without an extension DefaultExt in
    // lower case, and with OverwritePrompt asks before an existing file is replaced (No shows
    // the dialog again).
    bool Execute(QWidget* parent = nullptr);
    virtual bool Saving() const { return false; }

    // When set, Execute asks it instead of showing a dialog.
    static std::function<bool(TOpenDialog&)> Hook;

private:
    bool Ask(QWidget* parent);
};

class TSaveDialog : public TOpenDialog {
public:
    bool Saving() const override { return true; }
};

class TColorDialog {
public:
    platform::TColor Color = platform::clBlack;
    bool Execute(QWidget* parent = nullptr);
    static std::function<bool(TColorDialog&)> Hook;
};

class TFontDialog {
public:
    platform::TFont Font;
    bool Execute(QWidget* parent = nullptr);
    static std::function<bool(TFontDialog&)> Hook;
};

// The question before unsaved work goes: "Save changes to NAME?" with Save, Discard and Cancel.
enum class TSaveChanges { Save, Discard, Cancel };
TSaveChanges AskSaveChanges(const std::string& name, QWidget* parent = nullptr);
// When set, AskSaveChanges asks it instead of showing the question.
extern std::function<TSaveChanges(const std::string& name)> SaveChangesHook;

// A file name with ".ext" (ext in lower case) added when it has no extension.
std::string WithDefaultExtension(const std::string& fileName, const std::string& ext);

// "Text|*.txt|All Files|*.*" as a Qt name filter list.
std::string QtNameFilters(const std::string& filter);

}  // namespace tabulon
