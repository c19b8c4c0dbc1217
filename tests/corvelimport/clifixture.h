// The fixture of the corvelimport end-to-end tests: runs the built program in a fresh folder
// and keeps what it printed; writes small input files and workbooks.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace clitest {
namespace fs = std::filesystem;
using json = nlohmann::json;

// Runs the built program through the shell and collects its exit status and output in a Result.
// For each test the fixture creates a folder, into which input files are written and each run
// sends its two output streams, and removes it afterwards. Arguments are pasted into a shell
// command, so a path has to go through Quote exactly once. A further run in the same test
// overwrites the captured files, but earlier Results keep their own text.
struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string Quote(const std::string& s) {
    std::string q = "'";
    // Nothing can be escaped inside single quotes, so a quote closes the text, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string ReadFile(const fs::path& p) {
    // A file that cannot be opened gives an empty string and no error.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class CliTest : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("corvelimport-test-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failed cleanup here instead of throwing.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // Runs the built program with `args` (shell words), in the folder `in` when it is given.
    Result Corvelimport(const std::string& args, const fs::path& in = {},
                        const std::string& program = CORVELIMPORT_EXE) {
        // The cd affects only the shell that system starts. CORVELINT_REGISTRY is removed so that
        // a setting in the tester's environment cannot change the result.
        std::string cmd = (in.empty() ? "" : "cd " + Quote(in.string()) + " && ") +
                          "env -u CORVELINT_REGISTRY " + Quote(program) + " " + args + " >" +
                          Quote((dir / "out").string()) + " 2>" + Quote((dir / "err").string());
        Result r;
        int raw = std::system(cmd.c_str());
        // system returns a wait status, from which the exit code has to be extracted; -1 matches
        // no status the tests expect.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = ReadFile(dir / "out");
        r.err = ReadFile(dir / "err");
        return r;
    }

    std::string Write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a program reads it.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }

    // Already quoted for the command line, unlike the paths from Write and ExampleRegistry.
    static std::string Example(const char* name) {
        return Quote(std::string(CORVEL_SOURCE_DIR) + "/examples/" + name);
    }
    static std::string ExampleRegistry() { return std::string(CORVEL_BINARY_DIR) + "/examples/registry.reg"; }

    // Returns the first match as a pointer into doc, valid only while doc lives and its items stay
    // unchanged.
    static const json* FindItem(const json& doc, const std::string& name) {
        for (const json& item : doc["items"])
            if (item["name"] == name) return &item;
        return nullptr;
    }

    fs::path dir;
};

// A workbook with the given rows, cell by cell from A.
inline std::string WriteWorkbook(const fs::path& path, const std::vector<std::vector<std::string>>& rows) {
    lxw_workbook* wb = workbook_new(path.c_str());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const std::string& v = rows[r][c];
            char* end = nullptr;
            double d = std::strtod(v.c_str(), &end);
            // A cell becomes a number only if strtod consumes all of it: "20" does, "E1" stays
            // text. Empty cells are not written but still count, so later cells keep their row and
            // column.
            if (!v.empty() && end && *end == '\0')
                worksheet_write_number(ws, r, c, d, nullptr);
            else if (!v.empty())
                worksheet_write_string(ws, r, c, v.c_str(), nullptr);
        }
    // Closing writes the file and frees the workbook; before this there is nothing to import.
    workbook_close(wb);
    return path.string();
}

}  // namespace clitest
