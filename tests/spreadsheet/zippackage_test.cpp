// The zip package reader on archives written byte by byte here: what it reads, and each way an
// archive can be wrong, with its reason.
#include "platform/spreadsheet/zippackage.h"

#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "testworkbooks.h"

namespace {

// The tests fill this by position, as in {"a.xml", text, 8, 0, "", 10}, so a field moved or
// inserted in the middle changes what the cases mean.
struct Part {
    std::string name;
    std::string text;
    // Only 8 compresses the text. Another value, such as the 12 of the bzip2 case, is just written
    // in the headers above the plain bytes.
    std::uint16_t method = 8;  // deflated; 0: stored
    // Goes into both headers; bit 0 marks the part as encrypted, though its data is not.
    std::uint16_t flags = 0;
    std::string localName = "";  // the local header's name, when it differs
    long sizeChange = 0;         // added to the size the headers claim
    bool badCrc = false;
};

// Also filled by position: {false, 3} shifts the directory, {false, 0, 1} sets the disk.
struct Layout {
    bool zip64 = false;       // ZIP64 end records and sizes in the ZIP64 extra field
    // Changes only the claim; the directory's bytes stay where they are.
    long directoryShift = 0;  // added to the directory's offset in the end record
    std::uint16_t disk = 0;   // the end record's disk number
};

// Low byte first, as zip stores its numbers. Higher bits of v are dropped, so Put32 of 0x04034b50
// gives the bytes 50 4b 03 04, which begin with "PK".
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put64(std::string& out, std::uint64_t v) {
    Put32(out, static_cast<std::uint32_t>(v));
    Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Gives a raw deflate stream, without the zlib or gzip wrapper, which is what method 8 means in a
// zip. The buffer starts at the library's upper bound, so the compression cannot run out of room,
// and is then cut to the length really written.
std::string Deflate(const std::string& text) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    std::string out(libdeflate_deflate_compress_bound(c, text.size()), '\0');
    out.resize(libdeflate_deflate_compress(c, text.data(), text.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    return out;
}

// Local headers and data go straight to `out` while the directory grows beside it, because its
// entries need offsets known only as the parts are laid down. The directory, the ZIP64 records if
// wanted, and the end record follow in that order.
std::string Archive(const std::vector<Part>& parts, const Layout& layout = {}) {
    std::string out, directory;
    for (const Part& part : parts) {
        const std::string data = part.method == 8 ? Deflate(part.text) : part.text;
        std::uint32_t crc =
            static_cast<std::uint32_t>(libdeflate_crc32(0, part.text.data(), part.text.size()));
        if (part.badCrc) crc ^= 1;
        // A negative sizeChange wraps in the unsigned sum and still subtracts: 5000 with -10 gives
        // 4990. The offset is taken before the local header is appended, so it points at that
        // header's signature.
        const std::uint64_t size = part.text.size() + part.sizeChange, offset = out.size();
        const std::string local = part.localName.empty() ? part.name : part.localName;
        // The run of fields that both headers share in the same order. The caller writes what
        // stands before it and continues with the name's length.
        auto header = [&](std::string& h, bool central) {
            Put16(h, 20);  // version needed
            Put16(h, part.flags);
            Put16(h, part.method);
            Put32(h, 0);  // time and date
            Put32(h, crc);
            // All ones send the reader to the ZIP64 extra field for the real value. Only the
            // directory entry has that field here, so the local header keeps its 32-bit sizes.
            Put32(h, layout.zip64 && central ? 0xFFFFFFFF : static_cast<std::uint32_t>(data.size()));
            Put32(h, layout.zip64 && central ? 0xFFFFFFFF : static_cast<std::uint32_t>(size));
        };
        Put32(out, 0x04034b50);
        header(out, false);
        Put16(out, static_cast<std::uint32_t>(local.size()));
        Put16(out, 0);
        out += local + data;

        Put32(directory, 0x02014b50);
        Put16(directory, 20);  // version made by
        header(directory, true);
        Put16(directory, static_cast<std::uint32_t>(part.name.size()));
        // 28 bytes: a 2-byte id, a 2-byte length and the 24 bytes of three 64-bit values.
        Put16(directory, layout.zip64 ? 28 : 0);  // extra field
        Put16(directory, 0);                      // comment
        Put16(directory, 0);                      // disk
        Put16(directory, 0);                      // internal attributes
        Put32(directory, 0);                      // external attributes
        Put32(directory, layout.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(offset));
        directory += part.name;
        if (layout.zip64) {
            Put16(directory, 0x0001);
            Put16(directory, 24);
            // The format fixes this order, uncompressed size before compressed, the reverse of the
            // header above.
            Put64(directory, size);
            Put64(directory, data.size());
            Put64(directory, offset);
        }
    }
    const std::uint64_t directoryAt = out.size() + layout.directoryShift;
    out += directory;
    if (layout.zip64) {
        // The true position of the ZIP64 end record, for the locator below; directoryShift does
        // not touch it.
        const std::uint64_t record64 = out.size();
        Put32(out, 0x06064b50);
        // The record's length without its signature and this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, parts.size());
        Put64(out, parts.size());
        Put64(out, directory.size());
        Put64(out, directoryAt);
        Put32(out, 0x07064b50);
        Put32(out, 0);
        Put64(out, record64);
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    Put16(out, layout.disk);
    Put16(out, 0);
    Put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint32_t>(parts.size()));
    Put16(out, layout.zip64 ? 0xFFFF : static_cast<std::uint32_t>(parts.size()));
    Put32(out, layout.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directory.size()));
    Put32(out, layout.zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(directoryAt));
    // Must equal the length of the text below. With the comment, the end record starts 29 bytes
    // before the end of the file instead of 22, so a reader has to search for it.
    Put16(out, 7);  // a comment
    out += "comment";
    return out;
}

// The file name is fixed, so a second call with the same folder replaces the first archive. The
// temporary stream closes at the end of its statement, so the bytes are written out before the
// path is returned.
std::string Written(ScratchFolder& folder, const std::string& bytes) {
    const std::string path = folder.File("archive.zip");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
}

TEST(ZipPackageTest, ReadsStoredAndDeflatedPartsByAnyCaseOfTheirNames) {
    const std::string text(100000, 'x');
    for (bool zip64 : {false, true}) {
        ScratchFolder folder;
        Layout layout;
        layout.zip64 = zip64;
        // The first part is stored and the second deflated, so both ways of reading run with and
        // without ZIP64.
        const std::string path =
            Written(folder, Archive({{"xl/Workbook.xml", "<workbook/>", 0}, {"xl/sheet.xml", text}}, layout));
        ZipPackage package;
        ASSERT_TRUE(package.Open(path)) << package.Error();
        std::string bytes;
        EXPECT_TRUE(package.HasPart("XL/WORKBOOK.XML"));
        EXPECT_FALSE(package.HasPart("xl/styles.xml"));
        ASSERT_TRUE(package.ReadPart("xl/workbook.xml", bytes)) << package.Error();
        EXPECT_EQ(bytes, "<workbook/>");
        ASSERT_TRUE(package.ReadPart("xl/sheet.xml", bytes)) << package.Error();
        EXPECT_EQ(bytes, text);
        EXPECT_FALSE(package.ReadPart("xl/none.xml", bytes));
        EXPECT_EQ(package.Error(), "the part \"xl/none.xml\" is missing");
    }
}

TEST(ZipPackageTest, EachWrongArchiveOrPartHasItsReason) {
    const std::string text(5000, 'y');
    struct Case {
        const char* what;
        std::vector<Part> parts;
        Layout layout;
        const char* error;  // of the open, or of reading "a.xml" when the open succeeds
    };
    const Case cases[] = {
        {"local name differs", {{"a.xml", text, 8, 0, "b.xml"}}, {}, "(Zip archive inconsistent)"},
        {"directory offset wrong", {{"a.xml", text}}, {false, 3}, "(Zip archive inconsistent)"},
        {"split over disks", {{"a.xml", text}}, {false, 0, 1}, "(Multi-disk zip archives not supported)"},
        {"encrypted", {{"a.xml", text, 8, 1}}, {}, "cannot read the part \"a.xml\": No password provided"},
        {"bzip2",
         {{"a.xml", text, 12}},
         {},
         "cannot read the part \"a.xml\": Compression method not supported"},
        {"deflated, claims more", {{"a.xml", text, 8, 0, "", 10}}, {}, "is damaged: its size does not match"},
        {"deflated, claims less",
         {{"a.xml", text, 8, 0, "", -10}},
         {},
         "is damaged: its size does not match"},
        {"stored, claims more", {{"a.xml", text, 0, 0, "", 1}}, {}, "is damaged: its size does not match"},
        {"deflated, bad CRC", {{"a.xml", text, 8, 0, "", 0, true}}, {}, "the part \"a.xml\": CRC error"},
        {"stored, bad CRC", {{"a.xml", text, 0, 0, "", 0, true}}, {}, "the part \"a.xml\": CRC error"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        ZipPackage package;
        std::string bytes;
        // A failed open skips the read, so Error() below holds the reason of whichever step
        // failed.
        const bool read =
            package.Open(Written(folder, Archive(c.parts, c.layout))) && package.ReadPart("a.xml", bytes);
        EXPECT_FALSE(read) << c.what;
        EXPECT_NE(package.Error().find(c.error), std::string::npos) << c.what << ": " << package.Error();
        // A refused part must leave no partial bytes with the caller.
        EXPECT_TRUE(bytes.empty()) << c.what;
    }
}

TEST(ZipPackageTest, LimitsCountInflatedBytesAndAreNotTrickedByClaims) {
    const std::string text(8000, 'z');
    ScratchFolder folder;
    // A part that claims little and inflates to much is damaged; one past the limit is refused.
    const std::string lying = Written(folder, Archive({{"a.xml", text, 8, 0, "", -7000}}));
    // The first limit is for one part, the second for all parts together. The headers claim 8000 -
    // 7000 = 1000 bytes, under the 4000 allowed, so the refusal has to come from the inflated data
    // and not from the claim.
    ZipPackage small(ZipLimits{4000, 1 << 20});
    std::string bytes;
    ASSERT_TRUE(small.Open(lying));
    EXPECT_FALSE(small.ReadPart("a.xml", bytes));
    EXPECT_NE(small.Error().find("is damaged"), std::string::npos) << small.Error();
    // A second folder, because Written would otherwise overwrite the archive that `small` has
    // opened.
    ScratchFolder other;
    const std::string honest = Written(other, Archive({{"a.xml", text}, {"b.xml", text}}));
    ZipPackage partCapped(ZipLimits{4000, 1 << 20});
    ASSERT_TRUE(partCapped.Open(honest));
    EXPECT_FALSE(partCapped.ReadPart("a.xml", bytes));
    EXPECT_EQ(partCapped.Error(), "the part \"a.xml\" is larger than 4000 bytes uncompressed");
    // Each part fits alone, but the count runs on across reads: 8000 after the first, 16000 with
    // the second, past 12000. The open itself still succeeds.
    ZipPackage totalCapped(ZipLimits{1 << 20, 12000});
    ASSERT_TRUE(totalCapped.Open(honest));
    EXPECT_TRUE(totalCapped.ReadPart("a.xml", bytes));
    EXPECT_FALSE(totalCapped.ReadPart("b.xml", bytes));
    EXPECT_EQ(totalCapped.Error(), "the workbook is larger than 12000 bytes uncompressed");
}

TEST(ZipPackageTest, FilesThatAreNoArchive) {
    ScratchFolder folder;
    const std::string valid = Archive({{"a.xml", "text"}});
    // The end record with its comment takes 29 bytes, so cutting 30 removes it whole and one byte
    // of the directory. The 70000 bytes exceed 22 + 65535, the farthest from the end that an end
    // record can start, so a search must give up without reaching the beginning.
    const std::string cases[] = {"", "PK", valid.substr(0, valid.size() - 30), std::string(70000, 'P')};
    for (const std::string& bytes : cases) {
        ZipPackage package;
        EXPECT_FALSE(package.Open(Written(folder, bytes))) << bytes.size();
        EXPECT_NE(package.Error().find("(Not a zip archive)"), std::string::npos) << package.Error();
        // After a failed open the package must answer as if it had no parts.
        EXPECT_FALSE(package.HasPart("a.xml"));
    }
    ZipPackage package;
    // No file was written under this name, so the reason comes from the system and not from the
    // zip format.
    EXPECT_FALSE(package.Open(folder.File("missing.zip")));
    EXPECT_NE(package.Error().find("\": No such file"), std::string::npos) << package.Error();
}

}  // namespace
