#pragma once
// The interface language: the language file and the two text sets.
namespace lumsift {

class TForm1;
class TImageForm;
class TAboutBox;

// Reads "lumsift.lng" in the working directory: true (Russian) when its first
// character is "R"; a missing, unreadable or empty file gives English.
bool ReadLanguageChoice();

void ApplyEnglishTexts(TForm1& form, TImageForm* imageForm, TAboutBox* aboutBox);
void ApplyRussianTexts(TForm1& form, TImageForm* imageForm, TAboutBox* aboutBox);
// Runs the text set the form's language asks for.
void ApplyTexts(TForm1& form, TImageForm* imageForm, TAboutBox* aboutBox);

}  // namespace lumsift
