#pragma once
// The large demo database the benchmarks share (built once into
// bench/data/large, git-ignored), private copies of it for runs that write,
// and a connection opened as the module opens it.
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

inline std::filesystem::path largeDemoFolder() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(PREC_SOURCE_DIR) / "bench" / "data" / "large";
    if (!fs::exists(folder / "precificacao.ini")) {
        std::cerr << "building the large demo database in " << folder << " (once)...\n";
        fs::remove_all(folder);
        fs::create_directories(folder.parent_path());
        hostdb::DemoOptions options;
        options.scale = hostdb::DemoScale::Large;
        options.progress = [](const std::string& line) { std::cerr << "  " << line << "\n"; };
        hostdb::createDemoDatabase(folder.string(), options);
    }
    return folder;
}

// A private copy of the large database beside it (same file system), removed
// when the run ends.
struct RunCopy {
    std::filesystem::path folder;
    explicit RunCopy(const std::string& name) {
        namespace fs = std::filesystem;
        const fs::path source = largeDemoFolder();
        folder = source.parent_path() / name;
        fs::remove_all(folder);
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(source))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    ~RunCopy() { std::filesystem::remove_all(folder); }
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
