#pragma once
// The picture finder's main window.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "finder/search_options.h"
#include "platform/controls.h"
#include "platform/core/file_sizes.h"
#include "platform/core/graphics.h"
#include "platform/core/picture.h"
#include "platform/listing.h"
#include "platform/timer.h"

namespace lumsift {

class TImageForm;
class TAboutBox;

// Keys of the result ordering.
enum class TSortKey { Name, Directory, Type, Size };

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

    // Interface texts.
    std::string FoundCaption = "Lumisift. Files found: ";
    std::string FileCaption = "Lumisift. File: ";
    std::string FileCaptionJoin = " from ";
    std::string GridHint;
    std::string PreviewHint;

    platform::TBitmap FallbackBitmap;
    std::unique_ptr<platform::TPicture> PreviewPicture;
    // Why the last preview showed the fallback picture ("" when it did not).
    std::string LastPreviewError;

    // Handlers.
    void FormCreate();
    void Button2Click();
    void Button3Click();
    void Dir1Change();
    void SearchDirectory(bool isTop);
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
    void GridMouseDown(Qt::MouseButton button);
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

    // The current time in whole seconds; tests may replace it.
    std::function<std::time_t()> Clock = [] { return std::time(nullptr); };

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Writes the sizes read so far into the result table's size column.
    void CollectSizes();
    // Empties the path list and the table, in the view too.
    void ClearResults();
    // Adds one found file to the path list and the table.
    void AddResult(const std::string& directory, const std::string& name);
    // True the first time a search enters this real folder.
    bool FirstVisit();
    bool searching_ = false;
    std::set<std::pair<uint64_t, uint64_t>> visited_;
    platform::TFileSizeFetcher sizes_;
};

// The preview's fit: the rectangle a w x h picture takes in a W x H preview.
platform::TRect FitRect(int w, int h, int W, int H);
// The one-letter ordering key of a file name's type.
std::string FileTypeKey(const std::string& fileName);

}  // namespace lumsift
