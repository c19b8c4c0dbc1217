// The floor of the workbook import: the least work any reader of a workbook must do. It inflates
// the shared strings and the first sheet with libzip, parses both with pugixml and visits every
// cell's value, and prints how many cells and value bytes it saw. The comparison script times the
// import against this program.
//
//   floor_sheet WORKBOOK.xlsx
#include <zip.h>

#include <cstdio>
#include <pugixml.hpp>
#include <string>

namespace {
bool Inflate(zip_t* archive, const char* part, std::string& bytes) {
    zip_stat_t st;
    if (zip_stat(archive, part, 0, &st) != 0) return false;
    zip_file_t* file = zip_fopen(archive, part, 0);
    if (!file) return false;
    bytes.resize(static_cast<size_t>(st.size));
    zip_int64_t n = zip_fread(file, bytes.data(), st.size);
    zip_fclose(file);
    return n == static_cast<zip_int64_t>(st.size);
}

size_t TextBytes(pugi::xml_node node) {
    size_t n = 0;
    for (pugi::xml_node t : node.children())
        n += t.type() == pugi::node_pcdata ? std::char_traits<char>::length(t.value()) : TextBytes(t);
    return n;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: floor_sheet WORKBOOK.xlsx\n");
        return 2;
    }
    int err = 0;
    zip_t* archive = zip_open(argv[1], ZIP_RDONLY, &err);
    if (!archive) {
        std::fprintf(stderr, "floor_sheet: cannot open %s\n", argv[1]);
        return 1;
    }
    std::string strings, sheet;
    bool haveStrings = Inflate(archive, "xl/sharedStrings.xml", strings);
    bool haveSheet = Inflate(archive, "xl/worksheets/sheet1.xml", sheet);
    zip_close(archive);
    if (!haveSheet) {
        std::fprintf(stderr, "floor_sheet: no xl/worksheets/sheet1.xml in %s\n", argv[1]);
        return 1;
    }
    size_t stringCount = 0;
    pugi::xml_document stringDoc;
    if (haveStrings && stringDoc.load_buffer_inplace(strings.data(), strings.size()))
        for (pugi::xml_node si : stringDoc.document_element().children("si"))
            stringCount += TextBytes(si) > 0;
    pugi::xml_document sheetDoc;
    if (!sheetDoc.load_buffer_inplace(sheet.data(), sheet.size())) {
        std::fprintf(stderr, "floor_sheet: the sheet is not XML\n");
        return 1;
    }
    size_t cells = 0, bytes = 0;
    for (pugi::xml_node row : sheetDoc.document_element().child("sheetData").children("row"))
        for (pugi::xml_node c : row.children("c")) {
            ++cells;
            bytes += TextBytes(c);
        }
    std::printf("%zu cells, %zu value bytes, %zu shared strings\n", cells, bytes, stringCount);
    return 0;
}
