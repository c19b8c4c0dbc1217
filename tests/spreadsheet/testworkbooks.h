// Helpers of the spreadsheet tests: scratch files and workbooks written with libxlsxwriter.
#pragma once

#include <unistd.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <functional>
#include <string>

// A file path in a scratch folder of this process, removed with the folder at destruction.
class ScratchFolder {
  public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("corvel-spreadsheet-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    static inline int next_ = 0;
    std::filesystem::path path_;
};

// Writes a workbook with libxlsxwriter; `fill` adds the sheets and cells. False when the library
// could not write it.
inline bool WriteXlsx(const std::string& path, const std::function<void(lxw_workbook*)>& fill,
                      bool constantMemory = false) {
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    if (!workbook) return false;
    fill(workbook);
    return workbook_close(workbook) == LXW_NO_ERROR;
}

inline std::string Fixture(const std::string& name) {
    return std::string(CORVEL_TEST_DATA) + "/" + name;
}
