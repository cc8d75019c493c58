#pragma once
// The flip file: tabulon's document, "Key=Value" lines ending in CR LF with
// the settings as the main window shows them and the text lines, closed by
// an "EndOfText" line. Reading and writing work on TFlipSettings; the window
// and the headless render move the values to and from their controls.
#include <cstdint>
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

// File bytes as text: UTF-8 when they are valid UTF-8, else Windows-1252; a leading byte-order
// mark is dropped.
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

// What a load found that the user should hear of, besides the settings.
struct TFlipLoadNotes {
    // The text ended at an absent Line key, before its EndOfText line.
    bool EndMarkerMissing = false;
    // The background picture named by Bitmap could not be loaded (the value is kept), or was
    // found beside the flip file instead (the value names it there); empty when neither.
    std::string PictureNote;
    bool PictureMissing = false;
};

// Reads fileName into s and picture. Both change only when the whole file has loaded: an
// error (a file that cannot be read, a value that does not convert, named by its key) leaves
// them as they were. A background picture that cannot be read is looked for under its name
// beside the flip file; when it is not there either, the rest still loads, s.Bitmap keeps the
// value, picture is emptied and the notes say so.
TFlipLoadNotes LoadFlipFile(const std::string& fileName, TFlipSettings& s, platform::TBitmap& picture);
// The steps after reading: the values of a file applied to s and picture, in the same way;
// folder is where a picture that is not found at its path is looked for.
TFlipLoadNotes ApplyFlipValues(const TFlipFileValues& v, TFlipSettings& s, platform::TBitmap& picture,
                               const std::string& folder = {});

// Why a render cannot run with these settings: the flip-file key, the caption of the box that
// shows it, and what is wrong ("'0' is not a whole number from 1 to 65535").
struct TSettingProblem {
    std::string Key, Box, Message;
};
// A numeric box: its key, its caption and the whole numbers it takes.
struct TNumberSetting {
    const char* Key;
    const char* Box;
    std::string TFlipSettings::*Text;
    int64_t Min, Max;
    bool Size;  // a size box: decimals round to the nearest whole number
};
const std::vector<TNumberSetting>& NumberSettings();
// The problem of one box's text, if any.
std::optional<TSettingProblem> CheckNumber(const TNumberSetting& setting, const std::string& text);
// The first problem of settings that a render would meet, in the order of the file; with
// Continuous the time per line plays no part.
std::optional<TSettingProblem> CheckRenderSettings(const TFlipSettings& s, bool continuous);

// The delays a render gives, in hundredths of a second: every frame but a line's last waits
// Normal, the last waits Last (what remains of the time per line, 0 with Continuous or when the
// flip takes longer). LastWanted is Last before it was brought into the 16 bits of a GIF delay.
struct TRenderDelays {
    int Normal = 0, Last = 0;
    int64_t LastWanted = 0;
};
TRenderDelays RenderDelays(int interval, int frames, int64_t timePerLine, bool continuous);
// Sentences about delays that viewers do not play as written (below 2 hundredths, or cut to
// the largest delay), empty when there are none.
std::vector<std::string> DelayWarnings(const TRenderDelays& delays, bool continuous);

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
