#pragma once
// A temporary folder tree, a main window searching it, and lumsift run as a program.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/run_program.h"
#include "finder/main_form.h"
#include "platform/application.h"
#include "platform/shell.h"

namespace test_util {

namespace fs = std::filesystem;

class TempTree {
public:
    TempTree() {
        // Test programs run in parallel: every tree gets a name of its own.
        root_ = fs::temp_directory_path() / ("lumsift-test-" + std::to_string(std::random_device{}()) + "-" +
                                             std::to_string(counter_++));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    ~TempTree() {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::permissions(root_, fs::perms::all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    // Creates a file (and its folders) holding `size` bytes.
    std::string File(const std::string& relative, size_t size = 1) {
        const fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << std::string(size, 'x');
        return p.generic_string();
    }
    std::string Dir(const std::string& relative) {
        fs::create_directories(root_ / relative);
        return (root_ / relative).generic_string();
    }
    std::string Path(const std::string& relative = "") const {
        return relative.empty() ? root_.generic_string() : (root_ / relative).generic_string();
    }

private:
    fs::path root_;
    static inline int counter_ = 0;
};

// Rows of the result table as "name|directory|size".
inline std::vector<std::string> Rows(lumsift::TForm1& f) {
    std::vector<std::string> rows;
    for (int r = 1; r <= f.ListBox1.Count(); ++r)
        rows.push_back(f.Grid->Cell(0, r) + "|" + f.Grid->Cell(1, r) + "|" + f.Grid->Cell(2, r));
    return rows;
}

inline std::unique_ptr<lumsift::TForm1> SearchIn(const std::string& dir) {
    auto f = std::make_unique<lumsift::TForm1>();
    f->Dir1->SetDirectory(dir);
    return f;
}

// Records message boxes instead of showing them, answering OK.
struct MessageBoxes {
    std::vector<std::string> shown;
    MessageBoxes() {
        platform::Application().OnMessageBox = [this](const std::string& text, const std::string&, platform::TMsgDlgType,
                                                      unsigned) {
            shown.push_back(text);
            return int(platform::mrOk);
        };
    }
    ~MessageBoxes() { platform::Application().OnMessageBox = nullptr; }
};

// Also records the desktop's openings instead of running them.
struct Desktop : MessageBoxes {
    std::vector<std::string> opened;
    Desktop() { platform::ShellHooks().Open = [this](const std::string& target) { opened.push_back(target); }; }
    ~Desktop() { platform::ShellHooks().Open = nullptr; }
};

// lumsift with the arguments, on the offscreen platform unless the options say otherwise.
inline ProgramRun Lumsift(const std::vector<std::string>& arguments, RunOptions options = {}) {
    std::vector<std::string> args = {LUMSIFT_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    options.Environment.emplace("QT_QPA_PLATFORM", "offscreen");
    return Run(args, options);
}

}  // namespace test_util
