// The command-line parser of corvelimport and its help texts, both read from one option table.
#include "options.h"

#include <algorithm>
#include <cstring>

namespace {
// Turns the command line into an Options value and writes the help from the same two tables, one
// of options and one of commands. Parser works in two passes: ReadArguments splits the line into
// options and plain words without touching Options, then Apply finds the command among the plain
// words, checks the options against it and stores their values. The split is what lets options
// stand before the command. A failure travels as false plus a text in m_error, which Parse hands
// to the caller with the command whose usage to show.
enum Scope : unsigned { kExample = 1, kCase = 2, kAttach = 4, kProII = 8, kWorkbook = 16, kAll = 31 };

// A non-null `value` is what makes the parser demand an argument. Apply stores through `flag` or
// `text`; an entry with neither pointer is handled there by its name, as "flowsheet" and "help"
// are.
struct OptionSpec {
    const char* name;   // without the leading "--"
    char letter;        // the short form, or 0
    const char* value;  // the value's name in the help, or nullptr for a flag
    unsigned scope;     // the commands it goes with
    const char* help;
    bool Options::*flag = nullptr;         // what a flag sets
    std::string Options::*text = nullptr;  // where a value goes (--flowsheet adds to a list)
};

// The order here is the order in the help, and on equal distance Suggestion prefers the earlier
// entry. An entry that sets `text` must pass nullptr for `flag` to reach it.
const OptionSpec kOptions[] = {
    {"json", 0, nullptr, kAll, "print the JSON view instead of the table", &Options::json},
    {"pretty", 0, nullptr, kAll,
     "indent the JSON view, two spaces a level (default: compact, one line an import)", &Options::pretty},
    {"output", 'o', "FILE", kAll,
     "write the view to FILE (- is standard output), replaced only after a good import", nullptr,
     &Options::output},
    {"csv", 0, "DIR", kAll, "write one CSV file per item class into DIR", nullptr, &Options::csvDir},
    {"model", 0, "MODEL.json", kAll, "the model (default: the built-in model)", nullptr, &Options::model},
    {"settings", 0, "FILE", kAll, "host settings, a JSON object (default: the installed settings.json)",
     nullptr, &Options::settings},
    {"registry", 0, "FILE.reg", kAll,
     "the registry file (default: $CORVELINT_REGISTRY, else the example registry)", nullptr,
     &Options::registry},
    {"version", 0, "V", kCase | kAttach,
     "simulator version: a text such as 38.0, or the setting index 0 to 5", nullptr, &Options::version},
    {"flowsheet", 0, "NAME", kCase | kAttach, "import only this flowsheet (repeatable)"},
    {"refresh", 0, "CASE.json", kCase, "refresh the case read from CASE.json (as written by --json) in place",
     nullptr, &Options::refreshFrom},
    {"quiet", 'q', nullptr, kAll, "say nothing on standard error but errors", &Options::quiet},
    {"verbose", 'v', nullptr, kAll, "also show the library's console lines (such as the extraction time)",
     &Options::verbose},
    {"help", 'h', nullptr, kAll, "show this help"},
};

// `scope` is a single bit here, tested with & against the set of bits in OptionSpec::scope.
struct CommandSpec {
    const char* word;
    Command command;
    unsigned scope;
    const char* synopsis;
    const char* what;
};

// The example must stay first: CommandOf falls back to this row and Apply starts from it when no
// command is given.
const CommandSpec kCommands[] = {
    {"", Command::Example, kExample, "corvelimport [options]",
     "import the bundled example case and workbook"},
    {"case", Command::Case, kCase,
     "corvelimport case FILE [--version V] [--flowsheet NAME]... [--refresh CASE.json] [options]",
     "import a simulation file through the data-extraction component"},
    {"attach", Command::Attach, kAttach,
     "corvelimport attach FILE --version V [--flowsheet NAME]... [options]",
     "open FILE in a running simulator and import from it"},
    {"proii", Command::ProII, kProII, "corvelimport proii FILE [options]",
     "import a PRO/II case through its registered component"},
    {"workbook", Command::Workbook, kWorkbook, "corvelimport workbook FILE [options]",
     "import a heat-exchanger network workbook (.xlsx, .xlsm)"},
};

// Command::Help and Command::ProgramVersion have no row of their own and get the example's.
const CommandSpec& CommandOf(Command c) {
    for (const CommandSpec& spec : kCommands)
        if (spec.command == c) return spec;
    return kCommands[0];
}

// The example's empty word is skipped, or an empty argument would name it.
const CommandSpec* CommandNamed(const std::string& word) {
    for (const CommandSpec& spec : kCommands)
        if (*spec.word && word == spec.word) return &spec;
    return nullptr;
}

// The edit distance of two short words, for "did you mean".
size_t Distance(const std::string& a, const std::string& b) {
    // One row of the table is enough: after step i, row[j] is the distance between the first i
    // letters of `a` and the first j of `b`.
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            // At this point row[j] is still the previous step's value, row[j - 1] is already this
            // step's, and `diagonal` is the previous step's row[j - 1], saved before it was
            // overwritten.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean X?)" for the nearest of `known` when it is near enough, else "".
std::string Suggestion(const std::string& word, const std::vector<std::string>& known) {
    std::string best;
    size_t bestDistance = std::string::npos;
    for (const std::string& k : known) {
        size_t d = Distance(word, k);
        // A prefix counts as near: "--out" means "--output".
        if (k.compare(0, word.size(), word) == 0 && word.size() >= 3) d = 1;
        // Strictly less, so the first of equals wins: "--ver" is a prefix of both "--version" and
        // "--verbose", each counted as 1, and the earlier "--version" is suggested.
        if (d < bestDistance) bestDistance = d, best = k;
    }
    // Two edits are allowed up to 8 characters, then a third of the length: 9 characters allow 3.
    // The dashes of an option count in that length.
    return bestDistance <= std::max<size_t>(2, word.size() / 3) ? " (did you mean " + best + "?)" : "";
}

std::string SuggestOption(const std::string& option) {
    std::vector<std::string> known;
    for (const OptionSpec& o : kOptions) known.push_back(std::string("--") + o.name);
    return Suggestion(option, known);
}

std::string SuggestCommand(const std::string& word) {
    std::vector<std::string> known;
    // The empty word must not be a candidate: it is within two edits of each one- or two-letter
    // word and would be suggested as nothing.
    for (const CommandSpec& c : kCommands)
        if (*c.word) known.push_back(c.word);
    return Suggestion(word, known);
}

// Only the full name matches; a shortened one such as "--out" gets a suggestion, not the option.
const OptionSpec* LongOption(const std::string& name) {
    for (const OptionSpec& o : kOptions)
        if (name == o.name) return &o;
    return nullptr;
}

const OptionSpec* ShortOption(char letter) {
    for (const OptionSpec& o : kOptions)
        if (o.letter && o.letter == letter) return &o;
    return nullptr;
}

// One option as the user wrote it, and its value if it has one.
struct Given {
    // Points into kOptions, which lives as long as the program.
    const OptionSpec* spec;
    std::string spelled;  // "--output" or "-o"
    std::string value;
};

// Good for one command line: the lists below only grow, so a second Parse would still hold the
// first one's options.
class Parser {
  public:
    // Skips the program's name, so argc must be at least 1.
    Parser(int argc, char** argv) : m_args(argv + 1, argv + argc) {}

    bool Parse(Options* o, std::string* error, Command* command);

  private:
    // The false result lets a caller write `return Fail(...)`.
    bool Fail(std::string why) {
        m_error = std::move(why);
        return false;
    }
    bool TakeValue(const OptionSpec& spec, const std::string& spelled, size_t* i, Given* given);
    bool ReadArguments();
    bool Apply(Options* o);

    std::vector<std::string> m_args;
    std::vector<Given> m_given;
    // The command word, if there is one, then its FILE; Apply checks their number.
    std::vector<std::string> m_positional;
    bool m_programVersion = false;  // "--version" with no value: the program's own version
    bool m_help = false;
    std::string m_error;
};

// A value as the next argument. An option there is not taken as a value ("--output --json" is
// a mistake, not a file named "--json"); "--output=--json" says it on purpose.
bool Parser::TakeValue(const OptionSpec& spec, const std::string& spelled, size_t* i, Given* given) {
    // A lone "-" fails the length test below and so is taken as a value, which makes "-o -" work.
    const bool isVersion = std::strcmp(spec.name, "version") == 0;
    // No simulator version is named like a command: "--version case FILE" lacks the version.
    if (*i + 1 >= m_args.size() || (m_args[*i + 1].size() > 1 && m_args[*i + 1][0] == '-') ||
        (isVersion && CommandNamed(m_args[*i + 1]))) {
        // The index is not advanced, so the next argument is still read as an option or command in
        // its own right. Whether a bare --version is right depends on the command, which only
        // Apply knows.
        if (isVersion) {
            m_programVersion = true;
            return true;
        }
        // The hint gives the long form even for "-o", because "-o=X" would be read as the value
        // "=X".
        if (*i + 1 < m_args.size())
            return Fail(spelled + " needs a value, not the option " + m_args[*i + 1] + " (write --" +
                        spec.name + "=" + m_args[*i + 1] + " if that is the value)");
        return Fail(spelled + " needs a value (" + spec.value + ")");
    }
    // Advancing the caller's index keeps ReadArguments from reading the value again as an
    // argument.
    given->value = m_args[++*i];
    m_given.push_back(*given);
    return true;
}

bool Parser::ReadArguments() {
    bool optionsEnded = false;
    for (size_t i = 0; i < m_args.size(); ++i) {
        const std::string& a = m_args[i];
        // After "--" even a word with a leading dash is plain, so such a file can be named. A lone
        // "-" is plain too.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            m_positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a[1] == '-') {
            // Only the first "=" splits: "--output=a=b" has "=" at 8, so the name is the 6 letters
            // from 2, "output", and the value is "a=b".
            size_t eq = a.find('=');
            std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const OptionSpec* spec = LongOption(name);
            std::string spelled = "--" + name;
            if (!spec) return Fail("unknown option " + spelled + SuggestOption(spelled));
            Given given{spec, spelled, ""};
            if (eq != std::string::npos) {
                if (!spec->value) return Fail(spelled + " takes no value");
                given.value = a.substr(eq + 1);
                if (given.value.empty()) return Fail(spelled + " needs a value (" + spec->value + ")");
                m_given.push_back(given);
            } else if (spec->value) {
                if (!TakeValue(*spec, spelled, &i, &given)) return false;
            } else {
                m_given.push_back(given);
            }
            continue;
        }
        // Short options, bundled as in "-qo FILE" or "-oFILE".
        for (size_t k = 1; k < a.size(); ++k) {
            const OptionSpec* spec = ShortOption(a[k]);
            std::string spelled = std::string("-") + a[k];
            // For the first letter the whole argument is tried with one more dash, so "-json"
            // suggests "--json".
            if (!spec) return Fail("unknown option " + spelled + (k == 1 ? SuggestOption("-" + a) : ""));
            Given given{spec, spelled, ""};
            if (!spec->value) {
                m_given.push_back(given);
                continue;
            }
            // The rest of the argument is the value, not more letters: "-qo" ends in an option
            // that wants the next argument, while "-oq" writes to a file named "q".
            if (k + 1 < a.size()) {
                given.value = a.substr(k + 1);
                m_given.push_back(given);
            } else if (!TakeValue(*spec, spelled, &i, &given)) {
                return false;
            }
            break;
        }
    }
    return true;
}

bool Parser::Apply(Options* o) {
    // The index of the first plain word not yet used.
    size_t next = 0;
    const CommandSpec* command = &kCommands[0];
    if (!m_positional.empty()) {
        const std::string& word = m_positional[0];
        // "help" is not in kCommands and must be caught before the lookup; "help case" then gives
        // the same as "case --help".
        if (word == "help") {
            m_help = true;
            next = 1;
            if (m_positional.size() > 1) {
                const CommandSpec* about = CommandNamed(m_positional[1]);
                if (!about)
                    return Fail("unknown command \"" + m_positional[1] + "\"" +
                                SuggestCommand(m_positional[1]));
                command = about;
                next = 2;
            }
        } else {
            command = CommandNamed(word);
            if (!command) {
                command = &kCommands[0];
                std::string hint = SuggestCommand(word);
                // A FILE named without its command.
                if (hint.empty() && word.find_first_of("./") != std::string::npos)
                    hint =
                        " (a FILE follows its command: corvelimport case FILE, or attach, proii, workbook)";
                return Fail("unknown command \"" + word + "\"" + hint);
            }
            next = 1;
        }
    }
    // Set before the checks below, because Parse reads it after a failure to choose the usage
    // line.
    o->command = command->command;
    // Help is settled before the checks on FILE and scope, so "case --help" works without a FILE.
    for (const Given& g : m_given) m_help = m_help || std::strcmp(g.spec->name, "help") == 0;
    if (m_help) {
        o->helpFor = command->command;
        o->command = Command::Help;
        return true;
    }
    if (m_programVersion) {
        // A bare --version asks for the program's version only when no command is named; beside
        // one, it is a simulator version with its value left out.
        if (command->command != Command::Example) return Fail("--version needs a value (V)");
        o->command = Command::ProgramVersion;
        return true;
    }
    if (next < m_positional.size()) {
        if (command->command == Command::Example)
            return Fail("unexpected argument \"" + m_positional[next] + "\"");
        o->file = m_positional[next++];
    }
    if (next < m_positional.size()) return Fail("unexpected argument \"" + m_positional[next] + "\"");
    // An empty FILE argument counts as none.
    if (command->command != Command::Example && o->file.empty())
        return Fail(std::string(command->word) + " needs a FILE");

    for (const Given& g : m_given) {
        // For example, --refresh has scope 2 and attach is 4, so 2 & 4 is 0 and it is refused;
        // --version has 2 + 4 = 6 and passes.
        if (!(g.spec->scope & command->scope))
            return Fail(g.spelled + " does not go with " +
                        (*command->word ? "the " + std::string(command->word) + " command"
                                        : std::string("the example import")));
        // A repeated text option keeps its last value, while each --flowsheet is added to the
        // list.
        if (g.spec->flag)
            o->*g.spec->flag = true;
        else if (g.spec->text)
            o->*g.spec->text = g.value;
        else if (std::strcmp(g.spec->name, "flowsheet") == 0)
            o->flowsheets.push_back(g.value);
    }
    if (o->quiet && o->verbose) return Fail("--quiet and --verbose do not go together");
    if (o->command == Command::Attach && o->version.empty()) return Fail("attach needs --version V");
    return true;
}

bool Parser::Parse(Options* o, std::string* error, Command* command) {
    if (!ReadArguments()) {
        // The command the line names, for the usage line: the first word that is one.
        *error = m_error;
        // The raw arguments are searched, since the failed pass may have stopped before it reached
        // the command.
        for (const std::string& a : m_args)
            if (const CommandSpec* spec = CommandNamed(a)) {
                *command = spec->command;
                break;
            }
        return false;
    }
    if (!Apply(o)) {
        *error = m_error;
        *command = o->command == Command::Help ? o->helpFor : o->command;
        return false;
    }
    return true;
}

std::string OptionLine(const OptionSpec& o) {
    std::string left = o.letter ? std::string("-") + o.letter + ", " : "    ";
    left += std::string("--") + o.name + (o.value ? std::string(" ") + o.value : "");
    // Pads to 26 columns so the help texts line up, with at least two spaces after a longer entry:
    // "-o, --output FILE" is 17 long and becomes 26.
    left.resize(std::max<size_t>(left.size() + 2, 26), ' ');
    return "  " + left + o.help + "\n";
}
}  // namespace

// On nullopt, `error` holds the reason and `command` the one whose usage line to show, the
// example's when none was recognized.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error, Command* command) {
    Options o;
    *command = Command::Example;
    Parser parser(argc, argv);
    if (!parser.Parse(&o, error, command)) return std::nullopt;
    return o;
}

std::string CommandWord(Command command) {
    return CommandOf(command).word;
}

std::string Synopsis(Command command) {
    return CommandOf(command).synopsis;
}

std::string HelpText(Command command) {
    const CommandSpec& spec = CommandOf(command);
    std::string out = "usage:\n";
    if (spec.command == Command::Example) {
        for (const CommandSpec& c : kCommands) {
            std::string line = std::string("  ") + c.synopsis;
            out += line + "\n      " + c.what + "\n";
        }
        out += "  corvelimport --help | --version\n      this help, or the program's version\n";
        out += "  corvelimport COMMAND --help\n      the help of one command\n";
    } else {
        out += std::string("  ") + spec.synopsis + "\n      " + spec.what + "\n";
    }
    out += "options:\n";
    // The general help lists the whole table; a command's help lists only the options whose scope
    // includes its bit, the same test Apply makes.
    for (const OptionSpec& o : kOptions)
        if (spec.command == Command::Example || (o.scope & spec.scope)) out += OptionLine(o);
    // The exit statuses named here are those main returns, and must change with them.
    out +=
        "Options may stand before or after the command; --option=VALUE is the same as --option VALUE;\n"
        "-- ends the options.\n"
        "exit status: 0 imported, 1 the import failed, 2 bad usage\n";
    return out;
}
