#include "maker/flip_file.h"

#include <QStringDecoder>
#include <cctype>
#include <charconv>
#include <cmath>

#include "maker/maker_info.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"

namespace tabulon {

using namespace platform;

namespace {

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
    const QByteArrayView view(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(view);
    if (!utf8.hasError()) return std::string(bytes.begin(), bytes.end());
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (uint8_t b : bytes) text += QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    return text.toStdString();
}

TFlipFileValues::TFlipFileValues(const std::string& text) {
    // Lines end at CR, LF or CR LF; a final line end adds no empty line.
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines_.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t eq = lines_[i].find('=');
        if (eq == std::string::npos) continue;
        first_.emplace(LowerCase(lines_[i].substr(0, eq)), i);  // keeps the first
    }
}

TFlipFileValues TFlipFileValues::Read(const std::string& fileName) {
    return TFlipFileValues(DecodeFlipText(ReadFileBytes(fileName)));
}

std::optional<std::string> TFlipFileValues::Find(const std::string& key) const {
    const auto it = first_.find(LowerCase(key));
    if (it == first_.end()) return std::nullopt;
    const std::string& line = lines_[it->second];
    return line.substr(line.find('=') + 1);
}

void LoadFlipFile(const std::string& fileName, TFlipSettings& s, TBitmap& picture) {
    picture.SetSize(0, 0);
    ApplyFlipValues(TFlipFileValues::Read(fileName), s, picture);
}

void ApplyFlipValues(const TFlipFileValues& v, TFlipSettings& s, TBitmap& picture) {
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

    const std::string bitmap = v.Value("Bitmap");
    if (!bitmap.empty()) {
        TBitmap loaded;
        loaded.LoadFromFile(bitmap);
        picture.Assign(loaded);
    }
    s.Bitmap = bitmap;

    s.Stretch = v.Value("Stretch") == "True";
    s.Merge = v.Value("Merge") == "True";
    s.Crop = v.Value("Crop") == "True";
    s.Palette = v.Value("Pallete") == "True";
    s.Smallest = v.Value("Smallest") == "True";

    s.BackColor = StrToInt(v.Value("BackColor"));
    s.HingeColor = StrToInt(v.Value("HingeColor"));
    s.FontColor = StrToInt(v.Value("FontColor"));

    s.FontName = v.Value("FontName");
    s.FontSize = StrToInt(v.Value("FontSize"));

    s.Bold = v.Value("Bold") == "True";
    s.Italic = v.Value("Italic") == "True";
    s.Underline = v.Value("Underline") == "True";
    s.StrikeOut = v.Value("StrikeOut") == "True";

    // The text ends at "EndOfText" or at the first line key that is absent.
    s.Lines.clear();
    for (size_t i = 0;; ++i) {
        const std::optional<std::string> line = v.Find("Line" + std::to_string(i));
        if (!line || *line == "EndOfText") break;
        s.Lines.push_back(*line);
    }
}

// ---- boxes and label ----

bool BoxInteger(const std::string& text, int& value) { return TryStrToInt(text, value); }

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
    if (r.ec != std::errc() || !std::isfinite(d)) return false;
    const double rounded = std::nearbyint(d);  // ties to even
    if (rounded < -2147483648.0 || rounded > 2147483647.0) return false;
    value = int(rounded);
    return true;
}

void ApplyToLabel(const TFlipSettings& s, TFlipLabel& label) {
    label.SetAlignment(s.Alignment);
    label.SetStretch(s.Stretch);
    label.SetColor(s.BackColor);
    label.SetHingeColor(s.HingeColor);
    TFont f = label.Font();
    f.Color = s.FontColor;
    f.Name = s.FontName;
    f.SetSize(s.FontSize);
    f.Style = (s.Bold ? fsBold : 0u) | (s.Italic ? fsItalic : 0u) | (s.Underline ? fsUnderline : 0u) |
              (s.StrikeOut ? fsStrikeOut : 0u);
    label.SetFont(f);
}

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

void ApplyBoxesToLabel(const TFlipSettings& s, TFlipLabel& label) {
    int v = 0;
    if (BoxInteger(s.Interval, v)) label.SetInterval(v);
    if (BoxInteger(s.FramesPerLine, v)) label.SetFrames(v);
    if (BoxInteger(s.HingeSize, v)) label.SetHingeSize(v);
    int w = label.width(), h = label.height();
    if (BoxSize(s.Width, v)) w = v;
    if (BoxSize(s.Height, v)) h = v;
    if (w != label.width() || h != label.height()) label.SetBounds(label.x(), label.y(), w, h);
}

}  // namespace tabulon
