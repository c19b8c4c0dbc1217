// Why a simulator import did not start: the registry keys, folders and files that the start
// looked for and that are not there.
//
// The library reports a failed start with a status, an error key and at most a generic message
// ("not installed correctly", "not registered"). These functions look again, in the order the
// start looks, and report the first thing that is missing as a reason (report.h), which the
// host's refusal carries: the registry file and the key or value, or the file that a value names.
// They report nothing when everything is there (the component itself has then said why). They
// only read the registry that the host loaded.
#pragma once

#include <string>

// The simulator start of `version` ("38.0"): its folders, the solver's folder, the component
// library in the simulator's folder and the component's ProgID.
void ExplainSimulatorStart(const std::string& registryFile, const std::string& version);

// A class created by ProgID (the running simulator, the PRO/II component): the ProgID's CLSID,
// the class's library and the file it names. `what` says what the class is, for the message.
void ExplainRegisteredClass(const std::string& registryFile, const std::string& progId,
                            const std::string& what);
