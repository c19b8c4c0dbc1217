// OutputFile: a temporary file beside the target, renamed over it once complete.
#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "interrupt.h"

namespace fs = std::filesystem;

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Discard() {
    if (m_temporary.empty()) return;
    if (m_stream.is_open()) m_stream.close();
    ::unlink(m_temporary.c_str());
    ForgetTemporaryFile(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

bool OutputFile::Open(const std::string& target, std::string* error) {
    fs::path path(target);
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        *error = target + ": is a folder, not a file";
        return false;
    }
    // A device, a pipe or a socket (/dev/null, /dev/stdout, a FIFO) is written to as it is:
    // renaming over it would replace the device node itself with a file, and there is no earlier
    // content to keep.
    fs::file_status status = fs::status(path, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        m_target = target;
        m_stream.open(target, std::ios::binary);
        if (!m_stream) {
            *error = "cannot write " + target + ": " + std::strerror(errno);
            return false;
        }
        m_direct = true;
        return true;
    }
    // Renaming over a link would replace the link; the user meant the file it names.
    if (fs::is_symlink(path, ec)) {
        fs::path real = fs::weakly_canonical(path, ec);
        if (ec) {
            *error = "cannot write " + target + ": " + ec.message();
            return false;
        }
        path = real;
    }
    fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".corvelimport-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        *error = "cannot write " + target + ": " + std::strerror(errno);
        return false;
    }
    // The new file gets the target's permissions, or those of any new file (mkstemp makes 0600).
    struct stat existing {};
    mode_t mode;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    ::close(fd);
    m_target = target;
    m_real = path.string();
    m_temporary = name.data();
    m_slot = RememberTemporaryFile(m_temporary);
    m_stream.open(m_temporary, std::ios::binary | std::ios::trunc);
    if (!m_stream) {
        *error = "cannot write " + target;
        Discard();
        return false;
    }
    return true;
}

bool OutputFile::Commit(std::string* error) {
    m_stream.flush();
    bool written = static_cast<bool>(m_stream);
    m_stream.close();
    if (m_direct) {
        if (!written || m_stream.fail()) *error = "cannot write " + m_target;
        return written && !m_stream.fail();
    }
    if (!written || m_stream.fail()) {
        *error = "cannot write " + m_target;
        Discard();
        return false;
    }
    // On the disk before it replaces the target: a crash right after the rename must not leave
    // an empty file where the earlier one was.
    int fd = ::open(m_temporary.c_str(), O_RDONLY);
    bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) {
        *error = "cannot write " + m_target + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    if (::rename(m_temporary.c_str(), m_real.c_str()) != 0) {
        *error = "cannot write " + m_target + ": " + std::strerror(errno);
        Discard();
        return false;
    }
    ForgetTemporaryFile(m_slot);
    m_slot = -1;
    m_temporary.clear();
    return true;
}
