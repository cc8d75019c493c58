#pragma once
// The project installed with `cmake --install` into a temporary prefix, once per test program,
// and the texts the installed programs print.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "common/run_program.h"
#include "project_version.h"

namespace test_util {

namespace fs = std::filesystem;

class InstalledTree {
public:
    // The prefix of the install; fails the test when the install did not work.
    static const fs::path& Prefix() {
        static InstalledTree tree;
        EXPECT_EQ(tree.error_, "");
        return tree.prefix_;
    }
    static fs::path File(const std::string& relative) { return Prefix() / relative; }

private:
    InstalledTree() {
        prefix_ = fs::temp_directory_path() / ("lumsift-tabulon-install-" + std::to_string(std::random_device{}()));
        const ProgramRun r = Run({"cmake", "--install", PROJECT_BUILD_DIR, "--prefix", prefix_.string()});
        if (r.Status != 0) error_ = "cmake --install failed: " + r.Err;
    }
    ~InstalledTree() {
        std::error_code ec;
        fs::remove_all(prefix_, ec);
    }
    fs::path prefix_;
    std::string error_;
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The options a usage text names ("--find", "-install", ...), without -h.
inline std::set<std::string> OptionsIn(const std::string& usage) {
    std::set<std::string> options;
    const std::regex option(R"((^|[\s\[|(])(--?[a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        if ((*it)[2] != "-h") options.insert((*it)[2]);
    return options;
}

}  // namespace test_util
