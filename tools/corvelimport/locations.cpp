// The default files of corvelimport: beside an installed program, else in the build tree.
#include "locations.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
// PREFIX/share/corvelint when this program is PREFIX/bin/corvelimport of an installed tree;
// nullptr when it is the program of its build tree. Which of the two is decided by where the
// program is, not by which files exist, so that an installed program never falls back to the
// source tree when a default file is missing: it then says that the file is missing.
const fs::path* InstalledData() {
    static const fs::path data = [] {
        std::error_code ec;
        fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return fs::path();
        if (fs::equivalent(self.parent_path(), fs::path(CORVEL_BINARY_DIR) / "bin", ec)) return fs::path();
        return self.parent_path().parent_path() / CORVELIMPORT_DATA_DIR;
    }();
    return data.empty() ? nullptr : &data;
}
}  // namespace

std::string ExampleFile(const std::string& name) {
    if (const fs::path* data = InstalledData()) return (*data / "examples" / name).string();
    return std::string(CORVEL_SOURCE_DIR) + "/examples/" + name;
}

std::string DefaultSettingsFile() {
    if (const fs::path* data = InstalledData()) return (*data / "settings.json").string();
    return std::string(CORVEL_SOURCE_DIR) + "/examples/settings.json";
}

std::string DefaultRegistryFile() {
    if (const fs::path* data = InstalledData()) return (*data / "registry.reg").string();
    return std::string(CORVEL_BINARY_DIR) + "/examples/registry.reg";
}

std::string ShownPath(const std::string& path) {
    std::error_code ec;
    fs::path relative = fs::relative(path, fs::current_path(ec), ec);
    if (ec || relative.empty() || *relative.begin() == "..") return path;
    return relative.string();
}
