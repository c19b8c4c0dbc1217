// Error messages: keys turned into texts through the message table and handed to the host's sink.
#include "platform/framework/errormsg.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {
// The framework's message table: key -> text, where "%s" stands for the argument.
const std::unordered_map<std::string, std::string>& Table() {
    static const std::unordered_map<std::string, std::string> table = {
        {kMsgNoVantorVersion,
         "No Vantor version is configured: set \"VantorVersion\" (0 to 5) in the host settings."},
        {kMsgIncorrectVantorVersion,
         "Vantor version %s is not installed correctly: its folders are missing from the registry."},
        {kMsgCaseFileError, "The case file could not be read: %s"},
        {kMsgUnknownFlowsheet, "The selection names a flowsheet the case does not have: %s"},
        {kMsgWorkbookError, "The workbook cannot be imported: %s"},
        {"MissingPointer", "Internal error: a required object is missing (%s)."},
    };
    return table;
}

MessageSink& Sink() {
    // Starts out empty, which ErrorMsg takes as the sign to write to standard error.
    static MessageSink sink;
    return sink;
}
}  // namespace

std::string FormatErrorMsg(const char* key, const char* argument) {
    std::string k = key ? key : "";
    std::string arg = argument ? argument : "";
    auto it = Table().find(k);
    // An unknown key is still readable: key "Foo" with argument "bar" gives "Foo: bar", and with
    // no argument just "Foo".
    if (it == Table().end()) return arg.empty() ? k : k + ": " + arg;
    std::string text = it->second;
    size_t at = text.find("%s");
    // Only the first placeholder is filled, and the argument goes in as plain text, so a "%s"
    // inside the argument stays as it is. A table text without a placeholder, such as the one for
    // kMsgNoVantorVersion, drops the argument.
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

void ErrorMsg(const char* key, const char* argument) {
    // Null pointers become empty texts here, so a sink gets three valid strings that the message
    // owns.
    FrameworkMessage m{key ? key : "", argument ? argument : "", FormatErrorMsg(key, argument)};
    if (Sink())
        Sink()(m);
    else
        std::fprintf(stderr, "%s\n", m.text.c_str());
}

MessageSink SetMessageSink(MessageSink sink) {
    // The old sink is moved out before the new one goes in, so a caller can hand the result back
    // later to restore it.
    MessageSink previous = std::move(Sink());
    Sink() = std::move(sink);
    return previous;
}
