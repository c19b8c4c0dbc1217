// --csv: one RFC 4180 file per item class, read back here with a strict reader.
#include <zip.h>

#include <map>

#include "clifixture.h"

namespace {
using namespace clitest;

using Rows = std::vector<std::vector<std::string>>;

// An RFC 4180 reader: CRLF records, quoted fields with doubled quotes. Fails the test on
// anything else (a bare LF, a quote inside an unquoted field).
Rows ParseCsv(const std::string& text) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"')
                    field += text[i];
                else if (i + 1 < text.size() && text[i + 1] == '"')
                    field += text[++i];
                else
                    break;
            }
            ++i;
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r') {
                EXPECT_NE(text[i], '"') << "a quote in an unquoted field";
                EXPECT_NE(text[i], '\n') << "a bare LF";
                field += text[i++];
            }
        }
        row.push_back(field);
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
        } else {
            EXPECT_EQ(text.compare(i, 2, "\r\n"), 0) << "a record ends in CRLF at " << i;
            i += 2;
            rows.push_back(row);
            row.clear();
        }
    }
    return rows;
}

size_t Column(const Rows& rows, const std::string& header) {
    for (size_t c = 0; c < rows[0].size(); ++c)
        if (rows[0][c] == header) return c;
    ADD_FAILURE() << "no column " << header;
    return 0;
}

class CsvTest : public CliTest {};

// A copy of the example network whose inline texts are renamed: each `from` becomes `to`
// (XML-escaped), wherever it is a whole cell text.
void RenameInExampleNetwork(const fs::path& copy,
                            const std::vector<std::pair<std::string, std::string>>& names) {
    fs::copy_file(fs::path(CORVEL_SOURCE_DIR) / "examples" / "network.xlsx", copy,
                  fs::copy_options::overwrite_existing);
    int error = 0;
    zip_t* zip = zip_open(copy.c_str(), 0, &error);
    ASSERT_NE(zip, nullptr);
    const char* part = "xl/worksheets/sheet1.xml";
    zip_int64_t index = zip_name_locate(zip, part, 0);
    ASSERT_GE(index, 0);
    zip_stat_t stat;
    zip_stat_index(zip, index, 0, &stat);
    std::string xml(stat.size, '\0');
    zip_file_t* file = zip_fopen_index(zip, index, 0);
    ASSERT_EQ(zip_fread(file, xml.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    for (const auto& [from, to] : names) {
        std::string escaped;
        for (char c : to)
            escaped += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
        size_t count = 0;
        for (size_t at; (at = xml.find("<t>" + from + "</t>")) != std::string::npos; ++count)
            xml.replace(at, from.size() + 7, "<t>" + escaped + "</t>");
        ASSERT_GT(count, 0u) << from;
    }
    // libzip reads the buffer when the archive is closed.
    zip_source_t* source = zip_source_buffer(zip, xml.data(), xml.size(), 0);
    ASSERT_EQ(zip_file_replace(zip, index, source, 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
}

// What the CSV cell of a JSON value is, as the CSV promises: a number or a text of its own, or
// a list of plain texts joined with ";"; nothing for anything nested.
bool ExpectedCell(const json& v, std::string* cell) {
    if (v.contains("subvalues")) {
        if (v.contains("value") && !(v["value"].is_string() && (v["value"] == "" || v["value"] == "<empty>")))
            return false;
        std::string joined;
        bool first = true;
        for (const json& sub : v["subvalues"]) {
            if (!sub.contains("value") || !sub["value"].is_string() || sub.contains("name") ||
                sub.contains("subvalues"))
                return false;
            joined += (first ? "" : ";") + sub["value"].get<std::string>();
            first = false;
        }
        *cell = joined;
        return true;
    }
    if (!v.contains("value")) return false;
    *cell = v["value"].is_string() ? (v["value"] == "<empty>" ? "" : v["value"].get<std::string>())
                                   : v["value"].dump();
    return true;
}

// The example network, with an exchanger and a stream renamed to hold commas and quotes: every
// CSV file reads back under a strict RFC 4180 reader to exactly what the JSON view holds.
TEST_F(CsvTest, TheExampleNetworkWithQuotedNames) {
    const std::string exchanger = "E-101A, \"north\"", stream = "Crude, \"light\" feed";
    fs::path wb = dir / "network.xlsx";
    RenameInExampleNetwork(wb, {{"E-101A", exchanger}, {"Feed", stream}});
    Result r =
        Corvelimport("workbook " + Quote(wb.string()) + " --json --csv " + Quote((dir / "csv").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    json doc = json::parse(r.out);

    std::map<std::string, Rows> files;
    for (const auto& entry : fs::directory_iterator(dir / "csv"))
        files[entry.path().stem().string()] = ParseCsv(ReadFile(entry.path()));
    std::map<std::string, size_t> itemsOfClass;
    size_t cells = 0;
    bool quotedExchanger = false, quotedStream = false;
    for (const json& item : doc["items"]) {
        const std::string cls = item["class"], name = item["name"];
        ASSERT_TRUE(files.count(cls)) << "no CSV file for " << cls;
        const Rows& rows = files[cls];
        size_t row = ++itemsOfClass[cls];
        ASSERT_LT(row, rows.size()) << cls;
        ASSERT_EQ(rows[row].size(), rows[0].size()) << cls << " row " << row;
        EXPECT_EQ(rows[row][0], name);  // one row per item, in case order
        quotedExchanger = quotedExchanger || name == exchanger;
        quotedStream = quotedStream || name.find(stream + "$") == 0;
        for (const auto& [variable, value] : item["variables"].items()) {
            std::string expected;
            if (!ExpectedCell(value, &expected)) continue;
            // The unit in the header, but not for a list.
            std::string header = variable;
            if (value.contains("units") && !value.contains("subvalues"))
                header += " (" + value["units"].get<std::string>() + ")";
            size_t column = Column(rows, header);
            if (value.contains("value") && value["value"].is_number())
                EXPECT_EQ(std::stod(rows[row][column]), value["value"].get<double>())
                    << name << " " << header;
            else
                EXPECT_EQ(rows[row][column], expected) << name << " " << header;
            ++cells;
        }
    }
    for (const auto& [cls, rows] : files) EXPECT_EQ(rows.size(), itemsOfClass[cls] + 1) << cls;
    EXPECT_TRUE(quotedExchanger && quotedStream);
    EXPECT_GT(cells, 200u);
    // The names with commas and quotes are quoted fields with doubled quotes, as written.
    std::string hx = ReadFile(dir / "csv" / "htHeatExchanger.csv");
    EXPECT_NE(hx.find("\r\n\"E-101A, \"\"north\"\"\",Case (Main),6000,"), std::string::npos) << hx;
    // Connections are joined with ";" in one field.
    EXPECT_NE(
        hx.find(",\"Crude, \"\"light\"\" feed$E-101A, \"\"north\"\"In;Bottoms$E-101A, \"\"north\"\"In\","),
        std::string::npos)
        << hx;
}

// The bundled example: one file per class of each of its two imports.
TEST_F(CsvTest, TheExampleImportWritesBothCases) {
    Result r = Corvelimport("--csv " + Quote((dir / "csv").string()) + " -q");
    ASSERT_EQ(r.status, 0) << r.err;
    Rows hx = ParseCsv(ReadFile(dir / "csv" / "workbook" / "htHeatExchanger.csv"));
    EXPECT_EQ(hx.size(), 5u);  // the header and the example's four exchangers
    Rows streams = ParseCsv(ReadFile(dir / "csv" / "case" / "ppMaterialStream.csv"));
    ASSERT_GT(streams.size(), 1u);
    EXPECT_EQ(streams[1][Column(streams, "Temperature (C)")].empty(), false);
}
}  // namespace
