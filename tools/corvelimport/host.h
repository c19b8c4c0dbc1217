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
    std::string file;    // as shown to the user
    bool hasText = false;
    std::string text;
    std::vector<std::string> failed;
};

class Host {
  public:
    // Installs the message sinks and loads the model and the settings that the options name;
    // false with a reason.
    bool Prepare(const Options& options, std::string* error);
    // Loads the registry, once; only the imports that go through the registry call it.
    bool PrepareRegistry(std::string* error);

    Case& TheCase() { return *m_case; }
    Model& TheModel() { return *m_model; }
    TolvanInterface& Interface() { return *m_interface; }
    // Empties the case for the next import and drops the refresh state.
    void ResetCase();

    // The files a run with these options reads (those that exist), whatever the command.
    static std::vector<std::string> InputFiles(const Options& options);
    // The registry file these options name: --registry, else $CORVELINT_REGISTRY, else the default.
    static std::string RegistryFile(const Options& options);
    // The settings file these options name ("" when there is none).
    static std::string SettingsFile(const Options& options);
    const std::string& RegistryFile() const { return m_registry; }
    const std::string& SettingsFile() const { return m_settings; }

  private:
    std::unique_ptr<Model> m_model;
    std::unique_ptr<Case> m_case;
    std::unique_ptr<TolvanInterface> m_interface;
    std::string m_registry;
    std::string m_settings;
    bool m_registryLoaded = false;
};

// Runs the import that `options` names into the host's case, with `shownFile` as the file's
// name in messages and views. Reports failures on standard error as they happen.
ImportResult RunImport(Host& host, const Options& options, const std::string& shownFile);
