// The parts of a zip package, each read whole within the size limits: the archive's directory
// read and checked at the open, the parts stored or deflated (inflated by libdeflate).
#include "platform/spreadsheet/zippackage.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/win32/freshmemory.h"

namespace {

// The archive's record signatures and fixed sizes (the zip file format).
constexpr std::uint32_t kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEndRecord = 0x06054b50,
                        kEnd64Record = 0x06064b50, kEnd64Locator = 0x07064b50;
// A comment's length is a 16-bit field in the end record, so 0xFFFF bounds how far before the end
// of the file that record can start.
constexpr std::size_t kLocalHeaderBytes = 30, kCentralHeaderBytes = 46, kEndRecordBytes = 22,
                      kEnd64RecordBytes = 56, kEnd64LocatorBytes = 20, kLongestComment = 0xFFFF;
// Stored and deflated are values of a header's method field, encrypted is a bit of its flags, and
// the last is the id of an extra field.
constexpr std::uint16_t kStored = 0, kDeflated = 8, kEncrypted = 1, kZip64Extra = 0x0001;

// The reasons as the archive readers of this platform have always worded them.
constexpr const char* kNotAZip = "Not a zip archive";
constexpr const char* kInconsistent = "Zip archive inconsistent";

// Reads a little-endian number at any alignment; the bytes 50 4B give 0x4B50. Going through
// unsigned char keeps a byte of 0x80 or more from being sign-extended into the upper bits.
std::uint16_t U16(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}
// Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
std::uint32_t U32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}
std::uint64_t U64(const char* p) {
    return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// Folds only the ASCII letters, whatever the locale; bytes above 127 must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Lets a unique_ptr own the decompressor, so that each early return after a failed inflation frees
// it.
struct DecompressorFreer {
    void operator()(libdeflate_decompressor* decompressor) const {
        libdeflate_free_decompressor(decompressor);
    }
};

}  // namespace

ZipPackage::ZipPackage(ZipLimits limits) : limits_(limits) {}

ZipPackage::~ZipPackage() {
    Close();
}

// May be called again on a closed package, since the descriptor is set to -1. It leaves `error_`
// alone, which lets Open close the file after ReadDirectory has recorded why it refused it.
void ZipPackage::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    fileSize_ = 0;
    entries_.clear();
}

bool ZipPackage::Fail(std::string message) {
    error_ = std::move(message);
    return false;
}

// Fills exactly `count` bytes or answers false, when `into` may be partly written. It sets no
// error, so each caller words its own.
bool ZipPackage::ReadAt(std::uint64_t offset, std::size_t count, char* into) const {
    // The count is compared with what is left after the offset, not added to it, because a sum of
    // two numbers from the file could wrap around and pass.
    if (offset > fileSize_ || count > fileSize_ - offset) return false;
    while (count > 0) {
        // pread may deliver fewer bytes than asked, hence the loop. A signal only repeats the
        // call, while 0 means that the file now ends before the size taken at the open.
        const ssize_t got = ::pread(fd_, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        into += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool ZipPackage::Open(const std::string& path) {
    Close();
    totalRead_ = 0;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        // Saved at once, because building the message may itself change errno.
        const int error = errno;
        return Fail("cannot open \"" + path + "\": " +
                    (error == ENOENT ? std::string("No such file")
                                     : std::string("Can't open file: ") + std::strerror(error)));
    }
    struct stat st;
    // A directory can be opened for reading too, and only a regular file has a size that the
    // offsets can be checked against.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return Fail("\"" + path + "\" is not a workbook file (" + kNotAZip + ")");
    }
    // Must be set before ReadDirectory runs, since ReadAt refuses whatever lies past it.
    fileSize_ = static_cast<std::uint64_t>(st.st_size);
    if (!ReadDirectory(path)) {
        // A refusal may come with some entries already listed; closing drops them along with the
        // descriptor.
        Close();
        return false;
    }
    return true;
}

bool ZipPackage::ReadDirectory(const std::string& path) {
    auto refuse = [&](const char* why) {
        return Fail("\"" + path + "\" is not a workbook file (" + why + ")");
    };
    // The end record is within the last 22 bytes and the longest comment; the last one that
    // fits the file is the archive's.
    if (fileSize_ < kEndRecordBytes) return refuse(kNotAZip);
    // At most 22 + 65535 = 65557 bytes, or the whole of a smaller file.
    const std::size_t tailBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize_, kEndRecordBytes + kLongestComment));
    const std::uint64_t tailStart = fileSize_ - tailBytes;
    std::string tail(tailBytes, '\0');
    if (!ReadAt(tailStart, tailBytes, tail.data())) return refuse(kNotAZip);
    std::size_t end = std::string::npos;
    // Runs backwards from the last place where a whole record fits down to 0. The decrement is
    // part of the test so that the unsigned index stops there: a tail of 22 bytes starts at 1 and
    // tries only 0.
    for (std::size_t at = tailBytes - kEndRecordBytes + 1; at-- > 0;) {
        if (U32(&tail[at]) != kEndRecord) continue;
        // The signature may also occur by chance inside a comment, so a candidate counts only when
        // the comment it claims ends within the file. Bytes after that comment are tolerated.
        if (at + kEndRecordBytes + U16(&tail[at + 20]) <= tailBytes) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return refuse(kNotAZip);
    const char* record = &tail[end];
    const std::uint64_t endAt = tailStart + end;
    std::uint64_t entries = U16(record + 10), directorySize = U32(record + 12),
                  directoryAt = U32(record + 16);
    // Both disk numbers must be 0 and the entries on this disk must equal the total.
    if (U16(record + 4) != 0 || U16(record + 6) != 0 || U16(record + 8) != entries)
        return refuse("Multi-disk zip archives not supported");
    std::uint64_t directoryEnd = endAt;  // the directory ends where the end records start
    // A field of all ones says that its value is in the 64-bit record. Once one field says so, all
    // three are taken from there.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryAt == 0xFFFFFFFF) {
        // A ZIP64 archive: its locator stands right before the end record.
        char locator[kEnd64LocatorBytes], record64[kEnd64RecordBytes];
        if (endAt < kEnd64LocatorBytes || !ReadAt(endAt - kEnd64LocatorBytes, sizeof locator, locator) ||
            U32(locator) != kEnd64Locator)
            return refuse(kInconsistent);
        const std::uint64_t at64 = U64(locator + 8);
        if (at64 > endAt - kEnd64LocatorBytes || !ReadAt(at64, sizeof record64, record64) ||
            U32(record64) != kEnd64Record)
            return refuse(kInconsistent);
        entries = U64(record64 + 32);
        directorySize = U64(record64 + 40);
        directoryAt = U64(record64 + 48);
        directoryEnd = at64;
    }
    // The directory must end exactly where the end records begin. With the directory at 1000 and
    // the end record at 1460, its size must be 460, which holds at most 460 / 46 = 10 entries.
    // This also bounds the reserve below, whatever count the file claims.
    if (directoryAt > directoryEnd || directorySize != directoryEnd - directoryAt ||
        entries > directorySize / kCentralHeaderBytes)
        return refuse(kInconsistent);
    // A real workbook's directory is a few kilobytes; a claimed one is never trusted with memory.
    if (directorySize > limits_.maxPartBytes) return refuse(kInconsistent);
    std::string directory(static_cast<std::size_t>(directorySize), '\0');
    if (!ReadAt(directoryAt, directory.size(), directory.data())) return refuse(kInconsistent);

    entries_.reserve(static_cast<std::size_t>(entries));
    std::size_t p = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
        // `p` never passes the directory's size, because an entry's variable fields are checked
        // before `p` moves over them, so the subtraction cannot wrap.
        if (directory.size() - p < kCentralHeaderBytes || U32(&directory[p]) != kCentralHeader)
            return refuse(kInconsistent);
        const char* h = &directory[p];
        Entry entry;
        entry.flags = U16(h + 8);
        entry.method = U16(h + 10);
        entry.crc = U32(h + 16);
        entry.compressedSize = U32(h + 20);
        entry.size = U32(h + 24);
        const std::size_t nameBytes = U16(h + 28), extraBytes = U16(h + 30), commentBytes = U16(h + 32);
        std::uint64_t local = U32(h + 42);
        if (directory.size() - p - kCentralHeaderBytes < nameBytes + extraBytes + commentBytes)
            return refuse(kInconsistent);
        entry.name.assign(h + kCentralHeaderBytes, nameBytes);
        // The sizes and the offset that do not fit 32 bits are in the ZIP64 extra field, in order.
        const char* extra = h + kCentralHeaderBytes + nameBytes;
        // Each extra field is a 2-byte id, a 2-byte length and that many bytes. A remainder
        // shorter than four bytes is ignored.
        for (std::size_t e = 0; e + 4 <= extraBytes;) {
            const std::uint16_t id = U16(extra + e), bytes = U16(extra + e + 2);
            if (e + 4 + bytes > extraBytes) return refuse(kInconsistent);
            if (id == kZip64Extra) {
                const char* field = extra + e + 4;
                std::size_t left = bytes;
                auto take = [&](std::uint64_t& value) {
                    // Only a value of all ones has eight bytes in the field, so the order of the
                    // calls below matters. If the size and the offset are all ones but the
                    // compressed size is 500, the first eight bytes are the size and the next
                    // eight the offset.
                    if (value != 0xFFFFFFFF) return true;
                    if (left < 8) return false;
                    value = U64(field);
                    field += 8;
                    left -= 8;
                    return true;
                };
                if (!take(entry.size) || !take(entry.compressedSize) || !take(local))
                    return refuse(kInconsistent);
            }
            e += 4 + bytes;
        }
        p += kCentralHeaderBytes + nameBytes + extraBytes + commentBytes;
        // The local header agrees with the directory, and the data lies before the directory.
        char head[kLocalHeaderBytes];
        if (!ReadAt(local, sizeof head, head) || U32(head) != kLocalHeader || U16(head + 8) != entry.method ||
            U16(head + 26) != nameBytes)
            return refuse(kInconsistent);
        std::string localName(nameBytes, '\0');
        if (!ReadAt(local + kLocalHeaderBytes, nameBytes, localName.data()) || localName != entry.name)
            return refuse(kInconsistent);
        // The extra field's length is taken from the local header, as it may differ from the
        // directory's. A local header at 100 with a 15-byte name and no extra field puts the data
        // at 145.
        entry.data = local + kLocalHeaderBytes + nameBytes + U16(head + 28);
        // Since the data ends before the directory, `compressedSize` is smaller than the file,
        // which bounds the buffers that the readers later allocate for it.
        if (entry.data > directoryAt || entry.compressedSize > directoryAt - entry.data)
            return refuse(kInconsistent);
        entries_.push_back(std::move(entry));
    }
    return true;
}

// The first entry wins when names differ only in case. The pointer is into `entries_`, so it holds
// until the package is closed or opened again.
const ZipPackage::Entry* ZipPackage::Find(const std::string& name) const {
    // A package lists a few dozen parts and a workbook asks for a handful.
    for (const Entry& entry : entries_)
        if (SameIgnoringCase(entry.name, name)) return &entry;
    return nullptr;
}

bool ZipPackage::HasPart(const std::string& name) const {
    return fd_ >= 0 && Find(name) != nullptr;
}

// The quick way for a deflated part whose header tells the truth: one inflation into a buffer of
// exactly the claimed size. It answers false without setting an error, and ReadPart then turns to
// ReadGeneral, which finds the reason or reads the part after all.
bool ZipPackage::InflateWhole(const Entry& entry, std::string& bytes) {
    if (entry.method != kDeflated || (entry.flags & kEncrypted)) return false;
    // Within the limits by what the archive claims; the inflation itself cannot write past it.
    if (entry.size > limits_.maxPartBytes || totalRead_ + entry.size > limits_.maxTotalBytes ||
        entry.compressedSize > limits_.maxPartBytes)
        return false;
    std::string raw(static_cast<std::size_t>(entry.compressedSize), '\0');
    if (!ReadAt(entry.data, raw.size(), raw.data())) return false;
    std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor) return false;
    // The text's pages are made ready beside this thread first: the inflation then writes
    // without a fault.
    bytes.reserve(static_cast<std::size_t>(entry.size));
    PrepareRoom(bytes);
    // Stays within the reserved capacity, so the text does not move away from the room just
    // prepared.
    bytes.resize(static_cast<std::size_t>(entry.size));
    std::size_t written = 0;
    // Given a place for the written count, libdeflate reports success for a stream that ends early
    // too, so the count must be compared as well.
    if (libdeflate_deflate_decompress(decompressor.get(), raw.data(), raw.size(), bytes.data(), bytes.size(),
                                      &written) != LIBDEFLATE_SUCCESS ||
        written != bytes.size() || libdeflate_crc32(0, bytes.data(), bytes.size()) != entry.crc) {
        bytes.clear();
        return false;
    }
    // Counted only on success, so a part that falls through to ReadGeneral is not counted twice.
    totalRead_ += entry.size;
    return true;
}

// Reads stored parts, and deflated ones that InflateWhole gave up on, and names the reason when it
// fails. `totalRead_` never exceeds the total limit, because both readers check before adding to
// it, so the subtraction below cannot wrap.
bool ZipPackage::ReadGeneral(const std::string& name, const Entry& entry, std::string& bytes) {
    const std::string part = "the part \"" + name + "\"";
    if (entry.flags & kEncrypted) return Fail("cannot read " + part + ": No password provided");
    if (entry.method != kStored && entry.method != kDeflated)
        return Fail("cannot read " + part + ": Compression method not supported");
    // The claimed size is checked against the real bytes; it is never trusted to bound memory,
    // which the limits do: at most one byte past what they allow is inflated.
    const std::uint64_t allowed = std::min(limits_.maxPartBytes, limits_.maxTotalBytes - totalRead_);
    // Names the limit that was the tighter one. With 100 bytes a part, 150 in total and 120
    // already read, 30 are allowed and the message blames the workbook.
    auto tooLarge = [&] {
        return allowed == limits_.maxPartBytes
                   ? Fail(part + " is larger than " + std::to_string(limits_.maxPartBytes) +
                          " bytes uncompressed")
                   : Fail("the workbook is larger than " + std::to_string(limits_.maxTotalBytes) +
                          " bytes uncompressed");
    };
    auto damaged = [&] { return Fail(part + " is damaged: its size does not match its header"); };
    if (entry.method == kStored) {
        // A stored part is its own content, so the two sizes must agree; checking the claimed size
        // against the limit then bounds the real one before anything is read.
        if (entry.compressedSize != entry.size) return damaged();
        if (entry.size > allowed) return tooLarge();
    } else if (entry.compressedSize > limits_.maxPartBytes + limits_.maxPartBytes / 16) {
        // More compressed bytes than any part within the limit can have.
        return Fail(part + " is larger than " + std::to_string(limits_.maxPartBytes) + " bytes compressed");
    }
    std::string raw(static_cast<std::size_t>(entry.compressedSize), '\0');
    if (!ReadAt(entry.data, raw.size(), raw.data())) return Fail("cannot read " + part + ": Read error");
    std::uint64_t actual = 0;
    if (entry.method == kStored) {
        actual = raw.size();
        bytes = std::move(raw);
    } else {
        // The extra byte reveals a stream longer than claimed. With 1000 allowed and 400 claimed
        // the room is 401: a stream of 401 bytes fits and fails the size comparison below, and a
        // longer one runs out of space.
        bytes.resize(static_cast<std::size_t>(std::min(allowed, entry.size) + 1));
        std::unique_ptr<libdeflate_decompressor, DecompressorFreer> decompressor(
            libdeflate_alloc_decompressor());
        if (!decompressor) return Fail("cannot read " + part + ": Malloc failure");
        std::size_t written = 0;
        const libdeflate_result result = libdeflate_deflate_decompress(
            decompressor.get(), raw.data(), raw.size(), bytes.data(), bytes.size(), &written);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
            // More than the room: more than the claimed size, or more than the limits allow.
            bytes.clear();
            // A claim below the allowance means that the header understated the size; otherwise
            // the room was cut by the limits.
            return entry.size < allowed ? damaged() : tooLarge();
        }
        if (result != LIBDEFLATE_SUCCESS) {
            bytes.clear();
            return Fail("cannot read " + part + ": Zlib error: data error");
        }
        actual = written;
        bytes.resize(written);
        if (actual != entry.size) {
            bytes.clear();
            return damaged();
        }
        // Reached with the claim confirmed, so it holds only for a part exactly one byte over the
        // allowance, which just fits the room.
        if (actual > allowed) {
            bytes.clear();
            return tooLarge();
        }
    }
    // Covers stored and deflated parts alike, and comes before the total is raised, so a damaged
    // part does not use up the allowance.
    if (libdeflate_crc32(0, bytes.data(), bytes.size()) != entry.crc) {
        bytes.clear();
        return Fail("cannot read " + part + ": CRC error");
    }
    totalRead_ += actual;
    return true;
}

// Each call reads the file anew and counts towards the total again, even for a part read before;
// only Open sets the total back to 0.
bool ZipPackage::ReadPart(const std::string& name, std::string& bytes) {
    bytes.clear();
    if (fd_ < 0) return Fail("no package is open");
    const Entry* entry = Find(name);
    if (!entry) return Fail("the part \"" + name + "\" is missing");
    if (InflateWhole(*entry, bytes)) return true;
    return ReadGeneral(name, *entry, bytes);
}
