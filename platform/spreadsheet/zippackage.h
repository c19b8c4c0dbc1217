// Read access to the parts of a zip package (the container of a workbook file).
//
// A part is read whole into memory, but never more than the limits allow: each part and the sum
// of all parts read through one package are capped by the bytes actually decompressed, not by the
// sizes the archive claims, so a decompression bomb or a lying header ends in an error, not in
// exhausted memory. Part names compare case-insensitively, as the package format wants.
//
// The archive's directory is read at the open (ZIP64 included) and every part it lists is checked
// against the part's own header there; a part is stored or deflated, neither encrypted nor split
// over disks. The archive file stays open, and is read, until the package goes or opens another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The reader's limits, which travel together from the workbook to each of its parts.
struct ZipLimits {
    std::uint64_t maxPartBytes = 64ull << 20;    // one decompressed part
    std::uint64_t maxTotalBytes = 128ull << 20;  // all parts read through one package
    // The rows and cells one sheet may list: two and a half times the largest network a plant
    // has (100,000 exchangers, 13 cells each), so that no real workbook meets them and no file,
    // however well it compresses, makes the import build millions of items.
    std::uint64_t maxSheetRows = 250000;
    std::uint64_t maxSheetCells = 4000000;
    // The shared-string table: no sheet can use more strings than it may hold cells.
    std::uint64_t maxSharedStrings = 4000000;
    // How many pieces a large sheet's text is cut into, scanned at once on threads of their own:
    // 0 lets the reader choose (one for a sheet under 2 MB or on fewer than 3 cores, else up to
    // min(8, cores - 1) pieces of 1 MB or more); 1 reads every sheet in one pass; 2 to 8 cut any
    // sheet into that many where its rows allow. The table read is the same whichever way.
    std::uint32_t sheetPieces = 0;
};

class ZipPackage {
  public:
    explicit ZipPackage(ZipLimits limits = {});
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // Opens the archive; false with Error() saying why.
    bool Open(const std::string& path);

    bool HasPart(const std::string& name) const;

    // Reads a part whole into `bytes`; false with Error() saying why.
    bool ReadPart(const std::string& name, std::string& bytes);

    const std::string& Error() const { return error_; }

  private:
    // A part as the archive's central directory lists it, checked against its local header.
    struct Entry {
        std::string name;
        std::uint64_t compressedSize = 0, size = 0;
        std::uint64_t data = 0;  // where its compressed bytes start in the file
        std::uint32_t crc = 0;
        std::uint16_t method = 0, flags = 0;
    };

    bool Fail(std::string message);
    bool ReadDirectory(const std::string& path);
    const Entry* Find(const std::string& name) const;
    bool ReadAt(std::uint64_t offset, std::size_t count, char* into) const;
    // The common case at once: a deflated part whose claimed size is within the limits, inflated
    // whole into that size and checked against its CRC. False, with nothing read or counted, when
    // the part is not such or anything fails; ReadPart then reads it the general way, which says
    // what is wrong.
    bool InflateWhole(const Entry& entry, std::string& bytes);
    // Any other stored or deflated part, with what is wrong when it cannot be read.
    bool ReadGeneral(const std::string& name, const Entry& entry, std::string& bytes);
    void Close();

    int fd_ = -1;
    std::uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
    ZipLimits limits_;
    std::uint64_t totalRead_ = 0;
    std::string error_;
};
