// Reading a whole file, with the reason when it cannot be read.
#include "platform/win32/wholefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/win32/freshmemory.h"

namespace {
// A file that is not a plain one (a pipe, a device) has no size to go by: it is read as a stream.
bool ReadStream(const std::string& path, std::string* bytes, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        const int error = errno;
        if (why) *why = std::string("cannot be opened: ") + std::strerror(error);
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        if (why) *why = "cannot be read";
        return false;
    }
    *bytes = std::move(content).str();
    return true;
}
}  // namespace

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("cannot be read: it is a folder");
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return fail(std::string("cannot be opened: ") + std::strerror(error));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadStream(path, bytes, why);
    }
    // A plain file is read straight into room of its size, made ready beside this thread: no
    // copy as the text grows, and no page fault as it is read.
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    PrepareRoom(text);
    text.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    char more[4096];
    for (;;) {
        // Past the size the file had, it is read on to its end (it may have grown meanwhile).
        const bool full = got == text.size();
        const ssize_t n =
            full ? ::read(fd, more, sizeof more) : ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return fail("cannot be read");
        }
        if (n == 0) break;
        if (full) text.append(more, static_cast<std::size_t>(n));
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);  // a file that shrank meanwhile: what it holds now
    *bytes = std::move(text);
    return true;
}
