// Host: the model, settings, registry and message sinks of corvelimport.
#include "host.h"

#include <filesystem>

#include "locations.h"
#include "platform/framework/console.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/settings.h"
#include "platform/win32/environment.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/registry.h"
#include "report.h"
#include "tools/host/modelfile.h"
#include "tools/host/settingsfile.h"

// Declared outside the unnamed namespace, since inside it the name would have internal linkage and
// could not refer to a definition in another source file.
extern const char* const kDefaultModelJson;

namespace {
namespace fs = std::filesystem;

// Prepare calls this before it loads anything, so messages raised while loading already reach the
// report. The second argument of a message box is dropped.
void InstallSinks() {
    SetMessageSink([](const FrameworkMessage& m) { ReportReason(m.text); });
    SetMessageBoxSink([](const std::string& text, const std::string&) { ReportReason(text); });
    Console::SetSink([](const std::string& line) { ReportDetail(line); });
}

// "FILE: is a folder, not a file" for a file option that names a folder.
bool NotAFolder(const std::string& path, const char* what, std::string* error) {
    // The error_code overload does not throw. A missing path is no folder either, so it passes
    // here and is left to the code that opens it.
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return true;
    *error = path + ": is a folder, not " + what;
    return false;
}
}  // namespace

// The option beats the environment variable, which beats the default; a variable set to nothing
// counts as unset.
std::string Host::RegistryFile(const Options& options) {
    if (!options.registry.empty()) return options.registry;
    std::string fromEnvironment = GetEnvironmentString("CORVELINT_REGISTRY");
    return fromEnvironment.empty() ? DefaultRegistryFile() : fromEnvironment;
}

// A file named by option is returned without a check that it exists, while the default counts only
// if present. An empty result means no settings file, and Prepare then skips loading.
std::string Host::SettingsFile(const Options& options) {
    if (!options.settings.empty()) return options.settings;
    std::error_code ec;
    return fs::exists(DefaultSettingsFile(), ec) ? DefaultSettingsFile() : std::string();
}

std::vector<std::string> Host::InputFiles(const Options& options) {
    std::vector<std::string> files = {options.file, options.refreshFrom, options.model, SettingsFile(options),
                                      RegistryFile(options)};
    if (options.command == Command::Example) {
        files.push_back(ExampleFile("case.json"));
        files.push_back(ExampleFile("network.xlsx"));
    }
    std::vector<std::string> existing;
    std::error_code ec;
    // Unset options are empty strings and are dropped along with paths that do not exist.
    for (const std::string& f : files)
        if (!f.empty() && fs::exists(f, ec)) existing.push_back(f);
    return existing;
}

bool Host::Prepare(const Options& options, std::string* error) {
    InstallSinks();
    m_model = std::make_unique<Model>();
    if (!options.model.empty() && !NotAFolder(options.model, "a model file", error)) return false;
    bool loaded = options.model.empty() ? LoadModelText(kDefaultModelJson, "built-in model", *m_model, error)
                                        : LoadModelFile(options.model, *m_model, error);
    if (!loaded) return false;

    m_settings = SettingsFile(options);
    if (!m_settings.empty() && !NotAFolder(m_settings, "a settings file", error)) return false;
    if (!m_settings.empty() && !LoadSettingsFile(m_settings, error)) return false;
    // Only the path is fixed here; PrepareRegistry checks and loads it.
    m_registry = RegistryFile(options);

    // The case is built on the model's raw pointer and the interface on the case's, so this order
    // is fixed.
    m_case = std::make_unique<Case>(m_model.get());
    m_interface = std::make_unique<TolvanInterface>(m_case.get());
    TolvanInterface::_set_ppiLatest(m_interface.get());
    return true;
}

// Needs Prepare first, which sets m_registry. The flag is set only on success, so a failed call
// can be repeated, while a call after success does nothing.
bool Host::PrepareRegistry(std::string* error) {
    if (m_registryLoaded) return true;
    if (!NotAFolder(m_registry, "a registry file", error)) return false;
    std::error_code ec;
    if (!fs::exists(m_registry, ec)) {
        *error = m_registry + ": the registry file does not exist";
        return false;
    }
    // The path goes into the same variable that RegistryFile consults, ahead of RegistryReload,
    // which is passed no path of its own.
    SetEnvironmentVariableA("CORVELINT_REGISTRY", m_registry.c_str());
    RegistryReload();
    if (!RegistryLoadError().empty()) {
        *error = RegistryLoadError();
        return false;
    }
    m_registryLoaded = true;
    return true;
}

// Needs a successful Prepare, which creates m_case. The Case is emptied, not replaced, so the
// pointer given to m_interface stays valid.
void Host::ResetCase() {
    m_case->SetCaseRefresh(false);
    m_case->Clear(true);
}
