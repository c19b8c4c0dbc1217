// The parts of a zip package, each read whole within the size limits.
#include "platform/spreadsheet/zippackage.h"

#include <libdeflate.h>
#include <zip.h>

#include <algorithm>

#include "platform/win32/freshmemory.h"

namespace {

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct DecompressorFreer {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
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

bool ZipPackage::InflateWhole(std::int64_t index, std::string& bytes) {
    constexpr zip_uint64_t kNeeded =
        ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    zip_stat_t stat;
    if (zip_stat_index(archive_.get(), index, 0, &stat) != 0 || (stat.valid & kNeeded) != kNeeded ||
        stat.comp_method != ZIP_CM_DEFLATE || stat.encryption_method != ZIP_EM_NONE)
        return false;
    // Within the limits by what the archive claims; the inflation itself cannot write past it.
    if (stat.size > limits_.maxPartBytes || totalRead_ + stat.size > limits_.maxTotalBytes ||
        stat.comp_size > limits_.maxPartBytes)
        return false;
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive_.get(), index, ZIP_FL_COMPRESSED));
    if (!file) return false;
    std::string raw(static_cast<std::size_t>(stat.comp_size), '\0');
    if (zip_fread(file.get(), raw.data(), raw.size()) != static_cast<zip_int64_t>(raw.size())) return false;
    std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    // The text's pages are made ready beside this thread first: the inflation then writes
    // without a fault.
    bytes.reserve(static_cast<std::size_t>(stat.size));
    PrepareRoom(bytes);
    bytes.resize(static_cast<std::size_t>(stat.size));
    std::size_t written = 0;
    if (libdeflate_deflate_decompress(decompressor.get(), raw.data(), raw.size(), bytes.data(), bytes.size(),
                                      &written) != LIBDEFLATE_SUCCESS ||
        written != bytes.size() || libdeflate_crc32(0, bytes.data(), bytes.size()) != stat.crc) {
        bytes.clear();
        return false;
    }
    totalRead_ += stat.size;
    return true;
}

bool ZipPackage::ReadPart(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (!archive_) return Fail("no package is open");
    zip_int64_t index = zip_name_locate(archive_.get(), name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return Fail("the part \"" + name + "\" is missing");
    if (InflateWhole(index, bytes)) return true;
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
