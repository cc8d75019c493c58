#pragma once
// tabulon's main window: the flip label, its settings, the text, live line
// cycling, flip files and the render to an animated GIF.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flip/flip_label.h"
#include "gif/gif_image.h"
#include "maker/dialogs.h"
#include "maker/flip_file.h"
#include "maker/link_label.h"
#include "maker/ruler.h"
#include "maker/status_bar.h"
#include "maker/toolbar97.h"
#include "platform/timer.h"

namespace tabulon {

// A one-line edit box with change and leave events.
class TEdit : public QLineEdit {
public:
    explicit TEdit(QWidget* parent = nullptr);
    std::string Text() const { return text().toStdString(); }
    void SetText(const std::string& text) { setText(QString::fromStdString(text)); }
    std::function<void()> OnChange;
    std::function<void()> OnExit;

protected:
    void focusOutEvent(QFocusEvent* e) override;
};

// Lines of a text box: a final empty line is no line, and each line holds at
// most kMaxLineLength characters.
constexpr int kMaxLineLength = 4096;
std::vector<std::string> MemoLines(const QPlainTextEdit& memo);
void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- controls ----
    QToolBar* tbTabulon;
    TToolbarButton97 *tbOpen, *tbSave, *tbAnimate, *tbRender, *ToolbarButton973;
    TToolbarButton97 *tbLeft, *tbCenter, *tbRight;
    TToolbarButton97 *tbFont, *ToolbarButton974, *tbHingeColor, *tbBackColor;
    TToolbarButton97 *ToolbarButton971, *ToolbarButton972;
    QWidget* Panel5;
    TFlipLabel* FlipLabel2;
    QWidget* Panel1;
    QWidget* Panel3;
    QWidget* Panel4;
    QLabel* Panel4Caption;
    QPushButton* Button1;
    QPlainTextEdit* Memo1;
    QToolBar* Toolbar972;
    QMenu *File1, *Appearance1, *Help1;
    TToolbarButton97 *ToolbarButton975, *ToolbarButton976;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label6, *Label7;
    TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit6, *Edit7;
    TRuler *Ruler1, *Ruler2;
    QLabel *Label8, *Label9;
    TLegacy *Legacy1, *Legacy2;
    QGroupBox* GroupBox1;
    QCheckBox *CheckBoxMerge, *CheckBoxCrop, *CheckBoxPalette, *CheckBoxSmallest;
    QCheckBox *cbStretch, *cbContinuous;
    TAdvStatusBar* AdvStatusBar1;
    QProgressBar* ProgressBar;
    platform::TTimer Timer2;

    TOpenDialog OpenDialog1, OpenDialog2, OpenPictureDialog1;
    TSaveDialog SaveDialog1, SaveDialog2;
    TColorDialog ColorDialog1;
    TFontDialog FontDialog1;

    // ---- window state ----
    std::unique_ptr<TGIFImage> RenderedGIF;
    bool KeepRendering = false;
    // True while tbRenderClick runs; a second click then does nothing.
    bool Rendering = false;
    int NextLine = 0;
    std::string FlipFileName;
    std::string BitmapFileName;
    std::string BaseCaption = "Tabulon";

    // ---- handlers ----
    void FormCreate(const std::vector<std::string>& arguments);
    void FormDestroy();
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();
    void Edit4Exit();
    void Edit6Change();
    void Edit7Change();
    void Ruler1Tick(std::string& TickValue, double Value);
    void Ruler2Tick(std::string& TickValue, double Value) { Ruler1Tick(TickValue, Value); }
    void Ruler1Scroll(double& RulerStart);
    void Ruler2Scroll(double& RulerStart);
    void cbStretchClick();
    void cbContinuousClick();
    void Button1Click();
    void ToolbarButton975Click();
    void ToolbarButton976Click();
    void Memo1Change();
    void tbAnimateClick();
    void tbLeftClick();
    void tbCenterClick();
    void tbRightClick();
    void tbFontClick();
    void ToolbarButton974Click();
    void tbHingeColorClick();
    void tbBackColorClick();
    void ToolbarButton971Click();
    void ToolbarButton972Click();
    void Timer2Timer();
    void FlipLabel2Done();
    void Exit1Click();
    void Contents1Click();
    void Index1Click() { Contents1Click(); }
    // The help topic of the focused control (F1), 0 when it has none.
    int FocusedHelpContext() const;

    // ---- flip file ----
    void tbOpenClick();
    void tbSaveClick();
    void SaveAs1Click();
    void SaveData(const std::string& FileName);
    // Reads a flip file into the window step by step; an error stops it with
    // the earlier steps applied, and is raised again.
    void LoadFlipFile(const std::string& FileName);
    // The window's settings as a flip file holds them, and back.
    TFlipSettings CollectSettings() const;
    void ApplySettings(const TFlipSettings& s, bool withText);

    // Applies every settings box to the label and the line timer, as leaving each would.
    void ApplySettingsBoxes();

    // Re-wraps Lines to what a text box of Width pixels in Font shows.
    void WrapToFit(std::vector<std::string>& Lines, int Width, const platform::TFont& Font);

    // ---- render ----
    void tbRenderClick();
    void ToolbarButton973Click();
    int AddBitmap(TGIFImage& GIF, platform::TBitmap& Bitmap, bool Transparent);
    static int TransparentIndex(const TGIFSubImage& SubImage);
    // The render up to the save: true when it ran to the end, false when cancelled.
    bool RenderAnimation();
    // Saves RenderedGIF beside FileName and renames it into place.
    void SaveRenderedGIF(const std::string& fileName);
    // Called after each rendered frame with the progress bar's position and maximum.
    std::function<void(int position, int maximum)> OnRenderProgress;
    // Called when a delay did not fit the GIF's 16 bits (frame index, wanted value).
    std::function<void(int frame, int delay)> OnDelayClamped;

    // ---- texts shown ----
    std::string StatusText() const;
    void SetStatusText(const std::string& text);
    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

    // The tool bar buttons' hint display, switched as a whole during a render.
    void SetToolbarHints(bool on);

private:
    void CreateControls();
    void CreateMenus();
    void CreateToolbar();
    void CreateSettings();
    void CreateTextPanel();
    void CreateStatusBar();
    // Sets the caption to the next text line and advances NextLine.
    void ShowNextLine();
    bool changingMemo_ = false;
};

}  // namespace tabulon
