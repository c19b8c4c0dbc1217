// The command line: GNU option syntax, per-command help, suggestions, usage errors.
#include <set>

#include "clifixture.h"

namespace {
using namespace clitest;

// Adds nothing to CliTest; it gives these tests a suite name of their own, so that a filter such
// as OptionsTest.* selects them.
class OptionsTest : public CliTest {};

// Every spelling of one import gives the same view.
TEST_F(OptionsTest, SyntaxVariantsMeanTheSame) {
    std::string file = Example("case.json");
    Result plain = Corvelimport("case " + file + " --json --flowsheet HIER");
    // An ASSERT, because plain.out is the reference that each spelling below is compared with.
    ASSERT_EQ(plain.status, 0) << plain.err;
    for (std::string args : {"--json case " + file + " --flowsheet HIER",     // options before the command
                             "case --flowsheet=HIER " + file + " --json",     // --option=value
                             "--flowsheet HIER --json -- case " + file,       // -- ends the options
                             "-q case " + file + " --json --flowsheet HIER",  // short options
                             "case " + file + " -qv --json --flowsheet HIER"}) {
        // -qv is two short options in one word. This entry is in the list to be refused, so it has
        // no view to compare and leaves the loop body early.
        if (args.find("-qv") != std::string::npos) {
            Result both = Corvelimport(args);
            EXPECT_EQ(both.status, 2) << args;  // quiet and verbose contradict each other
            continue;
        }
        Result r = Corvelimport(args);
        ASSERT_EQ(r.status, 0) << args << ": " << r.err;
        // Parsing both sides compares the values and not the text, so spacing and key order do not
        // matter.
        EXPECT_EQ(json::parse(r.out), json::parse(plain.out)) << args;
    }
    // After "--" a word that looks like an option is a FILE.
    Result dashed = Corvelimport("case -- --json");
    // Status 1 and not 2: the command line itself was accepted, and the run failed on the file. A
    // usage error would mean that --json was still taken as an option.
    EXPECT_EQ(dashed.status, 1) << dashed.err;
    EXPECT_NE(dashed.err.find("--json"), std::string::npos) << dashed.err;
    // -o FILE, -oFILE and --output=FILE all write the file.
    for (std::string o : {"-o " + Quote((dir / "a").string()), "-o" + Quote((dir / "b").string()),
                          "--output=" + Quote((dir / "c").string())}) {
        EXPECT_EQ(Corvelimport("case " + file + " " + o).status, 0) << o;
    }
    // The three files are compared with each other as text, so each spelling must have written its
    // own file and with the same content.
    EXPECT_EQ(ReadFile(dir / "a"), ReadFile(dir / "b"));
    EXPECT_EQ(ReadFile(dir / "a"), ReadFile(dir / "c"));
}

TEST_F(OptionsTest, UsageErrorsSayWhatIsWrongAndSuggest) {
    // One wrong command line and a part of the message it must give. The text is looked for
    // anywhere in stderr, so it may leave out the start or the end of the message.
    struct Case {
        std::string args;
        std::string says;
    };
    // The test creates none of these files, so the usage check has to come before a file is
    // opened. --out is refused although it is a prefix of --output: options cannot be shortened.
    // --version has two meanings: alone it prints the program's version, with a command it takes a
    // value.
    const Case cases[] = {
        {"case a.json --jsno", "unknown option --jsno (did you mean --json?)"},
        {"case a.json --outptu x", "(did you mean --output?)"},
        {"case a.json --out x", "(did you mean --output?)"},
        {"caes a.json", "unknown command \"caes\" (did you mean case?)"},
        {"case a.json --frobnicate", "unknown option --frobnicate"},
        {"case a.json --json=yes", "--json takes no value"},
        {"case a.json --model=", "--model needs a value"},
        {"case", "case needs a FILE"},
        {"attach a.json", "attach needs --version V"},
        {"case a.json --version", "--version needs a value"},
        {"proii a.json --version 38.0", "--version does not go with the proii command"},
        {"workbook a.xlsx --refresh c.json", "--refresh does not go with the workbook command"},
        {"case a.json b.json", "unexpected argument \"b.json\""},
        {"-x", "unknown option -x"},
        {"--version case a.json", "--version needs a value (V)"},
        {"a.json --json", "unknown command \"a.json\" (a FILE follows its command: corvelimport case FILE"},
    };
    for (const Case& c : cases) {
        Result r = Corvelimport(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        // rfind with position 0 can match only at the start, so this is a "starts with" check.
        EXPECT_EQ(r.err.rfind("corvelimport: ", 0), 0u) << c.args << ": " << r.err;
        // The second line points at the help of the command that was named.
        std::string word = c.args.substr(0, c.args.find(' '));
        // For a lone "case", find gives npos and substr keeps the whole word. Args that start with
        // anything else, such as "caes" or "--version case a.json", are checked against the
        // general form, which is also the beginning of each command's usage line.
        std::string usage = word == "case" || word == "attach" || word == "proii" || word == "workbook"
                                ? "corvelimport: usage: corvelimport " + word + " "
                                : "corvelimport: usage: corvelimport ";
        EXPECT_NE(r.err.find(usage), std::string::npos) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
    }
    // A far-off word gets no suggestion.
    EXPECT_EQ(Corvelimport("case a.json --frobnicate").err.find("did you mean"), std::string::npos);
}

TEST_F(OptionsTest, HelpOfTheProgramAndOfEachCommand) {
    Result all = Corvelimport("--help");
    ASSERT_EQ(all.status, 0);
    EXPECT_TRUE(all.err.empty());
    for (const char* option :
         {"--json", "--output", "--csv", "--quiet", "--verbose", "--refresh", "--flowsheet"})
        EXPECT_NE(all.out.find(option), std::string::npos) << option;
    // Help wins over the rest of the line: x.json is not created here, and the status must still
    // be 0.
    for (const char* args : {"case --help", "help case", "-h case", "case x.json --help"}) {
        Result r = Corvelimport(args);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_NE(r.out.find("corvelimport case FILE"), std::string::npos) << args;
        EXPECT_NE(r.out.find("--refresh"), std::string::npos) << args;
        // Help for one command must not list the synopsis of another.
        EXPECT_EQ(r.out.find("corvelimport workbook"), std::string::npos) << args;
    }
    // The workbook command's help lists only what goes with it.
    Result workbook = Corvelimport("workbook -h");
    EXPECT_EQ(workbook.out.find("--refresh"), std::string::npos);
    EXPECT_NE(workbook.out.find("--csv"), std::string::npos);
    Result version = Corvelimport("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("corvelimport ", 0), 0u);
}

// The manual page, docs/cli.md and the README describe every command and option as --help
// lists them: the same synopsis lines, and each option with its short form and value name.
TEST_F(OptionsTest, TheManualPageAndTheDocsMatchTheHelp) {
    // The help text is the reference. Each synopsis and option found in it is rebuilt in the
    // notation of the manual page and of the Markdown files, then searched for there.
    std::string help = Corvelimport("--help").out;
    std::string man = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "docs" / "corvelimport.1");
    std::string doc = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "docs" / "cli.md");
    std::string readme = ReadFile(fs::path(CORVEL_SOURCE_DIR) / "README.md");
    ASSERT_FALSE(man.empty());
    // The manual page as text: no font changes, "\-" as "-".
    std::string plainMan;
    for (size_t i = 0; i < man.size(); ++i) {
        // A font change such as \fB has three characters: two are skipped here and the third by
        // the loop's own ++i. So "\fB\-\-json\fR" becomes "--json". Near the end of the text
        // compare just sees fewer characters, so it cannot read past it.
        if (man.compare(i, 2, "\\f") == 0) {
            i += 2;
        } else if (man.compare(i, 2, "\\-") == 0) {
            plainMan += '-';
            ++i;
        } else {
            plainMan += man[i];
        }
    }
    std::istringstream lines(help);
    size_t synopses = 0, options = 0;
    bool inOptions = false;
    for (std::string line; std::getline(lines, line);) {
        // From here on lines are read as options. The heading itself has no indent, so the option
        // part below skips it.
        if (line == "options:") inOptions = true;
        // Lines with " | " or COMMAND are general forms and not the synopsis of one command, so
        // they are not looked up.
        if (!inOptions && line.rfind("  corvelimport ", 0) == 0 && line.find(" | ") == std::string::npos &&
            line.find("COMMAND") == std::string::npos) {
            std::string synopsis = line.substr(2);
            // ".B corvelimport case" and the rest of the line below it.
            std::string second = synopsis.substr(13, synopsis.find(' ', 13) - 13);
            // The 13 above is the length of "corvelimport ". For "corvelimport case FILE" second
            // is "case", head is "corvelimport case" and rest is "FILE". When the second word
            // starts with '[' there is no command, and rest begins at that bracket. Text must
            // follow the head, or substr throws.
            std::string head = second[0] == '[' ? "corvelimport" : "corvelimport " + second;
            std::string rest = synopsis.substr(head.size() + 1);
            EXPECT_NE(plainMan.find(".B " + head + "\n" + rest + "\n"), std::string::npos)
                << "the manual page's synopsis lacks " << synopsis;
            // Four spaces make a code block in Markdown, so the synopsis must stand in one.
            EXPECT_NE(doc.find("    " + synopsis), std::string::npos) << "docs/cli.md lacks " << synopsis;
            EXPECT_NE(readme.find("    " + synopsis), std::string::npos) << "README.md lacks " << synopsis;
            ++synopses;
        }
        // Each line indented by two spaces is taken as an option, so a description wrapped onto a
        // second line would count as one too. Both layouts below have the long name at column 6;
        // searching for two spaces from there skips the indent and finds the end of the left
        // column.
        if (!inOptions || line.rfind("  ", 0) != 0) continue;
        // "  -o, --output FILE   ..." or "      --json   ...".
        std::string left = line.substr(2, line.find("  ", 6) - 2);
        while (!left.empty() && left[0] == ' ') left.erase(0, 1);
        // "-o, --output FILE" gives letter "-o"; dropping the four characters "-o, " leaves
        // longForm "--output FILE", then name "--output" and value "FILE". "--json" gives an empty
        // letter and an empty value.
        std::string letter = left.rfind("-", 0) == 0 && left[1] != '-' ? left.substr(0, 2) : "";
        std::string longForm = letter.empty() ? left : left.substr(4);
        std::string name = longForm.substr(0, longForm.find(' '));
        std::string value = longForm.size() > name.size() ? longForm.substr(name.size() + 1) : "";
        // .BR alternates bold and roman, and the quotes keep the spaces: .BR -o ", " --output "
        // FILE". An option without a short form is simply .B --json.
        std::string manHead = letter.empty() ? ".B " + name + (value.empty() ? "" : " " + value)
                                             : ".BR " + letter + " \", \" " + name +
                                                   (value.empty() ? "" : " \" " + value + "\"");
        EXPECT_NE(plainMan.find(".TP\n" + manHead + "\n"), std::string::npos)
            << "the manual page lacks " << manHead;
        // The first cell of a Markdown table row, such as | `-o`, `--output FILE` |.
        std::string docHead = "| " + (letter.empty() ? "" : "`" + letter + "`, ") + "`" + longForm + "` |";
        EXPECT_NE(doc.find(docHead), std::string::npos) << "docs/cli.md lacks " << docHead;
        ++options;
    }
    // Without these counts the test would pass if the help changed its layout and the loop matched
    // nothing. Adding a command or an option means raising them.
    EXPECT_EQ(synopses, 5u);
    EXPECT_EQ(options, 13u);
}

// --quiet leaves only errors; --verbose adds the library's console lines, with the prefix.
TEST_F(OptionsTest, QuietAndVerbose) {
    Result normal = Corvelimport("case " + Example("case.json"));
    ASSERT_EQ(normal.status, 0);
    // The import ends with status 0 and still reports a failure on stderr, so the same input shows
    // what --quiet takes away.
    EXPECT_NE(normal.err.find("corvelimport: failed: "), std::string::npos) << normal.err;
    EXPECT_EQ(normal.err.find("extraction time"), std::string::npos) << normal.err;
    Result verbose = Corvelimport("case " + Example("case.json") + " -v");
    EXPECT_NE(verbose.err.find("corvelimport: Vantor extraction time (ms) : "), std::string::npos)
        << verbose.err;
    Result quiet = Corvelimport("case " + Example("case.json") + " --quiet");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_TRUE(quiet.err.empty()) << quiet.err;
    Result quietError = Corvelimport("case " + Quote((dir / "missing.json").string()) + " -q");
    EXPECT_EQ(quietError.status, 1);
    EXPECT_NE(quietError.err.find("missing.json"), std::string::npos);
    // The quiet run is left out because its stderr is empty.
    for (const std::string& line : {normal.err, verbose.err, quietError.err}) {
        std::istringstream lines(line);
        for (std::string one; std::getline(lines, one);) EXPECT_EQ(one.rfind("corvelimport: ", 0), 0u) << one;
    }
}
// A long import on a terminal shows one progress line, redrawn in place and cleared at the end;
// into a file (as in every other test) it shows nothing.
TEST_F(OptionsTest, ProgressOnlyOnATerminal) {
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no script(1) to make a terminal";
    std::string text =
        R"({"format": 1, "components": ["Water"], "units": [{"name": "U", "type": "HEATER"}], "streams": [)";
    // Thousands of streams, all from the one unit, keep the import busy long enough for progress
    // to be drawn.
    for (int i = 0; i < 8000; ++i)
        text += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                R"(", "class": "MATERIALSTREAM", "temperature": 300, "pressure": 1e5, "massFlow": 1,
                     "composition": [1], "from": "U"})";
    std::string file = Write("big.json", text + "]}");
    fs::path typescript = dir / "typescript";
    std::string inner =
        Quote(CORVELIMPORT_EXE) + " case " + Quote(file) + " -o " + Quote((dir / "view").string());
    // script runs the command on a pseudo-terminal and records what it prints. -e passes on the
    // command's exit status, which the assertion below relies on. inner is quoted as a whole
    // because two shells parse it in turn.
    std::string cmd = "env -u CORVELINT_REGISTRY script -qec " + Quote(inner) + " " +
                      Quote(typescript.string()) + " </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string terminal = ReadFile(typescript);
    size_t first = terminal.find("\rcorvelimport: ");
    ASSERT_NE(first, std::string::npos) << terminal.substr(0, 2000);
    // The last digit is left open, so totals from 8,000 to 8,009 match and the units may be
    // counted along with the streams.
    EXPECT_NE(terminal.find(" of 8,00", first), std::string::npos) << terminal.substr(first, 300);
    EXPECT_NE(terminal.find(" objects", first), std::string::npos) << terminal.substr(first, 300);
    // Carriage return, then the escape sequence that erases to the end of the line.
    EXPECT_NE(terminal.find("\r\033[K", first), std::string::npos);  // cleared at the end
    // At most ten redraws a second: far fewer lines than objects.
    size_t redraws = 0;
    // Each search starts one past the last match, so the first line is not counted. At ten redraws
    // a second the limit of 200 allows for a run of about 20 s.
    for (size_t at = first; (at = terminal.find("\rcorvelimport: ", at + 1)) != std::string::npos;) ++redraws;
    EXPECT_LT(redraws, 200u);

    Result piped = Corvelimport("case " + Quote(file) + " -o " + Quote((dir / "view2").string()));
    ASSERT_EQ(piped.status, 0) << piped.err;
    // Progress is redrawn with carriage returns, so a single one here would mean that it leaked
    // into redirected output.
    EXPECT_EQ(piped.err.find('\r'), std::string::npos);
    Result quiet = Corvelimport("case " + Quote(file) + " -q -o " + Quote((dir / "view3").string()));
    EXPECT_TRUE(quiet.err.empty());
}
}  // namespace
