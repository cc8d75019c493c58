/*
 * Turns flip settings into Key=Value text and back, checks them before a render, and moves them to
 * and from the label. Reading goes from bytes through DecodeFlipText to TFlipFileValues, which
 * finds lines by key; ApplyFlipValues then fills a copy of the settings and hands it over once
 * everything is read. The number boxes stay text on the way, so a file may bring in a number that
 * CheckRenderSettings later refuses. ApplyToLabel sets the label's look and ApplyBoxesToLabel its
 * numbers; CollectFromLabel reads back the look alone.
 */
#include "maker/flip_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>
#include <limits>
#include <charconv>
#include <cmath>

#include "maker/maker_info.h"
#include "platform/core/exceptions.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

namespace tabulon {

using namespace platform;

namespace {

// The order has to follow the enum's numbers, with Right before Center. ApplyFlipValues compares
// with these same three words, so a changed word must change there too.
const char* kAlignmentNames[] = {"Left", "Right", "Center"};  // by TAlignment

std::string Bool(bool v) { return v ? "True" : "False"; }

// Windows-1252 bytes 0x80..0x9F; the five unassigned ones stay C1 controls.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::vector<std::string> TFlipSettings::StartText() {
    return {"Welcome to Tabulon V1.0", "another good idea from:", std::string(kMakerName) + " e-mail:", kMakerMail};
}

// ---- writing ----

std::vector<std::string> FlipFileLines(const TFlipSettings& s) {
    // Values go in as they stand, so none may contain a line break. The key "Pallete" is read with
    // this same spelling; changing it on one side would lose the setting.
    std::vector<std::string> out = {
        "Alignment=" + std::string(kAlignmentNames[s.Alignment]),
        "Interval=" + s.Interval,
        "FramesPerLine=" + s.FramesPerLine,
        "HingeSize=" + s.HingeSize,
        "TimePerLine=" + s.TimePerLine,
        "Width=" + s.Width,
        "Height=" + s.Height,
        "Bitmap=" + s.Bitmap,
        "Stretch=" + Bool(s.Stretch),
        "Merge=" + Bool(s.Merge),
        "Crop=" + Bool(s.Crop),
        "Pallete=" + Bool(s.Palette),
        "BackColor=" + IntToStr(s.BackColor),
        "HingeColor=" + IntToStr(s.HingeColor),
        "FontColor=" + IntToStr(s.FontColor),
        "FontName=" + s.FontName,
        "FontSize=" + IntToStr(s.FontSize),
        "Bold=" + Bool(s.Bold),
        "Italic=" + Bool(s.Italic),
        "Underline=" + Bool(s.Underline),
        "StrikeOut=" + Bool(s.StrikeOut),
        "Smallest=" + Bool(s.Smallest),
    };
    // The marker takes the number after the last line: two lines give Line0, Line1 and
    // Line2=EndOfText, and no lines give Line0=EndOfText.
    for (size_t i = 0; i < s.Lines.size(); ++i) out.push_back("Line" + std::to_string(i) + "=" + s.Lines[i]);
    out.push_back("Line" + std::to_string(s.Lines.size()) + "=EndOfText");
    return out;
}

std::string FlipFileText(const TFlipSettings& s) {
    std::string text;
    for (const std::string& line : FlipFileLines(s)) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void SaveFlipFile(const std::string& fileName, const TFlipSettings& s) {
    const std::string text = FlipFileText(s);
    WriteFileAtomically(fileName, text.data(), int64_t(text.size()));
}

// ---- reading ----

std::string DecodeFlipText(const std::vector<uint8_t>& bytes) {
    // The answer is UTF-8 whatever the file held. Valid UTF-8 passes through unchanged except for
    // a leading byte order mark; a single invalid sequence makes the whole file count as
    // Windows-1252.
    static constexpr uint8_t kBom[] = {0xEF, 0xBB, 0xBF};
    const size_t skip = bytes.size() >= 3 && std::equal(kBom, kBom + 3, bytes.begin()) ? 3 : 0;
    const QByteArrayView view(reinterpret_cast<const char*>(bytes.data() + skip), qsizetype(bytes.size() - skip));
    // Stateless makes a sequence cut off at the end of the bytes an error, where the decoder would
    // otherwise wait for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(view);
    if (!utf8.hasError()) return std::string(bytes.begin() + std::ptrdiff_t(skip), bytes.end());
    QString text;
    text.reserve(qsizetype(bytes.size()));
    // Outside 0x80..0x9F a byte has the same number in Unicode, so only those 32 need the table:
    // 0x93 looks up index 19 and gives 0x201C.
    for (uint8_t b : bytes) text += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    return text.toStdString();
}

// Splits first and indexes afterwards: first_ holds positions in lines_, so the lines must keep
// their order once it is built. A line without '=' stays in lines_, but no key leads to it.
TFlipFileValues::TFlipFileValues(const std::string& text) {
    // Lines end at CR, LF or CR LF; a final line end adds no empty line.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines_.push_back(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise count as an empty line.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t eq = lines_[i].find('=');
        if (eq == std::string::npos) continue;
        // The key is everything before the first '=', with blanks kept: "width=5" and "Width=5"
        // share a key, "Width =5" has another.
        first_.emplace(LowerCase(lines_[i].substr(0, eq)), i);  // keeps the first
    }
}

TFlipFileValues TFlipFileValues::Read(const std::string& fileName) {
    return TFlipFileValues(DecodeFlipText(ReadFileBytes(fileName)));
}

// An absent key answers nothing, while "Line1=" answers an empty text. ApplyFlipValues needs that
// difference to keep empty lines within the text.
std::optional<std::string> TFlipFileValues::Find(const std::string& key) const {
    const auto it = first_.find(LowerCase(key));
    if (it == first_.end()) return std::nullopt;
    const std::string& line = lines_[it->second];
    // Cuts at the first '=', so a value may hold more of them: "Line0=a=b" gives "a=b".
    return line.substr(line.find('=') + 1);
}

TFlipLoadNotes LoadFlipFile(const std::string& fileName, TFlipSettings& s, TBitmap& picture) {
    return ApplyFlipValues(TFlipFileValues::Read(fileName), s, picture,
                           QFileInfo(QString::fromStdString(fileName)).absolutePath().toStdString());
}

namespace {

// The value of a key that must be a whole number; the error names the key.
int KeyInteger(const TFlipFileValues& v, const char* key) {
    const std::string value = v.Value(key);
    int result = 0;
    // The throw leaves ApplyFlipValues before it hands anything over, so a bad colour or font size
    // changes nothing for the caller.
    if (!TryStrToInt(value, result)) throw EConvertError(std::string(key) + ": " + Format(texts::InvalidInteger, value));
    return result;
}

// The last part of a path written on this system or on one that separates with backslashes.
std::string LastPathPart(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Loads a picture file; false when it cannot be read as one.
bool TryLoadPicture(const std::string& file, TBitmap& into) {
    if (file.empty()) return false;
    try {
        into.LoadFromFile(file);
        return true;
    } catch (const std::exception&) {
        // A missing file and a damaged one both become false, since the caller has a second place
        // to try.
        return false;
    }
}

}  // namespace

// Works on s and loaded, because KeyInteger can throw halfway through. A picture that cannot be
// loaded does not throw: it is told in the notes and the other settings still load. Starting from
// the caller's settings lets Alignment keep its old value when the file has none of the three
// words.
TFlipLoadNotes ApplyFlipValues(const TFlipFileValues& v, TFlipSettings& settings, TBitmap& picture,
                               const std::string& folder) {
    TFlipSettings s = settings;
    TFlipLoadNotes notes;
    const std::string alignment = v.Value("Alignment");
    if (alignment == "Left") s.Alignment = taLeftJustify;
    if (alignment == "Center") s.Alignment = taCenter;
    if (alignment == "Right") s.Alignment = taRightJustify;

    s.Interval = v.Value("Interval");
    s.FramesPerLine = v.Value("FramesPerLine");
    s.HingeSize = v.Value("HingeSize");
    s.TimePerLine = v.Value("TimePerLine");
    s.Width = v.Value("Width");
    s.Height = v.Value("Height");

    s.Bitmap = v.Value("Bitmap");
    TBitmap loaded;
    // An empty Bitmap means a flip without a picture, so it leaves no note.
    if (!s.Bitmap.empty() && !TryLoadPicture(s.Bitmap, loaded)) {
        // A moved folder: the picture may lie beside the flip file.
        const std::string beside =
            folder.empty() ? std::string() : QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(LastPathPart(s.Bitmap))).toStdString();
        // For "/old/cat.bmp" and the folder "/flips" this tries "/flips/cat.bmp". The comparison
        // saves a second try at the same path. On success s.Bitmap takes the new path, so saving
        // these settings writes that one.
        if (beside != s.Bitmap && TryLoadPicture(beside, loaded)) {
            notes.PictureNote = "Picture " + LastPathPart(s.Bitmap) + " taken from beside the flip file";
            s.Bitmap = beside;
        } else {
            notes.PictureNote = "Picture not found: " + s.Bitmap;
            notes.PictureMissing = true;
        }
    }

    // Only the exact text "True" switches a setting on; "true" or "1" reads as false.
    s.Stretch = v.Value("Stretch") == "True";
    s.Merge = v.Value("Merge") == "True";
    s.Crop = v.Value("Crop") == "True";
    s.Palette = v.Value("Pallete") == "True";
    s.Smallest = v.Value("Smallest") == "True";

    s.BackColor = KeyInteger(v, "BackColor");
    s.HingeColor = KeyInteger(v, "HingeColor");
    s.FontColor = KeyInteger(v, "FontColor");

    s.FontName = v.Value("FontName");
    s.FontSize = KeyInteger(v, "FontSize");

    s.Bold = v.Value("Bold") == "True";
    s.Italic = v.Value("Italic") == "True";
    s.Underline = v.Value("Underline") == "True";
    s.StrikeOut = v.Value("StrikeOut") == "True";

    // The text ends at "EndOfText" or at the first line key that is absent.
    s.Lines.clear();
    // The numbers must run without a gap: with Line0, Line1 and Line3 the text ends after two
    // lines and EndMarkerMissing is set.
    for (size_t i = 0;; ++i) {
        const std::optional<std::string> line = v.Find("Line" + std::to_string(i));
        if (!line) {
            notes.EndMarkerMissing = true;
            break;
        }
        if (*line == "EndOfText") break;
        s.Lines.push_back(*line);
    }

    // Everything read: the settings and the picture change together.
    settings = std::move(s);
    // A missing picture leaves its path in settings.Bitmap, so the path alone cannot decide this.
    // Clearing keeps the picture of an earlier flip from staying beside the new settings.
    if (notes.PictureMissing || settings.Bitmap.empty())
        picture.SetSize(0, 0);
    else
        picture.Assign(loaded);
    return notes;
}

// ---- checks before a render ----

const std::vector<TNumberSetting>& NumberSettings() {
    // Each row ties a file key and a box caption to a settings field through a member pointer,
    // followed by the accepted range, ends included. The last value picks BoxSize over BoxInteger,
    // so Width and Height may have decimals. The row order decides which of several problems is
    // reported.
    static const std::vector<TNumberSetting> settings = {
        {"Interval", "Frame Interval (ms)", &TFlipSettings::Interval, 1, 65535, false},
        {"FramesPerLine", "Line Frames", &TFlipSettings::FramesPerLine, 1, 65535, false},
        {"HingeSize", "Hinge Size", &TFlipSettings::HingeSize, 0, 65535, false},
        {"TimePerLine", "Time per line (ms)", &TFlipSettings::TimePerLine, 0, 2147483647, false},
        {"Width", "Width", &TFlipSettings::Width, 1, 65535, true},
        {"Height", "Height", &TFlipSettings::Height, 1, 65535, true},
    };
    return settings;
}

std::optional<TSettingProblem> CheckNumber(const TNumberSetting& setting, const std::string& text) {
    int value = 0;
    const bool converts = setting.Size ? BoxSize(text, value) : BoxInteger(text, value);
    // The range applies to the converted number: a Width of "0.6" rounds to 1 and passes, "0.5"
    // rounds to 0 and is refused.
    if (converts && value >= setting.Min && value <= setting.Max) return std::nullopt;
    return TSettingProblem{setting.Key, setting.Box,
                           "'" + text + "' is not a whole number from " + std::to_string(setting.Min) + " to " +
                               std::to_string(setting.Max)};
}

std::optional<TSettingProblem> CheckRenderSettings(const TFlipSettings& s, bool continuous) {
    for (const TNumberSetting& setting : NumberSettings()) {
        // A continuous render does not use the time per line, so whatever that box holds must not
        // stop it.
        if (continuous && std::string(setting.Key) == "TimePerLine") continue;
        if (auto problem = CheckNumber(setting, s.*setting.Text)) return problem;
    }
    if (s.Lines.empty()) return TSettingProblem{"Line0", "text", "there is no text to render"};
    int frames = 0;
    // This conversion succeeds, as the loop above has already accepted FramesPerLine as 1 to
    // 65535.
    BoxInteger(s.FramesPerLine, frames);
    // Each line counts its flip frames plus one. The product needs 64 bits: 32768 lines of 65536
    // frames make 2147483648, one more than an int holds.
    if (int64_t(s.Lines.size()) * (frames + 1) > std::numeric_limits<int>::max())
        return TSettingProblem{"FramesPerLine", "Line Frames",
                               std::to_string(s.Lines.size()) + " lines of " + std::to_string(frames + 1) +
                                   " frames are more than one render can hold"};
    return std::nullopt;
}

// Turns milliseconds into a GIF's hundredths of a second, with the last frame filling what the
// flip leaves of the line's time. An interval of 50, 10 frames and 2000 per line give Normal 5 and
// Last (2000 - 500) / 10 = 150. With 300 per line LastWanted is -20 and Last 0; LastWanted stays
// unclamped so that DelayWarnings can tell why.
TRenderDelays RenderDelays(int interval, int frames, int64_t timePerLine, bool continuous) {
    TRenderDelays d;
    d.Normal = std::clamp(interval / 10, 0, 65535);
    // The product is made in 64 bits, since 65535 times 65535 does not fit an int.
    d.LastWanted = continuous ? 0 : (timePerLine - int64_t(interval) * frames) / 10;
    d.Last = int(std::clamp<int64_t>(d.LastWanted, 0, 65535));
    return d;
}

std::vector<std::string> DelayWarnings(const TRenderDelays& d, bool continuous) {
    std::vector<std::string> out;
    const std::string browsers = "browsers play delays below 2 hundredths of a second as 10";
    if (d.Normal < 2)
        out.push_back("Each frame of a flip waits " + std::to_string(d.Normal) +
                      " hundredths of a second (Frame Interval below 20 ms); " + browsers + ".");
    // Tests LastWanted, because Last is already clamped to 65535 and cannot show the excess.
    if (d.LastWanted > 65535)
        out.push_back("The last frame of each line would wait " + std::to_string(d.LastWanted) +
                      " hundredths of a second; it waits 65535, the longest a GIF frame can.");
    else if (d.Last < 2)
        out.push_back(std::string("The last frame of each line waits ") + std::to_string(d.Last) +
                      (continuous ? " hundredths of a second (Continuous); "
                       : d.LastWanted < 0 ? " hundredths of a second (the time per line is shorter than the flip); "
                                          : " hundredths of a second; ") +
                      browsers + ".");
    return out;
}

// ---- boxes and label ----

bool BoxInteger(const std::string& text, int& value) { return TryStrToInt(text, value); }

// Checks the form by hand first, as from_chars would stop quietly at the "px" of "12px" and would
// accept "inf". "1.2e2" gives 120, while "1e" and "." are refused. value is written only on
// success.
bool BoxSize(const std::string& text, int& value) {
    // Blanks around, an optional sign, digits with one decimal point, an optional exponent.
    const std::string t = Trim(text);
    if (t.empty()) return false;
    const size_t numberStart = t[0] == '+' ? 1 : 0;  // from_chars takes no plus sign
    size_t i = t[0] == '+' || t[0] == '-' ? 1 : 0;
    bool digits = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digits = true;
    }
    if (!digits) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
    }
    if (i != t.size()) return false;
    double d = 0;
    const auto r = std::from_chars(t.data() + numberStart, t.data() + t.size(), d);
    // "1e999" has a good form but is out of a double's range, which from_chars reports as an
    // error.
    if (r.ec != std::errc() || !std::isfinite(d)) return false;
    const double rounded = std::nearbyint(d);  // ties to even
    // The limits are compared as doubles before the cast, since casting a double that does not fit
    // an int is undefined.
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
    value = int(rounded);
    return true;
}

void ApplyToLabel(const TFlipSettings& s, TFlipLabel& label) {
    label.SetAlignment(s.Alignment);
    label.SetStretch(s.Stretch);
    label.SetColor(s.BackColor);
    label.SetHingeColor(s.HingeColor);
    // Starts from the label's own font, so whatever is not set here is kept, and gives all changes
    // back in one SetFont.
    TFont f = label.Font();
    f.Color = s.FontColor;
    f.Name = s.FontName;
    f.SetSize(s.FontSize);
    f.Style = (s.Bold ? fsBold : 0u) | (s.Italic ? fsItalic : 0u) | (s.Underline ? fsUnderline : 0u) |
              (s.StrikeOut ? fsStrikeOut : 0u);
    label.SetFont(f);
}

// Fills just the fields ApplyToLabel sets; the number texts, Bitmap, Merge, Crop, Palette,
// Smallest and Lines in s stay as they were.
void CollectFromLabel(const TFlipLabel& label, TFlipSettings& s) {
    s.Alignment = label.Alignment();
    s.Stretch = label.Stretch();
    s.BackColor = label.Color();
    s.HingeColor = label.HingeColor();
    const TFont& f = label.Font();
    s.FontColor = f.Color;
    s.FontName = f.Name;
    s.FontSize = f.Size();
    s.Bold = f.Style & fsBold;
    s.Italic = f.Style & fsItalic;
    s.Underline = f.Style & fsUnderline;
    s.StrikeOut = f.Style & fsStrikeOut;
}

// A box whose text does not convert leaves the label's value alone. Ranges are left to
// CheckRenderSettings, which a command-line render calls first.
void ApplyBoxesToLabel(const TFlipSettings& s, TFlipLabel& label) {
    int v = 0;
    if (BoxInteger(s.Interval, v)) label.SetInterval(v);
    if (BoxInteger(s.FramesPerLine, v)) label.SetFrames(v);
    if (BoxInteger(s.HingeSize, v)) label.SetHingeSize(v);
    int w = label.width(), h = label.height();
    if (BoxSize(s.Width, v)) w = v;
    if (BoxSize(s.Height, v)) h = v;
    // Width and height go in together, so the label never takes a size with only one of them
    // changed.
    if (w != label.width() || h != label.height()) label.SetBounds(label.x(), label.y(), w, h);
}

}  // namespace tabulon
