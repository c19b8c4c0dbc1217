// The parts of a zip package, each read whole within the size limits.
#include "platform/spreadsheet/zippackage.h"

#include <zip.h>

#include <algorithm>

namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

}  // namespace

void ZipPackage::Closer::operator()(zip* archive) const {
    zip_discard(archive);
}

ZipPackage::ZipPackage(ZipLimits limits) : limits_(limits) {}

bool ZipPackage::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

bool ZipPackage::Open(const std::string& path) {
    archive_.reset();
    totalRead_ = 0;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        if (code == ZIP_ER_NOENT || code == ZIP_ER_OPEN)
            return Fail("cannot open \"" + path + "\": " + ZipErrorText(code));
        return Fail("\"" + path + "\" is not a workbook file (" + ZipErrorText(code) + ")");
    }
    archive_.reset(archive);
    return true;
}

bool ZipPackage::HasPart(const std::string& name) const {
    return archive_ && zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE) >= 0;
}

bool ZipPackage::ReadPart(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!archive_) return Fail("no package is open");
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return Fail("the part \"" + name + "\" is missing");
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), index, 0));
    if (!file) return Fail("cannot read the part \"" + name + "\": " + zip_strerror(archive_.get()));

    // The claimed size is checked against the real bytes as they come; it is never trusted to
    // bound memory, which the limits do.
    zip_stat_t stat;
    bool sized = zip_stat_index(archive_.get(), index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE);
    if (sized) bytes.reserve(std::min<std::uint64_t>(stat.size, limits_.maxPartBytes));
    auto damaged = [&] {
        return Fail("the part \"" + name + "\" is damaged: its size does not match its header");
    };
    char chunk[64 * 1024];
    for (;;) {
        zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
        if (got < 0) return Fail("cannot read the part \"" + name + "\": " + zip_file_strerror(file.get()));
        if (got == 0) break;
        auto count = static_cast<std::uint64_t>(got);
        if (sized && bytes.size() + count > stat.size) return damaged();
        if (bytes.size() + count > limits_.maxPartBytes)
            return Fail("the part \"" + name + "\" is larger than " + std::to_string(limits_.maxPartBytes) +
                        " bytes uncompressed");
        if (totalRead_ + count > limits_.maxTotalBytes)
            return Fail("the workbook is larger than " + std::to_string(limits_.maxTotalBytes) +
                        " bytes uncompressed");
        totalRead_ += count;
        bytes.append(chunk, static_cast<std::size_t>(count));
    }
    if (sized && bytes.size() != stat.size) return damaged();
    return true;
}
