#pragma once
// The picture finder's main window.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "finder/core/folder_walk.h"
#include "finder/core/result_order.h"
#include "finder/core/search_options.h"
#include "finder/preview/preview_drawing.h"
#include "platform/controls.h"
#include "platform/core/file_sizes.h"
#include "platform/core/graphics.h"
#include "platform/core/picture.h"
#include "platform/listing.h"
#include "platform/timer.h"

namespace lumsift {

class TImageForm;
class TAboutBox;

class TForm1 : public QWidget {
public:
    explicit TForm1(bool russian = false, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as in the window definition.
    QToolButton* SpeedButton2;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QFrame* Bevel1;
    platform::TImage* Image1;
    QLabel* Label3;
    platform::TDriveComboBox* DriveComboBox1;
    QLabel* Label2;
    platform::TDirectoryListBox* Dir1;
    QCheckBox* CheckBox1;
    QLabel* Label4;
    QLineEdit* Edit2;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox6;  // PNG
    QCheckBox* CheckBox7;  // WEBP
    QPushButton* Button2;
    QPushButton* Button1;
    QPushButton* Button3;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QLabel* Label5;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QPushButton* Button10;
    platform::TStringGrid* Grid;
    platform::TFileListBox Fil1;
    platform::TListBox ListBox1;
    platform::TTimer Timer1;

    // The other windows (owned by the start-up, may be absent in tests).
    TImageForm* ImageForm = nullptr;
    TAboutBox* AboutBox = nullptr;

    // Search state.
    bool StopRequested = false;
    bool SearchGifs = false, SearchJpgs = false, SearchBmps = false, SearchIcos = false;
    bool SearchPngs = false, SearchWebps = false;
    bool SearchSubdirectories = false;
    std::time_t LastSecondSeen = 0;
    int SecondChanges = 0;
    bool RussianInterface = false;
    // Folders the last search could not read, in walk order, with the reason.
    using TSkippedFolder = lumsift::TSkippedFolder;
    std::vector<TSkippedFolder> SkippedFolders;
    // The window names the skipped folders in a message at the end of a search;
    // the command line prints them itself.
    bool ReportSkippedFolders = true;

    // Interface texts.
    std::string FoundCaption = "Lumisift. Files found: ";
    std::string FileCaption = "Lumisift. File: ";
    std::string FileCaptionJoin = " from ";
    std::string GridHint;
    std::string PreviewHint;
    // The caption after a right-click put a path on the clipboard (the path follows).
    std::string CopiedCaption = "Lumisift. Copied to the clipboard: ";
    // Set refuses an interval below 1 ms with this text (%s: the text typed).
    std::string IntervalError = "'%s' is not a valid interval: 1 ms or more";
    // After a search that skipped folders (%d: how many, %s: the first and why).
    std::string SkippedText = "Folders skipped because they could not be read: %d. The first: %s";
    // Homepage and Support without an address, when no help file is found.
    std::string NoHelpError = "No help is installed (README.md)";

    platform::TBitmap FallbackBitmap;
    std::unique_ptr<platform::TPicture> PreviewPicture;
    // Why the last preview showed the fallback picture ("" when it did not).
    std::string LastPreviewError;

    // Handlers.
    void FormCreate();
    void Button2Click();
    void Button3Click();
    void Dir1Change();
    // After each folder of the walk: progress shown, clicks and keys let in.
    void SearchDirectoryDone();
    void BuildMaskList();

    void ListBox1Click();
    void ShowPreview(const std::string& path);
    void GridClick();
    void Button5Click();
    void Button6Click();
    void Button1Click();
    void Button4Click();
    void Timer1Timer();
    void Image1DblClick();
    void GridDblClick();
    // A right-click copies the path of the row under (x, y) and says so in the caption.
    void GridMouseDown(Qt::MouseButton button, int x, int y);
    // A click on a column header orders by that column.
    void GridHeaderClick(int column);
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();

    void SortResults(TSortKey key);
    void Button7Click() { SortResults(TSortKey::Name); }
    void Button8Click() { SortResults(TSortKey::Directory); }
    void Button9Click() { SortResults(TSortKey::Type); }
    void Button10Click() { SortResults(TSortKey::Size); }

    bool Searching() const { return searching_; }
    // The check box of a picture type.
    QCheckBox* TypeBox(TPictureType type) const;
    // The search the controls describe, and the controls set to a search.
    TSearchOptions SearchOptions() const;
    void SetSearchOptions(const TSearchOptions& options);
    // Opens a folder in the folder list (a file: its folder), unless a walk
    // runs. Raises the listing's error for a folder that cannot be read.
    void OpenFolder(const std::string& path);
    void SetCaption(const std::string& caption);
    std::string Caption() const;
    // The start-up argument: a folder opens in the folder list; a file opens its
    // folder, which is then searched (without subfolders) and the file shown.
    // Raises the listing's error for a folder that cannot be read.
    void OpenArgument(const std::string& path);
    // The path of the picture in the preview ("" when none).
    std::string PreviewPath() const;
    // The preview black and without a picture or a path.
    void ClearPreview();

    // The folder of the running program, where the installed help is looked for.
    std::string ProgramFolder;

    // The current time in whole seconds; tests may replace it.
    std::function<std::time_t()> Clock = [] { return std::time(nullptr); };
    // The clock that paces the walk's look at clicks and keys; tests may replace it.
    std::function<std::chrono::steady_clock::time_point()> EventClock = [] { return std::chrono::steady_clock::now(); };

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The keys of the window (each also in its control's hint).
    void AddKeys();
    // Places the controls for the window's size: the preview and the table grow with it.
    void LayOut();
    // Column widths for the table's content; the folder column takes what is left.
    void FitColumns();
    // Space: a focused button is pressed; elsewhere the slide show starts or stops.
    void SpaceKey();
    // Draws PreviewPicture fitted into the preview; raises when it cannot be drawn.
    void DrawPreview();
    // Selects a path-list entry and shows it; false when no entry has that path.
    bool SelectPath(const std::string& path);
    // Writes the sizes read so far into the result table's size column.
    void CollectSizes();
    // Empties the path list and the table, in the view too.
    void ClearResults();
    // Adds one found file to the path list and the table.
    void AddResult(const std::string& directory, const std::string& name);
    // The window's state after a search, however it ended.
    void FinishSearch();
    // Lets clicks and keys (Stop) in at least every few hundredths of a second.
    void LetEventsIn();
    std::chrono::steady_clock::time_point eventsSeen_;
    bool searching_ = false;
    // The mask's name part and the types a search uses.
    std::string searchNameMask_;
    struct TPlace;
    std::vector<TPlace> places_;
    QTimer previewReload_;
    platform::TFileSizeFetcher sizes_;
};

}  // namespace lumsift
