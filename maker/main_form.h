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
#include <QScrollArea>
#include <QPushButton>
#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>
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
#include "platform/program_manager.h"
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
    // Shows the box with a bad value: a red background and the problem as its hint; an
    // empty text shows it as usual again.
    void SetProblem(const std::string& problem);
    const std::string& Problem() const { return problem_; }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    std::string problem_;
    QString hint_;
};

// Lines of a text box, exactly as typed (no-break spaces and line separators inside a line
// stay): a final empty line is no line, and each line holds at most kMaxLineLength UTF-16
// units, cut at a character boundary. cut, when given, receives the number of lines cut.
constexpr int kMaxLineLength = 4096;
std::vector<std::string> MemoLines(const QPlainTextEdit& memo, int* cut = nullptr);
// The same without the length limit.
std::vector<std::string> MemoFullLines(const QPlainTextEdit& memo);
// A line cut to at most limit UTF-16 units, never inside a character.
QString CutLine(const QString& line, int limit = kMaxLineLength);
// Fills the text box; the undo history starts again.
void SetMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);
// Replaces the whole text as one edit that Ctrl+Z undoes.
void ReplaceMemoLines(QPlainTextEdit& memo, const std::vector<std::string>& lines);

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
    // The label's area: scrolls when the label is larger than the window can grow.
    QScrollArea* LabelArea;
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
    QAction *New1, *Open1, *Save1, *SaveAs1, *Install1, *Uninstall1, *SaveGIFAs1, *Exit1;
    QAction *Font1, *HingeColor1, *BackColor1, *RenderGIF1, *StopRendering1;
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
    // True while tbRenderClick runs; the controls that change the document are disabled.
    bool Rendering = false;
    // RenderedGIF holds a whole render (Save GIF as... is enabled).
    bool HasRenderedGIF = false;
    int NextLine = 0;
    std::string FlipFileName;
    std::string BitmapFileName;
    std::string BaseCaption = "Tabulon";
    // The file the status text names; a click on it opens the file.
    std::string StatusFile;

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
    // The desktop menu entry of tabulon: added, and removed.
    void Install1Click();
    void Uninstall1Click();

    // ---- flip file ----
    void New1Click();
    void tbOpenClick();
    void tbSaveClick();
    // False when the user cancelled the dialog (nothing saved).
    bool SaveAs1Click();
    void SaveData(const std::string& FileName);
    // Reads a flip file and applies it to the window only when the whole file has loaded: on
    // an error the window keeps its document and its name, and the error is raised again.
    TFlipLoadNotes LoadFlipFile(const std::string& FileName);
    // The window's settings as a flip file holds them, and back (boxes applied to the label).
    // cut, when given, receives the number of text lines cut to kMaxLineLength.
    TFlipSettings CollectSettings(int* cut = nullptr) const;
    void ApplySettings(const TFlipSettings& s, bool withText);
    // The document differs from the file last opened or saved (or from a new document).
    bool Modified() const;
    // Asks "Save changes to NAME?" when the document changed; false when the user cancelled
    // (or a save failed or was cancelled), true when the work may go.
    bool CanDiscardDocument();
    // The caption: the file name, an asterisk while modified, and BaseCaption.
    void UpdateCaption();

    // Applies every settings box to the label and the line timer, as leaving each would.
    void ApplySettingsBoxes();
    // Shows every box with a bad value as such.
    void MarkSettingsBoxes();
    // The box that shows a flip-file key.
    TEdit* BoxOfKey(const std::string& key) const;

    // Re-wraps Lines to what a text box of Width pixels in Font shows.
    void WrapToFit(std::vector<std::string>& Lines, int Width, const platform::TFont& Font);
    // Grows the window, as far as the screen allows, until it shows the whole label.
    void FitWindowToLabel();

    // ---- render ----
    void tbRenderClick();
    void ToolbarButton973Click();
    void SaveGIFAs1Click();
    int AddBitmap(TGIFImage& GIF, platform::TBitmap& Bitmap, bool Transparent);
    static int TransparentIndex(const TGIFSubImage& SubImage);
    // What keeps the settings from rendering (named by key and box), checked before a render.
    std::optional<TSettingProblem> CheckRender() const;
    // Sentences about frame delays viewers do not play as written, for the settings shown.
    std::vector<std::string> RenderWarnings() const;
    // The render up to the save: true when it ran to the end, false when cancelled.
    bool RenderAnimation();
    // Saves RenderedGIF beside FileName and renames it into place.
    void SaveRenderedGIF(const std::string& fileName);
    // Called after each rendered frame with the progress bar's position and maximum.
    std::function<void(int position, int maximum)> OnRenderProgress;
    // Enables or disables what changes the document or the label while a render runs.
    void SetRendering(bool on);
    // Names a GIF just written in the status bar (frames, bytes); a click opens it.
    void ShowWrittenGIF(const std::string& fileName);

    // ---- texts shown ----
    std::string StatusText() const;
    void SetStatusText(const std::string& text);
    std::string Caption() const { return windowTitle().toStdString(); }
    void SetCaption(const std::string& text) { setWindowTitle(QString::fromStdString(text)); }

    // The tool bar buttons' hint display, switched as a whole during a render.
    void SetToolbarHints(bool on);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateToolbar();
    void CreateSettings();
    void CreateTextPanel();
    void CreateStatusBar();
    // Sets the caption to the next text line and advances NextLine.
    void ShowNextLine();
    // The document's name and caption after opening or saving it (empty: a new document).
    void SetDocument(const std::string& fileName);
    // Says in the status bar how many lines were cut to the length limit.
    void ReportCutLines(int cut);
    // Carries out program manager commands; raises when one fails (the first may, with
    // firstMayFail).
    void SendToProgramManager(const std::vector<std::string>& commands, bool firstMayFail = false);
    QWidget* settingsArea_ = nullptr;
    bool closeAfterRender_ = false;
    // The flip file text of the document as last opened, saved or begun.
    std::string savedText_;
};

}  // namespace tabulon
