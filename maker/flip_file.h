#pragma once
// The flip file: tabulon's document, "Key=Value" lines ending in CR LF with
// the settings as the main window shows them and the text lines, closed by
// an "EndOfText" line. Reading and writing work on TFlipSettings; the window
// and the headless render move the values to and from their controls.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "flip/flip_label.h"
#include "platform/core/graphics.h"

namespace tabulon {

// Everything a flip file holds. The numeric boxes keep their text as typed.
struct TFlipSettings {
    TAlignment Alignment = taLeftJustify;
    std::string Interval = "50";
    std::string FramesPerLine = "14";
    std::string HingeSize = "2";
    std::string TimePerLine = "1500";
    std::string Width = "757";
    std::string Height = "90";
    std::string Bitmap;  // path of the background picture, or empty
    bool Stretch = false;
    bool Merge = true;
    bool Crop = true;
    bool Palette = true;
    bool Smallest = true;
    platform::TColor BackColor = 3684408;
    platform::TColor HingeColor = platform::clBlack;
    platform::TColor FontColor = 54741;
    std::string FontName = "Arial";
    int FontSize = 48;  // points
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    std::vector<std::string> Lines = StartText();

    // The four lines the text box starts with.
    static std::vector<std::string> StartText();
};

// The file's lines, in order, without line ends.
std::vector<std::string> FlipFileLines(const TFlipSettings& s);
// The whole file: every line ended by CR LF.
std::string FlipFileText(const TFlipSettings& s);
// Writes the file beside fileName and renames it over, so a failed save
// leaves the old file. Raises the stream errors.
void SaveFlipFile(const std::string& fileName, const TFlipSettings& s);

// File bytes as text: UTF-8 when they are valid UTF-8, else Windows-1252.
std::string DecodeFlipText(const std::vector<uint8_t>& bytes);

// The values of a flip file's lines. A key is the part of a line before its
// first "=", matched without regard to case; the first matching line counts.
class TFlipFileValues {
public:
    explicit TFlipFileValues(const std::string& text);
    static TFlipFileValues Read(const std::string& fileName);
    std::optional<std::string> Find(const std::string& key) const;
    // The value, or empty for an absent key.
    std::string Value(const std::string& key) const { return Find(key).value_or(std::string()); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::unordered_map<std::string, size_t> first_;  // lower-case key -> line
};

// Reads fileName into s step by step: empties picture, reads the file, then
// alignment, boxes, background picture (loaded into picture), stretch,
// optimiser boxes, colours, font, style and text. An error raised by a step
// leaves the earlier steps in s and picture and the later ones undone.
void LoadFlipFile(const std::string& fileName, TFlipSettings& s, platform::TBitmap& picture);
// The steps after reading: the values of a file applied to s and picture.
void ApplyFlipValues(const TFlipFileValues& v, TFlipSettings& s, platform::TBitmap& picture);

// A numeric box's text as the window converts it; false when it does not convert.
bool BoxInteger(const std::string& text, int& value);
// A size box's text: a decimal number rounded to the nearest integer (ties to even).
bool BoxSize(const std::string& text, int& value);

// The settings the label itself holds: alignment, stretch, colours and font.
void ApplyToLabel(const TFlipSettings& s, TFlipLabel& label);
void CollectFromLabel(const TFlipLabel& label, TFlipSettings& s);
// The boxes' values that convert, applied to the label: interval, frames,
// hinge size, width and height.
void ApplyBoxesToLabel(const TFlipSettings& s, TFlipLabel& label);

}  // namespace tabulon
