// Text output and measuring on a canvas.
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/gui/canvas_text.h"

#include "platform/gui/canvas_paint.h"
#include "platform/core/text_drawing.h"
#include "platform/gui/graphics_session.h"

namespace platform {

namespace {
QString FaceFor(const std::string& name) {
    // Windows font faces map onto metric-compatible free fonts.
    if (name == "MS Sans Serif" || name == "MS Shell Dlg" || name == "Tahoma") return QStringLiteral("DejaVu Sans");
    if (name == "Arial" || name == "Helvetica") return QStringLiteral("Liberation Sans");
    if (name == "Times New Roman") return QStringLiteral("Liberation Serif");
    if (name == "Courier New" || name == "Courier") return QStringLiteral("Liberation Mono");
    return QString::fromStdString(name);
}

struct Line {
    QString text;
    int underline = -1;  // index of the accelerator character
};

// Removes accelerator marks: "&x" underlines x, "&&" is a plain "&".
Line StripPrefix(const QString& s, bool prefix) {
    Line line;
    if (!prefix) {
        line.text = s;
        return line;
    }
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && line.underline < 0) line.underline = int(line.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        line.text += s[i];
    }
    return line;
}

QString ExpandTabs(const QString& s, const QFontMetrics& fm) {
    if (!s.contains('\t')) return s;
    const int tab = 8 * std::max(1, fm.averageCharWidth());
    QString out;
    for (QChar c : s) {
        if (c == '\t') {
            const int w = fm.horizontalAdvance(out);
            do out += ' ';
            while (fm.horizontalAdvance(out) < (w / tab + 1) * tab);
        } else {
            out += c;
        }
    }
    return out;
}

// Splits text into display lines for a rectangle of the given width.
std::vector<Line> Layout(const QString& text, int width, unsigned flags, const QFontMetrics& fm) {
    std::vector<Line> lines;
    QStringList paragraphs;
    if (flags & DT_SINGLELINE) {
        QString t = text;
        t.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
        paragraphs << t;
    } else {
        QString t = text;
        t.replace("\r\n", "\n").replace('\r', '\n');
        paragraphs = t.split('\n');
    }
    const bool prefix = !(flags & DT_NOPREFIX);
    for (const QString& raw : paragraphs) {
        Line whole = StripPrefix(raw, prefix);
        if (flags & DT_EXPANDTABS) whole.text = ExpandTabs(whole.text, fm);
        if (!(flags & DT_WORDBREAK) || (flags & DT_SINGLELINE) || fm.horizontalAdvance(whole.text) <= width) {
            lines.push_back(whole);
            continue;
        }
        // Break between words; a word wider than the line stays whole.
        QString current;
        int start = 0;
        int i = 0;
        const QString& s = whole.text;
        while (i < s.size()) {
            int j = i;
            while (j < s.size() && s[j] == ' ') ++j;
            while (j < s.size() && s[j] != ' ') ++j;
            const QString candidate = s.mid(start, j - start);
            if (!current.isEmpty() && fm.horizontalAdvance(candidate) > width) {
                Line l;
                l.text = current;
                if (whole.underline >= start && whole.underline < start + current.size()) l.underline = whole.underline - start;
                lines.push_back(l);
                while (i < s.size() && s[i] == ' ') ++i;
                start = i;
                current.clear();
                continue;
            }
            current = candidate;
            i = j;
        }
        Line l;
        l.text = current;
        if (whole.underline >= start) l.underline = whole.underline - start;
        lines.push_back(l);
    }
    return lines;
}
}  // namespace

QFont ToQFont(const TFont& font) {
    RequireGraphicsSession();
    const int height = font.Height;
    QFont f(FaceFor(font.Name));
    if (height < 0) {
        f.setPixelSize(-height);
    } else if (height > 0) {
        // Cell height: scale the em so that ascent + descent is height.
        f.setPixelSize(height);
        const QFontMetrics fm(f);
        const int cell = std::max(1, fm.ascent() + fm.descent());
        f.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
    } else {
        f.setPixelSize(13);
    }
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    f.setStyleStrategy(font.Antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

int TextWidth(TCanvas& canvas, const std::string& text) {
    return QFontMetrics(ToQFont(canvas.Font)).horizontalAdvance(QString::fromStdString(text));
}

int TextHeight(TCanvas& canvas, const std::string&) { return QFontMetrics(ToQFont(canvas.Font)).height(); }

void TextOut(TCanvas& canvas, int x, int y, const std::string& text) {
    const TFont& Font = canvas.Font;
    const TBrush& Brush = canvas.Brush;
    const QFont font = ToQFont(Font);
    const QFontMetrics fm(font);
    const QString s = QString::fromStdString(text);
    Paint(canvas, [&](QPainter& p) {
        p.setFont(font);
        p.translate(x, y);
        if (Font.Escapement != 0) {
            p.rotate(-Font.Escapement / 10.0);
        }
        // The background box turns with the text.
        if (Brush.Style == TBrushStyle::bsSolid) {
            const TColor c = ColorToRGB(Brush.Color);
            p.fillRect(QRect(0, 0, fm.horizontalAdvance(s), fm.height()), QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
        const TColor c = ColorToRGB(Font.Color);
        p.setPen(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
        p.drawText(0, fm.ascent(), s);
    });
    canvas.PenPos = {x + fm.horizontalAdvance(s), y};
}

int DrawText(TCanvas& canvas, const std::string& text, TRect& r, unsigned flags) {
    const TFont& Font = canvas.Font;
    const TBrush& Brush = canvas.Brush;
    const QFont font = ToQFont(Font);
    const QFontMetrics fm(font);
    const std::vector<Line> lines = Layout(QString::fromStdString(text), r.Width(), flags, fm);
    const int lineHeight = fm.height();
    const int total = lineHeight * int(lines.size());
    if (flags & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines) widest = std::max(widest, fm.horizontalAdvance(l.text));
        r.Right = r.Left + widest;
        r.Bottom = r.Top + total;
        return total;
    }
    int y = r.Top;
    if (flags & DT_SINGLELINE) {
        if (flags & DT_VCENTER) y = r.Top + (r.Height() - lineHeight) / 2;
        else if (flags & DT_BOTTOM) y = r.Bottom - lineHeight;
    }
    const TColor fc = ColorToRGB(Font.Color);
    const TColor bc = ColorToRGB(Brush.Color);
    Paint(canvas, [&](QPainter& p) {
        p.setFont(font);
        if (!(flags & DT_NOCLIP)) p.setClipRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
        int ly = y;
        for (const Line& l : lines) {
            const int w = fm.horizontalAdvance(l.text);
            int x = r.Left;
            if (flags & DT_CENTER) x = r.Left + (r.Width() - w) / 2;
            else if (flags & DT_RIGHT) x = r.Right - w;
            if (Brush.Style == TBrushStyle::bsSolid)
                p.fillRect(QRect(x, ly, w, lineHeight), QColor(GetRValue(bc), GetGValue(bc), GetBValue(bc)));
            p.setPen(QColor(GetRValue(fc), GetGValue(fc), GetBValue(fc)));
            p.drawText(x, ly + fm.ascent(), l.text);
            if (l.underline >= 0 && l.underline < l.text.size()) {
                const int ux = x + fm.horizontalAdvance(l.text.left(l.underline));
                const int uw = fm.horizontalAdvance(l.text.at(l.underline));
                p.fillRect(QRect(ux, ly + fm.ascent() + fm.underlinePos(), uw, std::max(1, fm.lineWidth())),
                           QColor(GetRValue(fc), GetGValue(fc), GetBValue(fc)));
            }
            ly += lineHeight;
        }
    });
    return total;
}

namespace {
void DrawLineWithToolkit(TCanvas& canvas, const std::string& text, const TRect& r) {
    TRect box = r;
    DrawText(canvas, text, box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}
}  // namespace

void LendTextDrawing() { LendLineDrawer(&DrawLineWithToolkit); }

}  // namespace platform
