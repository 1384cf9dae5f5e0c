#pragma once
// The demo databases the benchmarks share (built once into bench/data/large
// and bench/data/medium, git-ignored), private copies of them for runs that
// write, and a connection opened as the module opens it.
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/hostdb/DemoData.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace benchsupport {

// The demo database of a scale, built once into bench/data/<scale>.
inline std::filesystem::path demoFolder(hostdb::DemoScale scale) {
    namespace fs = std::filesystem;
    const char* name = scale == hostdb::DemoScale::Large ? "large" : scale == hostdb::DemoScale::Medium ? "medium" : "small";
    const fs::path folder = fs::path(PREC_SOURCE_DIR) / "bench" / "data" / name;
    if (!fs::exists(folder / "precificacao.ini")) {
        std::cerr << "building the " << name << " demo database in " << folder << " (once)...\n";
        fs::remove_all(folder);
        fs::create_directories(folder.parent_path());
        hostdb::DemoOptions options;
        options.scale = scale;
        options.progress = [](const std::string& line) { std::cerr << "  " << line << "\n"; };
        hostdb::createDemoDatabase(folder.string(), options);
    }
    return folder;
}

inline std::filesystem::path largeDemoFolder() { return demoFolder(hostdb::DemoScale::Large); }

// A private copy of a demo database (the large one unless told) beside it
// (same file system), removed when the run ends.
struct RunCopy {
    std::filesystem::path folder;
    explicit RunCopy(const std::string& name, hostdb::DemoScale scale = hostdb::DemoScale::Large) {
        namespace fs = std::filesystem;
        const fs::path source = demoFolder(scale);
        folder = source.parent_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    ~RunCopy() { std::filesystem::remove_all(folder); }
    RunCopy(const RunCopy&) = delete;
    RunCopy& operator=(const RunCopy&) = delete;
};

inline std::unique_ptr<data::TGlobal_Library> connect(const std::filesystem::path& folder) {
    std::ifstream in(folder / "precificacao.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    data::HostSettings host = data::parseHostSettings(text.str());
    host.serverName = folder.string();
    auto library = std::make_unique<data::TGlobal_Library>();
    library->useSettings(data::ModuleSettings::loadFile((folder / "modulo.conf").string()));
    library->Connect(host);
    return library;
}

}  // namespace benchsupport
