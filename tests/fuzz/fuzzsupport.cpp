// The shared helpers of the fuzz targets.
#include "fuzzsupport.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "corvelint/excelbuild/excelbuild.h"
#include "platform/framework/case.h"
#include "platform/framework/console.h"
#include "platform/framework/errormsg.h"
#include "platform/framework/model.h"
#include "platform/framework/tolvaninterface.h"
#include "platform/win32/messagebox.h"
#include "tools/host/casejson.h"
#include "tools/host/modelfile.h"

namespace fuzz {

// Turns raw input into text, parts or a scratch file, and takes a workbook file through ExcelBuild
// into a Case and out as JSON. The sinks, the model and the scratch folder are set up on first use
// and kept for the rest of the process, while each import builds its own reader, case and
// interface.
void QuietSinks() {
    static bool done = false;
    if (done) return;
    done = true;
    SetMessageSink([](const FrameworkMessage&) {});
    SetMessageBoxSink([](const std::string&, const std::string&) {});
    Console::SetSink([](const std::string&) {});
}

Model& DefaultModel() {
    static Model* model = [] {
        auto* m = new Model;
        std::string error;
        if (!LoadModelFile(std::string(CORVEL_SOURCE_DIR) + "/examples/model.json", *m, &error))
            throw std::runtime_error(error);  // a broken build, not a finding
        return m;
    }();
    return *model;
}

std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

std::vector<std::string_view> Parts(std::string_view text, size_t count) {
    constexpr std::string_view kSeparator = "\n=====\n";
    std::vector<std::string_view> parts;
    // Stops one short of count so that the rest goes into the last part: with a count of 2, a text
    // holding two separators is cut only at the first.
    while (parts.size() + 1 < count) {
        size_t at = text.find(kSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + kSeparator.size());
    }
    parts.push_back(text);
    parts.resize(count);
    return parts;
}

std::string WriteScratchFile(const std::string& name, std::string_view bytes) {
    static const std::filesystem::path folder = [] {
        std::filesystem::path shm = "/dev/shm";
        std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        // The process id in the name keeps targets that run side by side from overwriting each
        // other's files.
        std::filesystem::path f = base / ("corvelint-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    std::filesystem::path path = folder / name;
    // The stream is a temporary that closes at the end of this statement, before the path is
    // handed to a reader.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void ImportWorkbook(const std::string& path) {
    QuietSinks();
    ExcelBuild build;
    if (build.OpenExcelFile(path.c_str()) != 2) return;
    auto theCase = std::make_unique<Case>(&DefaultModel());
    TolvanInterface face(theCase.get());
    TolvanInterface::_set_ppiLatest(&face);
    char text[256] = "";
    if (build.ReadExcelCase(theCase.get(), &face, text))
        WriteCaseJson(*theCase, CaseJsonHeader{"workbook", path, true, text, {}}, -1);
    // The interface lives on this stack frame, so the shared pointer is reset before it goes away.
    TolvanInterface::_set_ppiLatest(nullptr);
}

}  // namespace fuzz
