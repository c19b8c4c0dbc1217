// --output and --csv never destroy anything: not an input, not an earlier export.
#include <sys/stat.h>

#include <set>

#include "clifixture.h"

namespace {
using namespace clitest;

class OutputTest : public CliTest {};

// Every file the command reads, named as --output, is refused before anything is written.
TEST_F(OutputTest, AnInputIsNeverTheOutput) {
    std::string model =
        Write("model.json", ReadFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json"));
    std::string settings = Write("settings.json", R"({"VantorVersion": 5})");
    std::string registry = Write("registry.reg", ReadFile(ExampleRegistry()));
    std::string caseFile =
        Write("case.json", ReadFile(std::string(CORVEL_SOURCE_DIR) + "/examples/case.json"));
    ASSERT_EQ(
        Corvelimport("case " + Quote(caseFile) + " --json -o " + Quote((dir / "view.json").string())).status,
        0);
    std::string refresh = (dir / "view.json").string();
    std::string common = "case " + Quote(caseFile) + " --model " + Quote(model) + " --settings " +
                         Quote(settings) + " --registry " + Quote(registry) + " --refresh " + Quote(refresh) +
                         " --json";
    struct Target {
        std::string path;
        std::string label;
    };
    const Target targets[] = {
        {caseFile, "the case file"},
        {(dir / "." / "case.json").string(), "the case file, spelled otherwise"},
        {refresh, "the refresh file"},
        {model, "the model"},
        {settings, "the settings"},
        {registry, "the registry"},
    };
    for (const Target& t : targets) {
        std::string before = ReadFile(t.path);
        Result r = Corvelimport(common + " --output " + Quote(t.path));
        EXPECT_EQ(r.status, 2) << t.label << ": " << r.err;
        EXPECT_NE(r.err.find("names an input"), std::string::npos) << t.label << ": " << r.err;
        EXPECT_EQ(ReadFile(t.path), before) << t.label;
    }
    // The bundled example's own files count as inputs of the example import.
    std::string example = std::string(CORVEL_SOURCE_DIR) + "/examples/network.xlsx";
    std::string workbook = ReadFile(example);
    Result r = Corvelimport("-o " + Quote(example));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(ReadFile(example), workbook);
}

TEST_F(OutputTest, AFailedImportKeepsTheEarlierExport) {
    fs::path out = dir / "export.json";
    ASSERT_EQ(Corvelimport("case " + Example("case.json") + " --json -o " + Quote(out.string())).status, 0);
    std::string good = ReadFile(out);
    ASSERT_FALSE(good.empty());
    std::string bad = Write("bad.json", R"({"format": 1, "streams": [{"name": "S1", "clas": "x"}]})");
    Result failed = Corvelimport("case " + Quote(bad) + " --json --output=" + Quote(out.string()));
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(ReadFile(out), good);
    // Nothing is left behind in the folder: no temporary file of the failed run.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename().string());
    EXPECT_EQ(files, (std::set<std::string>{"bad.json", "err", "export.json", "out"}));
}

TEST_F(OutputTest, AnOptionIsNotAFileName) {
    for (const char* args : {"case x.json --output --json", "case x.json -o --json", "case x.json -o"}) {
        Result r = Corvelimport(args, dir);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("needs a value"), std::string::npos) << args << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "--json"));
    // Said on purpose, it is a name like any other.
    Result named = Corvelimport("case " + Example("case.json") + " --output=--json", dir);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_TRUE(fs::exists(dir / "--json"));
}

TEST_F(OutputTest, AFolderIsNotAnOutputFileNorAFileACsvFolder) {
    fs::create_directories(dir / "sub");
    Result r = Corvelimport("case " + Example("case.json") + " -o " + Quote((dir / "sub").string()));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
    // Refused before the import: nothing else is said.
    std::string file = Write("file.txt", "kept");
    Result csv = Corvelimport("case " + Example("case.json") + " --csv " + Quote(file));
    EXPECT_EQ(csv.status, 2);
    EXPECT_EQ(csv.err,
              "corvelimport: " + file + ": is a file, not a folder (--csv names the folder to write into)\n");
    EXPECT_EQ(ReadFile(file), "kept");
}

// "-o -" is the standard output; an output that is a link replaces the file it names and stays
// a link.
TEST_F(OutputTest, DashIsTheStandardOutputAndALinkStaysALink) {
    Result plain = Corvelimport("workbook " + Example("network.xlsx") + " --json");
    Result dash = Corvelimport("workbook " + Example("network.xlsx") + " --json -o -", dir);
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_EQ(dash.out, plain.out);
    EXPECT_FALSE(fs::exists(dir / "-"));

    fs::create_directories(dir / "exports");
    std::string real = Write("exports/view.json", "earlier");
    fs::create_symlink("exports/view.json", dir / "latest.json");
    Result linked = Corvelimport("workbook " + Example("network.xlsx") + " --json -o latest.json", dir);
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_TRUE(fs::is_symlink(dir / "latest.json"));
    EXPECT_EQ(ReadFile(real), plain.out);
}

// A target that is not a regular file (/dev/null, a FIFO) is written into, never renamed over:
// that would replace the device or the pipe with a file.
TEST_F(OutputTest, APipeOrDeviceIsWrittenIntoNotReplaced) {
    fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Result plain = Corvelimport("workbook " + Example("network.xlsx") + " --json");
    // A reader on the pipe, then the import writing into it; the reader gives up after 20 s.
    std::string both = "cd " + Quote(dir.string()) +
                       " && { timeout 20 cat pipe >got & reader=$!; env -u CORVELINT_REGISTRY " +
                       Quote(CORVELIMPORT_EXE) + " workbook " + Example("network.xlsx") +
                       " --json -o pipe 2>err2; status=$?; wait $reader; exit $status; }";
    EXPECT_EQ(std::system(("bash -c " + Quote(both)).c_str()), 0) << ReadFile(dir / "err2");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(ReadFile(dir / "got"), plain.out);
}

// A run ended by a signal while it imports (here waiting for its case file, a FIFO that nobody
// writes) leaves the earlier output as it was and no temporary file beside it.
TEST_F(OutputTest, AnInterruptedRunLeavesNoTemporaryFile) {
    ASSERT_EQ(::mkfifo((dir / "case.json").c_str(), 0600), 0);
    Write("view.json", "earlier");
    for (const char* signal : {"TERM", "HUP"}) {
        // The program is the background job itself (not a subshell), so that it gets the signal;
        // a program that outlives it is killed after 10 s and the test fails instead of hanging.
        std::string script =
            "cd " + Quote(dir.string()) + "; env -u CORVELINT_REGISTRY " + Quote(CORVELIMPORT_EXE) +
            " case case.json --json -o view.json 2>/dev/null & pid=$!; "
            "for i in $(seq 400); do ls -a | grep -q corvelimport- && break; sleep 0.05; done; "
            "kill -" +
            std::string(signal) + " $pid; (sleep 10; kill -KILL $pid) & dog=$!; wait $pid; kill $dog";
        std::system(("bash -c " + Quote(script) + " 2>/dev/null").c_str());
        std::set<std::string> files;
        for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename().string());
        EXPECT_EQ(files, (std::set<std::string>{"case.json", "view.json"})) << signal;
        EXPECT_EQ(ReadFile(dir / "view.json"), "earlier") << signal;
    }
}

TEST_F(OutputTest, CsvFilesAreWrittenWholeAndNeverOverAnInput) {
    fs::path csv = dir / "csv";
    Result r = Corvelimport("workbook " + Example("network.xlsx") + " --csv " + Quote(csv.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());  // with --csv alone the files are the output
    EXPECT_TRUE(fs::exists(csv / "htHeatExchanger.csv"));
    // A case file named like a CSV file of the import is not overwritten.
    std::string caseFile =
        Write("ppMaterialStream.csv", ReadFile(std::string(CORVEL_SOURCE_DIR) + "/examples/case.json"));
    std::string before = ReadFile(caseFile);
    Result clash = Corvelimport("case " + Quote(caseFile) + " --csv " + Quote(dir.string()));
    EXPECT_EQ(clash.status, 2) << clash.err;
    EXPECT_NE(clash.err.find("would overwrite the input"), std::string::npos) << clash.err;
    EXPECT_EQ(ReadFile(caseFile), before);
}
}  // namespace
