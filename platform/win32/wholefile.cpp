// Reading a whole file, with the reason when it cannot be read.
#include "platform/win32/wholefile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::error_code ec;
    // With ec a missing path throws nothing and counts as no folder, so the open below finds the
    // reason. Folders are caught first because a stream may open one without an error.
    if (std::filesystem::is_directory(path, ec)) return fail("cannot be read: it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        return fail(std::string("cannot be opened: ") + std::strerror(error));
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return fail("cannot be read");
    *bytes = std::move(content).str();
    return true;
}
