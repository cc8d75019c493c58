// Showing the current picture: selection, preview, slide show, full-size
// view and the desktop hand-offs of the result table.
#include <QString>

#include "finder/image_form.h"
#include "finder/main_form.h"
#include "finder/preview/preview_drawing.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/core/sysutils.h"
#include "platform/shell.h"

namespace lumsift {

// Brings the table row, caption, step buttons and preview in line with ListBox1.ItemIndex; the
// other handlers set the index first and then call this. The index counts from 0 while the table's
// first result is row 1, hence k + 1. An index of -1 turns both step buttons off and leaves the
// rest as it was.
void TForm1::ListBox1Click() {
    const int k = ListBox1.ItemIndex;
    const int n = ListBox1.Count();
    Button5->setEnabled(k > 0);
    Button6->setEnabled(false);
    if (n == 0 || k < 0 || k >= n) return;
    Button6->setEnabled(k < n - 1);
    // After GridClick the row already matches and is left alone.
    if (Grid->Row() != k + 1) Grid->SetRow(k + 1);
    SetCaption(FileCaption + std::to_string(k + 1) + FileCaptionJoin + std::to_string(n));
    ShowPreview(ListBox1.Items.at(size_t(k)));
}

void TForm1::ShowPreview(const std::string& path) {
    const QString qpath = QString::fromStdString(path);
    Grid->setToolTip(qpath + "\n" + QString::fromStdString(GridHint));
    // PreviewPath reads the path back from this hint, so it must stay in front of the line break.
    Image1->setToolTip(qpath + "\n" + QString::fromStdString(PreviewHint));
    const int W = Image1->width(), H = Image1->height();
    ShowPreviewPicture(path, W, H, FallbackBitmap, PreviewPicture, LastPreviewError, [this] { DrawPreview(); });
}

void TForm1::DrawPreview() {
    Image1->update();
    DrawPreviewPicture(Image1->Canvas(), Image1->width(), Image1->height(), PreviewPicture.get());
}

void TForm1::ClearPreview() {
    // The picture goes before DrawPreview runs, which then paints plain black.
    PreviewPicture.reset();
    Grid->setToolTip(QString());
    Image1->setToolTip(QString());
    previewReload_.stop();
    DrawPreview();
}

std::string TForm1::PreviewPath() const {
    const QString hint = Image1->toolTip();
    return hint.left(hint.indexOf('\n') < 0 ? hint.size() : hint.indexOf('\n')).toStdString();
}

void TForm1::GridClick() {
    // During a walk the table's last row is the blank one still to be filled.
    if (ListBox1.Count() == 0 || Grid->Row() > ListBox1.Count()) return;
    ListBox1.ItemIndex = Grid->Row() - 1;
    ListBox1Click();
}

void TForm1::Button5Click() {
    if (ListBox1.ItemIndex > 0) {
        --ListBox1.ItemIndex;
        ListBox1Click();
    }
}

void TForm1::Button6Click() {
    if (ListBox1.ItemIndex < ListBox1.Count() - 1) {
        ++ListBox1.ItemIndex;
        ListBox1Click();
    }
}

// Starts the slide show; Button3Click stops it and swaps the two buttons back.
void TForm1::Button1Click() {
    Button3->setEnabled(true);
    Button1->setEnabled(false);
    Timer1.SetEnabled(true);
}

void TForm1::Button4Click() {
    const std::string text = Edit1->text().toStdString();
    const int interval = platform::StrToInt(text);
    // 0 would never tick; a negative value is no interval either.
    if (interval <= 0) throw platform::EConvertError(platform::Format(IntervalError.c_str(), text));
    // Reached only with a positive number, so a refused entry leaves the old interval running.
    Timer1.SetInterval(interval);
}

void TForm1::Timer1Timer() {
    if (ListBox1.Count() == 0) return;
    // Wraps round: with 3 results the index runs 0, 1, 2, 0.
    ListBox1.ItemIndex = ListBox1.ItemIndex >= ListBox1.Count() - 1 ? 0 : ListBox1.ItemIndex + 1;
    ListBox1Click();
}

void TForm1::Image1DblClick() {
    if (!ImageForm || ImageForm->isVisible()) return;
    // A picture that cannot be drawn raises here and opens nothing.
    ImageForm->LoadPicture(PreviewPath());
    // PreviewPath named the picture loaded above, so the window opens with it already in place.
    ImageForm->exec();
}

void TForm1::GridDblClick() {
    if (ListBox1.Count() == 0) return;
    // Column 0 holds the file's name and opens the picture; column 1 holds its folder and opens
    // that, taken from the selected row. A double click on the size column does nothing.
    const platform::TGridRect s = Grid->Selection();
    if (s.Left == 0) platform::ShellOpen(ListBox1.Items.at(size_t(ListBox1.ItemIndex)));
    else if (s.Left == 1) platform::ShellOpen(Grid->Cell(1, s.Top));
}

void TForm1::GridMouseDown(Qt::MouseButton button, int x, int y) {
    int col = 0, row = 0;
    // The row bound keeps out the blank row that a walk leaves at the end of the table, which has
    // no list entry.
    if (button != Qt::RightButton || !Grid->MouseToCell(x, y, col, row) || row > ListBox1.Count()) return;
    const std::string path = ListBox1.Items.at(size_t(row - 1));
    platform::SetClipboardText(path);
    SetCaption(CopiedCaption + path);
}

}  // namespace lumsift
