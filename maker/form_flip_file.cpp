// The main window's flip-file commands: new, open, save, save as, and moving the settings
// between the window's controls and a flip file; the question before unsaved work goes.
#include <QFileInfo>
#include <QSignalBlocker>

#include "maker/main_form.h"
#include "platform/application.h"

namespace tabulon {

// Takes the label's own values first (colours, font) and then reads alignment and stretch from the
// controls that show them. The box texts go in as typed, even ones that do not convert, so an
// unfinished entry counts as a change and is saved as it stands. cut may be null; otherwise it
// receives the number of lines MemoLines shortened.
TFlipSettings TForm1::CollectSettings(int* cut) const {
    TFlipSettings s;
    CollectFromLabel(*FlipLabel2, s);
    s.Alignment = tbCenter->Down() ? taCenter : tbRight->Down() ? taRightJustify : taLeftJustify;
    s.Interval = Edit1->Text();
    s.FramesPerLine = Edit2->Text();
    s.HingeSize = Edit3->Text();
    s.TimePerLine = Edit4->Text();
    s.Width = Edit6->Text();
    s.Height = Edit7->Text();
    s.Bitmap = BitmapFileName;
    s.Stretch = cbStretch->isChecked();
    s.Merge = CheckBoxMerge->isChecked();
    s.Crop = CheckBoxCrop->isChecked();
    s.Palette = CheckBoxPalette->isChecked();
    s.Smallest = CheckBoxSmallest->isChecked();
    s.Lines = MemoLines(*Memo1, cut);
    return s;
}

void TForm1::ApplySettings(const TFlipSettings& s, bool withText) {
    TToolbarButton97* pressed = s.Alignment == taCenter ? tbCenter : s.Alignment == taRightJustify ? tbRight : tbLeft;
    pressed->SetDown(true);
    {
        // The boxes take their texts first; the label then takes every value they show.
        const QSignalBlocker b1(Edit1), b2(Edit2), b3(Edit3), b4(Edit4), b6(Edit6), b7(Edit7);
        Edit1->SetText(s.Interval);
        Edit2->SetText(s.FramesPerLine);
        Edit3->SetText(s.HingeSize);
        Edit4->SetText(s.TimePerLine);
        Edit6->SetText(s.Width);
        Edit7->SetText(s.Height);
    }
    BitmapFileName = s.Bitmap;
    cbStretch->setChecked(s.Stretch);
    CheckBoxMerge->setChecked(s.Merge);
    CheckBoxCrop->setChecked(s.Crop);
    CheckBoxPalette->setChecked(s.Palette);
    CheckBoxSmallest->setChecked(s.Smallest);
    ApplyToLabel(s, *FlipLabel2);
    // The boxes' change handlers were blocked above, so they have to be run now; without this call
    // the label and Timer2 would keep the previous interval, frame count, size and time per line.
    ApplySettingsBoxes();
    FlipLabel2->Invalidate();
    if (withText) SetMemoLines(*Memo1, s.Lines);
}

TFlipLoadNotes TForm1::LoadFlipFile(const std::string& FileName) {
    TFlipSettings s = CollectSettings();
    platform::TBitmap picture;
    // Raises before anything of the window has changed.
    const TFlipLoadNotes notes = tabulon::LoadFlipFile(FileName, s, picture);
    ApplySettings(s, true);
    FlipLabel2->picture().Assign(picture);
    FlipLabel2->Invalidate();
    // Comes after the controls have their new values, since SetDocument takes the snapshot that
    // Modified compares with; taken earlier, the file just loaded would show as changed.
    SetDocument(FileName);
    // Written last, because filling the text box runs Memo1Change, which may put its own message
    // in the status bar.
    std::string status;
    if (notes.EndMarkerMissing)
        status = "The file ends before its end marker: " + std::to_string(s.Lines.size()) + " lines read";
    if (!notes.PictureNote.empty()) status += (status.empty() ? "" : "; ") + notes.PictureNote;
    if (!status.empty()) SetStatusText(status);
    return notes;
}

void TForm1::SetDocument(const std::string& fileName) {
    FlipFileName = fileName;
    AdvStatusBar1->SetPanelText(2, QFileInfo(QString::fromStdString(fileName)).fileName().toStdString());
    AdvStatusBar1->SetPanelHint(2, fileName);
    if (!fileName.empty()) {
        // The flip-file dialogs start where the document is.
        OpenDialog1.InitialDir = SaveDialog2.InitialDir = QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString();
    }
    // The snapshot is built from the controls rather than from the file's bytes, so a file whose
    // layout differs from what FlipFileText writes still starts out unmodified.
    savedText_ = FlipFileText(CollectSettings());
    UpdateCaption();
}

// Compares whole texts, so a change that is taken back clears the mark again. An empty savedText_
// means the constructor has not finished, when some controls may not exist yet.
bool TForm1::Modified() const { return !savedText_.empty() && FlipFileText(CollectSettings()) != savedText_; }

void TForm1::UpdateCaption() {
    if (savedText_.empty()) return;  // still being built
    const std::string name = FlipFileName.empty() ? BaseCaption : FlipFileName + " - " + BaseCaption;
    SetCaption((Modified() ? "*" : "") + name);
}

bool TForm1::CanDiscardDocument() {
    if (!Modified()) return true;
    const std::string name = FlipFileName.empty() ? "Untitled" : QFileInfo(QString::fromStdString(FlipFileName)).fileName().toStdString();
    switch (AskSaveChanges(name, this)) {
        case TSaveChanges::Discard: return true;
        case TSaveChanges::Cancel: return false;
        case TSaveChanges::Save: break;
    }
    // Stays false when Guard catches an error from the save or the Save As dialog is cancelled, so
    // a document that was not written is not thrown away.
    bool saved = false;
    platform::Application().Guard([&] {
        if (FlipFileName.empty()) {
            saved = SaveAs1Click();
        } else {
            SaveData(FlipFileName);
            saved = true;
        }
    });
    return saved;
}

void TForm1::SaveData(const std::string& FileName) {
    int cut = 0;
    SaveFlipFile(FileName, CollectSettings(&cut));
    ReportCutLines(cut);
}

void TForm1::New1Click() {
    if (Rendering || !CanDiscardDocument()) return;
    ApplySettings(TFlipSettings{}, true);
    FlipLabel2->SetPicture(nullptr);
    // An empty name makes the document untitled, so the next Save goes through Save As.
    SetDocument("");
}

void TForm1::tbOpenClick() {
    if (Rendering || !CanDiscardDocument()) return;
    if (OpenDialog1.Execute(this)) LoadFlipFile(OpenDialog1.FileName);
}

void TForm1::tbSaveClick() {
    if (FlipFileName.empty()) {
        SaveAs1Click();
        return;
    }
    SaveData(FlipFileName);
    // Takes a new snapshot, which removes the star from the caption.
    SetDocument(FlipFileName);
}

bool TForm1::SaveAs1Click() {
    if (!FlipFileName.empty()) SaveDialog2.FileName = FlipFileName;
    if (!SaveDialog2.Execute(this)) return false;
    SaveData(SaveDialog2.FileName);
    SetDocument(SaveDialog2.FileName);
    return true;
}

}  // namespace tabulon
