// Error messages of the host's modelling framework.
//
// `ErrorMsg(key, argument)` turns a message key into the text a user reads, through the
// framework's message table, and hands it to the host's message sink. A host (the command-line
// host) or a test installs the sink; without one, the text goes to standard error as one line.
// An unknown key is reported as it stands, with its argument, so nothing is lost.
#pragma once

#include <functional>
#include <string>

// The message table's keys that the library and the stand-in component use.
inline constexpr const char* kMsgNoVantorVersion = "NoVantorVersion";
inline constexpr const char* kMsgIncorrectVantorVersion = "IncorrectVantorVersion";
inline constexpr const char* kMsgCaseFileError = "CaseFileError";
inline constexpr const char* kMsgUnknownFlowsheet = "UnknownFlowsheet";
inline constexpr const char* kMsgWorkbookError = "WorkbookError";

struct FrameworkMessage {
    std::string key;       // the message key as passed
    std::string argument;  // the argument as passed ("" for none)
    std::string text;      // the text the user reads
};

using MessageSink = std::function<void(const FrameworkMessage&)>;

// Reports one message. `argument` may be null.
void ErrorMsg(const char* key, const char* argument = nullptr);

// The text the message table gives for a key and argument (without reporting it).
std::string FormatErrorMsg(const char* key, const char* argument);

// Installs the host's sink and returns the previous one (an empty function restores the default).
MessageSink SetMessageSink(MessageSink sink);
