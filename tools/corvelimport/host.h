// The host's side of an import: the model, the settings, the registry and the message sinks
// that the library and the component report through, and the case the import fills.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "options.h"
#include "platform/framework/case.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"

struct ImportResult {
    bool ok = false;
    std::string source;  // "case", "attach", "proii" or "workbook"
    std::string file;
    bool hasText = false;
    std::string text;
    std::vector<std::string> failed;
};

class Host {
public:
    // Loads the model, settings and registry that the options name; false with a reason.
    bool Prepare(const Options& options, std::string* error);

    Case& TheCase() { return *m_case; }
    Model& TheModel() { return *m_model; }
    TolvanInterface& Interface() { return *m_interface; }
    // Empties the case for the next import and drops the refresh state.
    void ResetCase();

private:
    std::unique_ptr<Model> m_model;
    std::unique_ptr<Case> m_case;
    std::unique_ptr<TolvanInterface> m_interface;
};

// Runs the import that `options` names into the host's case. Reports failures on standard
// error as they happen.
ImportResult RunImport(Host& host, const Options& options);
