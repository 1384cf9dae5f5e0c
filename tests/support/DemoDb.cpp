#include "support/DemoDb.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace testsupport {

namespace {
struct Shared {
    TempDir dir;
    hostdb::DemoSettings settings;
    Shared() {
        hostdb::DemoOptions options;
        options.scale = hostdb::DemoScale::Small;
        options.seed = 1;
        settings = hostdb::createDemoDatabase(dir.file("db"), options);
    }
};
}  // namespace

const hostdb::DemoSettings& sharedSmallDemo() {
    static Shared shared;
    return shared.settings;
}

DemoCopy copySmallDemo() {
    const hostdb::DemoSettings& source = sharedSmallDemo();
    DemoCopy copy;
    copy.dir = std::make_unique<TempDir>();
    const fs::path target = fs::path(copy.dir->path()) / "db";
    fs::create_directories(target);
    for (const auto& entry : fs::directory_iterator(source.folder))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), target / entry.path().filename());
    copy.settings = source;
    copy.settings.folder = target.string();
    hostdb::writeSettingsFiles(copy.settings);
    return copy;
}

}  // namespace testsupport
