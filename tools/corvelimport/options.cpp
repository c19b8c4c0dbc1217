#include "options.h"

#include <cstring>

namespace {
bool TakesValue(const std::string& option) {
    return option == "--version" || option == "--flowsheet" || option == "--refresh" || option == "--output" ||
           option == "--model" || option == "--settings" || option == "--registry";
}
}  // namespace

const char* UsageText() {
    return "usage:\n"
           "  corvelimport                                  import the bundled example case and workbook\n"
           "  corvelimport case FILE [--version V] [--flowsheet NAME]... [--refresh CASE.json] [options]\n"
           "  corvelimport attach FILE --version V [--flowsheet NAME]... [options]\n"
           "  corvelimport proii FILE [options]\n"
           "  corvelimport workbook FILE [options]\n"
           "  corvelimport --help | --version\n"
           "options:\n"
           "  --json               print JSON instead of the table\n"
           "  --output FILE        write the view to FILE instead of standard output\n"
           "  --model MODEL.json   the model (default: the built-in model)\n"
           "  --settings FILE      host settings, a JSON object (default: examples/settings.json)\n"
           "  --registry FILE.reg  the registry file (default: $CORVELINT_REGISTRY, else the example registry)\n"
           "  --version V          simulator version: a text such as 38.0, or the setting index 0 to 5\n"
           "  --flowsheet NAME     import only this flowsheet (repeatable)\n"
           "  --refresh CASE.json  refresh the case read from CASE.json (as written by --json) in place\n"
           "exit status: 0 imported, 1 the import failed, 2 bad usage\n";
}

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
    Options o;
    int i = 1;
    if (argc > 1 && argv[1][0] != '-') {
        std::string c = argv[1];
        if (c == "case") o.command = Command::Case;
        else if (c == "attach") o.command = Command::Attach;
        else if (c == "proii") o.command = Command::ProII;
        else if (c == "workbook") o.command = Command::Workbook;
        else if (c == "help") o.command = Command::Help;
        else {
            *error = "unknown command \"" + c + "\"";
            return std::nullopt;
        }
        i = 2;
    }
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.command = Command::Help;
            return o;
        }
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (TakesValue(a)) {
            if (a == "--version" && o.command == Command::Example) {
                o.command = Command::ProgramVersion;
                return o;
            }
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return std::nullopt;
            }
            std::string v = argv[++i];
            if (a == "--version") o.version = v;
            else if (a == "--flowsheet") o.flowsheets.push_back(v);
            else if (a == "--refresh") o.refreshFrom = v;
            else if (a == "--output") o.output = v;
            else if (a == "--model") o.model = v;
            else if (a == "--settings") o.settings = v;
            else if (a == "--registry") o.registry = v;
            continue;
        }
        if (!a.empty() && a[0] == '-') {
            *error = "unknown option " + a;
            return std::nullopt;
        }
        if (o.command == Command::Example || !o.file.empty()) {
            *error = "unexpected argument \"" + a + "\"";
            return std::nullopt;
        }
        o.file = a;
    }
    bool needsFile = o.command == Command::Case || o.command == Command::Attach || o.command == Command::ProII ||
                     o.command == Command::Workbook;
    if (needsFile && o.file.empty()) {
        *error = "the command needs a FILE";
        return std::nullopt;
    }
    if (o.command == Command::Attach && o.version.empty()) {
        *error = "attach needs --version V";
        return std::nullopt;
    }
    if (!o.refreshFrom.empty() && o.command != Command::Case) {
        *error = "--refresh goes with the case command";
        return std::nullopt;
    }
    if (!o.flowsheets.empty() && o.command != Command::Case && o.command != Command::Attach) {
        *error = "--flowsheet goes with the case and attach commands";
        return std::nullopt;
    }
    if (!o.version.empty() && o.command != Command::Case && o.command != Command::Attach) {
        *error = "--version V goes with the case and attach commands";
        return std::nullopt;
    }
    return o;
}
