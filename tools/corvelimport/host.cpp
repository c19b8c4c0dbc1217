#include "host.h"

#include <cstdio>
#include <filesystem>

#include "platform/framework/console.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/modelfile.h"
#include "platform/framework/settings.h"
#include "platform/win32/environment.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/registry.h"

extern const char* const kDefaultModelJson;

namespace {
std::string DefaultSettingsFile() { return std::string(CORVEL_SOURCE_DIR) + "/examples/settings.json"; }
std::string DefaultRegistryFile() { return std::string(CORVEL_BINARY_DIR) + "/examples/registry.reg"; }

void InstallSinks() {
    SetMessageSink([](const FrameworkMessage& m) { std::fprintf(stderr, "corvelimport: %s\n", m.text.c_str()); });
    SetMessageBoxSink([](const std::string& text, const std::string&) {
        std::fprintf(stderr, "corvelimport: %s\n", text.c_str());
    });
    Console::SetSink([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
}
}  // namespace

bool Host::Prepare(const Options& options, std::string* error) {
    InstallSinks();
    m_model = std::make_unique<Model>();
    bool loaded = options.model.empty() ? LoadModelText(kDefaultModelJson, "built-in model", *m_model, error)
                                        : LoadModelFile(options.model, *m_model, error);
    if (!loaded) return false;

    std::string settings = options.settings;
    if (settings.empty() && std::filesystem::exists(DefaultSettingsFile())) settings = DefaultSettingsFile();
    if (!settings.empty() && !Settings::LoadFile(settings, error)) return false;

    std::string registry = options.registry;
    if (registry.empty()) registry = GetEnvironmentString("CORVELINT_REGISTRY");
    if (registry.empty()) registry = DefaultRegistryFile();
    if (!std::filesystem::exists(registry)) {
        *error = registry + ": the registry file does not exist";
        return false;
    }
    SetEnvironmentVariableA("CORVELINT_REGISTRY", registry.c_str());
    RegistryReload();
    if (!RegistryLoadError().empty()) {
        *error = RegistryLoadError();
        return false;
    }

    m_case = std::make_unique<Case>(m_model.get());
    m_interface = std::make_unique<TolvanInterface>(m_case.get());
    TolvanInterface::_set_ppiLatest(m_interface.get());
    return true;
}

void Host::ResetCase() {
    m_case->SetCaseRefresh(false);
    m_case->Clear(true);
}
