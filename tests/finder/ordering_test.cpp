// Ordering the results by name, directory, type and size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "finder/main_form.h"
#include "finder_fixture.h"
#include "platform/core/canvas.h"
#include "platform/core/exceptions.h"
#include "platform/gui/qt_image.h"

using namespace test_util;
using lumsift::TForm1;
using lumsift::TSortKey;

namespace {

// Puts result rows into a form, sorts them and compares the grid with the expected order, reading
// the path list along with it so that a sort moving only one of the two fails. Most tests fill the
// form by hand through Fill and read it back through GridRows; the later ones search a temporary
// folder or run the program itself. Grid row r belongs to path list entry r - 1, as row 0 is the
// heading. Stability matters throughout, since sorting by one key and then another must keep the
// first order inside equal groups.
struct Row {
    std::string name, dir, size;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this operator through the type's namespace and prints rows with it when a
// comparison fails; without it a failure shows raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) { return os << r.name << "|" << r.dir << "|" << r.size; }

// Puts rows into the grid and the path list as a search leaves them.
void Fill(TForm1& f, const std::vector<Row>& rows) {
    // One row more than the data, for the heading in row 0; entry i therefore goes to row i + 1.
    f.Grid->SetRowCount(int(rows.size()) + 1);
    f.ListBox1.Clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        f.Grid->SetCell(0, int(i) + 1, rows[i].name);
        f.Grid->SetCell(1, int(i) + 1, rows[i].dir);
        f.Grid->SetCell(2, int(i) + 1, rows[i].size);
        // Directory and name are joined without a separator, so the directories in the test data
        // must end in a slash.
        f.ListBox1.Items.push_back(rows[i].dir + rows[i].name);
    }
    f.ListBox1.ItemIndex = 0;
    f.ListBox1Click();
}

// The grid's rows, after checking that each path list entry matches its row.
std::vector<Row> GridRows(TForm1& f) {
    // EXPECT is used because the fatal ASSERT macros do not compile in a function that returns a
    // value. Should the path list be shorter than the grid, at() throws instead of reading past
    // its end.
    std::vector<Row> rows;
    EXPECT_EQ(f.Grid->RowCount(), f.ListBox1.Count() + 1);
    for (int r = 1; r < f.Grid->RowCount(); ++r) {
        rows.push_back({f.Grid->Cell(0, r), f.Grid->Cell(1, r), f.Grid->Cell(2, r)});
        EXPECT_EQ(f.ListBox1.Items.at(size_t(r - 1)), rows.back().dir + rows.back().name) << "row " << r;
    }
    return rows;
}

struct OrderCase {
    const char* label;
    TSortKey key;
    std::vector<Row> before, after;
};

const std::string kX = "/x/";

// Each case has rows that tie or nearly tie under its key, and the size column tells equal names
// apart. A blank (0x20) sorts before a slash (0x2F), so "/x/A B/" precedes "/x/A/". 5000000000 cut
// to 32 bits would be 705032704 and land before 2147483647, so the size case fails if the values
// are narrowed.
const OrderCase kOrderCases[] = {
    {"name is case-sensitive, bytes above 127 last, a prefix first",
     TSortKey::Name,
     {{"b.gif", kX, "1"}, {"\xc3\xa9.gif", kX, "2"}, {"a.gif.bmp", kX, "3"}, {"B.gif", kX, "4"}, {"a.gif", kX, "5"}, {"Z.jpg", kX, "6"}},
     {{"B.gif", kX, "4"}, {"Z.jpg", kX, "6"}, {"a.gif", kX, "5"}, {"a.gif.bmp", kX, "3"}, {"b.gif", kX, "1"}, {"\xc3\xa9.gif", kX, "2"}}},
    {"directory text, blank before slash, files of one folder keep their order",
     TSortKey::Directory,
     {{"2.gif", "/x/A/", "1"}, {"1.gif", "/x/A B/", "2"}, {"1.gif", "/x/A/", "3"}, {"0.gif", "/x/A B/", "4"}, {"9.gif", "/x/a/", "5"}, {"8.gif", "/x/B/", "6"}},
     {{"1.gif", "/x/A B/", "2"}, {"0.gif", "/x/A B/", "4"}, {"2.gif", "/x/A/", "1"}, {"1.gif", "/x/A/", "3"}, {"8.gif", "/x/B/", "6"}, {"9.gif", "/x/a/", "5"}}},
    {"type: no key, BMP, GIF, ICO, JPG",
     TSortKey::Type,
     {{"z.jpg", kX, "1"}, {"y.ico", kX, "2"}, {"x.gif", kX, "3"}, {"w.bmp", kX, "4"}, {"a.gif.bmp", kX, "5"}, {"v.jpeg", kX, "6"}, {"u.JPG", kX, "7"}, {"t.Bmp", kX, "8"}},
     {{"v.jpeg", kX, "6"}, {"w.bmp", kX, "4"}, {"t.Bmp", kX, "8"}, {"x.gif", kX, "3"}, {"a.gif.bmp", kX, "5"}, {"y.ico", kX, "2"}, {"z.jpg", kX, "1"}, {"u.JPG", kX, "7"}}},
    {"size is numeric, also beyond 32 bits",
     TSortKey::Size,
     {{"a.gif", kX, "10000"}, {"b.gif", kX, "5000000000"}, {"c.gif", kX, "900"}, {"d.gif", kX, "2147483647"}, {"e.gif", kX, "3000000000"}, {"f.gif", kX, "900"}, {"g.gif", kX, "0"}},
     {{"g.gif", kX, "0"}, {"c.gif", kX, "900"}, {"f.gif", kX, "900"}, {"a.gif", kX, "10000"}, {"d.gif", kX, "2147483647"}, {"e.gif", kX, "3000000000"}, {"b.gif", kX, "5000000000"}}},
};

}  // namespace

TEST(Ordering, EachKeyOrdersGridAndPathListTogetherAndStably) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(c.label);
        TForm1 f;
        Fill(f, c.before);
        f.SortResults(c.key);
        EXPECT_EQ(GridRows(f), c.after);
        f.SortResults(c.key);  // a second time changes nothing
        EXPECT_EQ(GridRows(f), c.after);
    }
}

// Sixty rows share seven type keys, because a short list can come out stable by luck even from an
// unstable sort. The step of 3 through 8 extensions visits all of them in eight rows, so equal
// keys lie scattered.
TEST(Ordering, ManyRowsWithFewKeysKeepTheirOrder) {
    const char* extensions[] = {".jpg", ".gif", ".bmp", ".ico", ".JPG", ".png", ".WebP", ".tif"};
    std::vector<Row> rows, expected;
    for (int i = 0; i < 60; ++i)
        rows.push_back({"n" + std::to_string(100 + i) + extensions[(i * 3) % 8], kX, std::to_string(i % 4)});
    // The keys stand in ascending order, and picking the rows key by key keeps their original
    // order within a key, which is what a stable sort gives. A row whose key is missing here would
    // be left out and the comparison would fail.
    for (const char* key : {"", "b", "g", "i", "j", "p", "w"})
        for (const Row& r : rows)
            if (lumsift::FileTypeKey(r.name) == key) expected.push_back(r);
    TForm1 f;
    Fill(f, rows);
    f.SortResults(TSortKey::Type);
    EXPECT_EQ(GridRows(f), expected);
    // Size next: each size group keeps the type order just made.
    std::vector<Row> bySize;
    for (const char* size : {"0", "1", "2", "3"})
        for (const Row& r : expected)
            if (r.size == size) bySize.push_back(r);
    f.SortResults(TSortKey::Size);
    EXPECT_EQ(GridRows(f), bySize);
}

// Position in the name does not settle the key: "a.gif.bmp" gives g from its first extension,
// "x.bmp.jpg" gives j from its last. Case is ignored, the dot is required, and ".jpeg" has no key.
TEST(Ordering, TypeKeys) {
    const std::pair<const char*, const char*> cases[] = {{"a.jpg", "j"}, {"A.GIF", "g"},   {"b.bMp", "b"},     {"c.ico", "i"},
                                                         {"d.jpeg", ""}, {"a.gif.bmp", "g"}, {"x.bmp.jpg", "j"}, {"gif", ""},
                                                         {"noext", ""}, {"x.ICO.ico", "i"}, {"e.Png", "p"},
                                                         {"f.WEBP", "w"}, {"x.webp.png", "p"}, {"png", ""}};
    for (auto [name, key] : cases) EXPECT_EQ(lumsift::FileTypeKey(name), key) << name;
}

TEST(Ordering, ASizeThatIsNoIntegerFailsBeforeAnythingMoves) {
    TForm1 f;
    // The bad size sits between two good ones that are out of order, so a sort that moved rows
    // while still converting could leave a changed table behind.
    const std::vector<Row> rows = {{"b.gif", kX, "20"}, {"a.gif", kX, "12x"}, {"c.gif", kX, "1"}};
    Fill(f, rows);
    try {
        f.SortResults(TSortKey::Size);
        ADD_FAILURE() << "no error";
    } catch (const platform::EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid integer value");
    }
    EXPECT_EQ(GridRows(f), rows);
}

TEST(Ordering, TheCurrentPictureStaysCurrentAtItsNewRow) {
    TempTree t;
    // Walk order ignores case, name order does not: c.bmp goes from row 3 to row 7.
    const char* names[] = {"a", "b", "c", "D", "E", "F", "G", "h"};
    for (int i = 0; i < 8; ++i) {
        const std::string path = t.File(std::string(names[i]) + ".bmp", 0);
        platform::TBitmap b(2, 2, platform::TPixelFormat::pf24bit);
        // Every file gets its own grey. The largest factor, 8, gives 0xF8 per channel, so no
        // channel carries into the next; c.bmp, at i = 2, gets 0x5D.
        b.Canvas().Brush.Color = platform::TColor(0x1F1F1F * (i + 1));
        b.Canvas().FillRect(platform::Rect(0, 0, 2, 2));
        b.SaveToFile(path);
    }
    auto f = SearchIn(t.Path());
    f->Button2Click();
    f->ListBox1.ItemIndex = 2;
    f->ListBox1Click();
    ASSERT_EQ(f->Grid->Cell(0, 3), "c.bmp");
    // Kept to show after the sort that the preview still holds the same picture.
    const QImage shown = ToQImage(f->Image1->Bitmap());
    EXPECT_EQ(shown.pixel(5, 5), QColor(0x5D, 0x5D, 0x5D).rgb());

    f->Button7Click();
    std::vector<std::string> order;
    for (int r = 1; r <= 8; ++r) order.push_back(f->Grid->Cell(0, r));
    // Capitals come before small letters in byte order, which puts c.bmp at row 7, entry 6, with a
    // neighbour on either side; hence both buttons stay enabled.
    EXPECT_EQ(order, (std::vector<std::string>{"D.bmp", "E.bmp", "F.bmp", "G.bmp", "a.bmp", "b.bmp", "c.bmp", "h.bmp"}));
    EXPECT_EQ(f->Grid->Row(), 7);
    EXPECT_EQ(f->ListBox1.ItemIndex, 6);
    EXPECT_EQ(f->ListBox1.Items[6], t.Path() + "/c.bmp");
    EXPECT_EQ(f->Caption(), "Lumisift. File: 7 from 8");
    EXPECT_TRUE(f->Button5->isEnabled());
    EXPECT_TRUE(f->Button6->isEnabled());
    EXPECT_EQ(f->Image1->toolTip().section('\n', 0, 0).toStdString(), t.Path() + "/c.bmp");
    EXPECT_EQ(ToQImage(f->Image1->Bitmap()), shown);
    // Called for its checks alone, that path list and grid still agree.
    GridRows(*f);
}

TEST(Ordering, CommandLineAppliesTheKeysInTurn) {
    TempTree t;
    t.File("b.gif", 5);
    t.File("A.bmp", 4);
    t.File("a.gif", 3);
    t.File("C.jpg", 2);
    t.File("sub/B.bmp", 10000);
    t.File("sub/d.ico", 900);
    const std::string r = t.Path() + "/", s = t.Path() + "/sub/";
    // The keys apply from left to right, so name followed by type leaves names in order inside
    // each type. Without a key the walk order shows: case ignored, and a folder's own files before
    // those of its subfolder.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--sort", "name", "--sort", "type"},
         "A.bmp\t" + r + "\t4\nB.bmp\t" + s + "\t10000\na.gif\t" + r + "\t3\nb.gif\t" + r + "\t5\nd.ico\t" + s + "\t900\nC.jpg\t" + r + "\t2\n"},
        {{"--sort", "size"},
         "C.jpg\t" + r + "\t2\na.gif\t" + r + "\t3\nA.bmp\t" + r + "\t4\nb.gif\t" + r + "\t5\nd.ico\t" + s + "\t900\nB.bmp\t" + s + "\t10000\n"},
        {{},
         "A.bmp\t" + r + "\t4\na.gif\t" + r + "\t3\nb.gif\t" + r + "\t5\nC.jpg\t" + r + "\t2\nB.bmp\t" + s + "\t10000\nd.ico\t" + s + "\t900\n"},
    };
    for (const auto& [sorts, expected] : cases) {
        SCOPED_TRACE(sorts.size());
        std::vector<std::string> args = {"--find", t.Path()};
        args.insert(args.end(), sorts.begin(), sorts.end());
        const ProgramRun r = Lumsift(args);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, expected);
    }
}
