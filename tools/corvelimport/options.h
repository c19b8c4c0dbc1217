// The command line of corvelimport: what to import, from where, and how to show it.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class Command { Example, Case, Attach, ProII, Workbook, Help, ProgramVersion };

struct Options {
    Command command = Command::Example;
    std::string file;
    std::string version;                  // simulator version text ("38.0") or setting index ("5")
    std::vector<std::string> flowsheets;  // the selection; empty means all
    std::string refreshFrom;              // a case JSON to refresh
    bool json = false;
    std::string output;                   // "" is standard output
    std::string model;                    // "" is the built-in default model
    std::string settings;
    std::string registry;
};

// Parses argv; on a usage error returns nothing and writes the reason to `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);

// The usage text.
const char* UsageText();
