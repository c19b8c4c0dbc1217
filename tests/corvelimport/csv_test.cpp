// --csv: one RFC 4180 file per item class, read back here with a strict reader.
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

TEST_F(CsvTest, TheExampleNetworkWithQuotedNames) {
    std::string wb = WriteWorkbook(
        dir / "net.xlsx",
        {{"Heat Exchanger"},
         {"", "", "", "C", "", "C", "", "", "C", "", "C", "", "kW"},
         {"E,1 \"a\"", "", "Crude, \"light\"", "20", "", "60", "", "Oil", "150", "", "90", "", "100"},
         {"E2", "", "W", "10", "", "15", "", "Oil", "90", "", "70", "", "50"}});
    Result r = Corvelimport("workbook " + Quote(wb) + " --csv " + Quote((dir / "csv").string()));
    ASSERT_EQ(r.status, 0) << r.err;
    Rows hx = ParseCsv(ReadFile(dir / "csv" / "htHeatExchanger.csv"));
    ASSERT_EQ(hx.size(), 3u);
    EXPECT_EQ(hx[0][0], "name");
    EXPECT_EQ(hx[1][0], "E,1 \"a\"");
    EXPECT_EQ(hx[2][0], "E2");
    EXPECT_EQ(hx[1][Column(hx, "Duty (kJ*s^-1)")], "100");
    EXPECT_EQ(hx[1][Column(hx, "TubeSideFeed")], "Crude, \"light\"$E,1 \"a\"In");
    // Connections are joined with ";".
    std::string inlets = hx[1][Column(hx, "Inlets")];
    EXPECT_NE(inlets.find(';'), std::string::npos) << inlets;
    for (const auto& row : hx) EXPECT_EQ(row.size(), hx[0].size());

    // The streams: every number with its unit in the header, full precision.
    Rows streams = ParseCsv(ReadFile(dir / "csv" / "ppMaterialStream.csv"));
    ASSERT_GT(streams.size(), 2u);
    size_t name = Column(streams, "name");
    bool found = false;
    for (const auto& row : streams) found = found || row[name] == "Crude, \"light\"$E,1 \"a\"In";
    EXPECT_TRUE(found);

    // The table view of the same import counts the same exchangers.
    Result table = Corvelimport("workbook " + Quote(wb));
    EXPECT_NE(table.out.find("htHeatExchanger (2)"), std::string::npos) << table.out;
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
