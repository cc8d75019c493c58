// The main window's flip-file commands: open, save, save as, and moving the
// settings between the window's controls and a flip file.
#include "maker/main_form.h"

namespace tabulon {

TFlipSettings TForm1::CollectSettings() const {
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
    s.Lines = MemoLines(*Memo1);
    return s;
}

void TForm1::ApplySettings(const TFlipSettings& s, bool withText) {
    TToolbarButton97* pressed = s.Alignment == taCenter ? tbCenter : s.Alignment == taRightJustify ? tbRight : tbLeft;
    pressed->SetDown(true);
    // A box whose text does not change applies nothing.
    Edit1->SetText(s.Interval);
    Edit2->SetText(s.FramesPerLine);
    Edit3->SetText(s.HingeSize);
    Edit4->SetText(s.TimePerLine);
    Edit6->SetText(s.Width);
    Edit7->SetText(s.Height);
    BitmapFileName = s.Bitmap;
    cbStretch->setChecked(s.Stretch);
    CheckBoxMerge->setChecked(s.Merge);
    CheckBoxCrop->setChecked(s.Crop);
    CheckBoxPalette->setChecked(s.Palette);
    CheckBoxSmallest->setChecked(s.Smallest);
    ApplyToLabel(s, *FlipLabel2);
    FlipLabel2->Invalidate();
    if (withText) {
        Memo1->clear();
        SetMemoLines(*Memo1, s.Lines);
    }
}

void TForm1::LoadFlipFile(const std::string& FileName) {
    FlipFileName = FileName;
    AdvStatusBar1->SetPanelText(2, FileName);
    SetCaption(FileName + " - " + BaseCaption);
    TFlipSettings s = CollectSettings();
    try {
        tabulon::LoadFlipFile(FileName, s, FlipLabel2->picture());
    } catch (...) {
        // The steps read before the error stay applied.
        ApplySettings(s, false);
        throw;
    }
    ApplySettings(s, true);
}

void TForm1::SaveData(const std::string& FileName) { SaveFlipFile(FileName, CollectSettings()); }

void TForm1::tbOpenClick() {
    if (OpenDialog1.Execute(this)) LoadFlipFile(OpenDialog1.FileName);
}

void TForm1::tbSaveClick() {
    if (FlipFileName.empty()) {
        SaveAs1Click();
        return;
    }
    SaveData(FlipFileName);
}

void TForm1::SaveAs1Click() {
    if (!SaveDialog2.Execute(this)) return;
    SaveData(SaveDialog2.FileName);
    FlipFileName = SaveDialog2.FileName;
    AdvStatusBar1->SetPanelText(2, FlipFileName);
    SetCaption(FlipFileName + " - " + BaseCaption);
}

}  // namespace tabulon
