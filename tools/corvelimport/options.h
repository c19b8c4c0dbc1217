// The command line of corvelimport: what to import, from where, and how to show it.
//
// The syntax is the GNU one: options may stand before or after the command and its FILE, a value
// follows its option as the next argument or after "=" (--output=FILE), "--" ends the options,
// and the short forms -o, -h, -q and -v stand for --output, --help, --quiet and --verbose.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command { Example, Case, Attach, ProII, Workbook, Help, ProgramVersion };

struct Options {
    Command command = Command::Example;
    Command helpFor = Command::Example;  // with Command::Help: the command whose help is asked for
    std::string file;
    std::string version;                  // simulator version text ("38.0") or setting index ("5")
    std::vector<std::string> flowsheets;  // the selection; empty means all
    std::string refreshFrom;              // a case JSON to refresh
    bool json = false;
    bool pretty = false;  // the JSON view indented instead of compact
    std::string output;   // "" is standard output
    std::string csvDir;   // "" writes no CSV
    std::string model;    // "" is the built-in default model
    std::string settings;
    std::string registry;
    bool quiet = false;    // only errors on standard error
    bool verbose = false;  // also the library's console lines
};

// Parses argv; on a usage error returns nothing and writes the reason (one line) to `error`,
// and to `command` the command the line named, if any, so that the caller can point at its help.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error, Command* command);

// The help text: of the program for Command::Example, else of the command.
std::string HelpText(Command command);

// The word that names a command on the command line ("case"); "" for the example import.
std::string CommandWord(Command command);

// The one-line synopsis of a command (of the program for Command::Example).
std::string Synopsis(Command command);
