/*
 * Keeps a failed creation from leaving files behind, and refuses a folder that already holds a
 * database. Both parts take their paths from one list of database files. The guard looks at the
 * disk once, when it is built, so it must exist before the creation writes its first file, and be
 * dismissed once the creation has succeeded.
 */
#include "platform/hostdb/schema/CreationGuard.h"

#include "platform/hostdb/Schema.h"
#include "platform/hostdb/SystemTables.h"
#include "platform/hostdb/schema/OwnerSchemas.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace hostdb::schema {

namespace {
std::vector<std::string> databaseFiles(const std::string& folder) {
    std::vector<std::string> files{(fs::path(folder) / kSystemFile).string()};
    for (const char* owner : ownerNames())
        files.push_back(ownerFile(folder, owner));
    return files;
}
}  // namespace

// The test reads folder_, which is declared first and so already holds the path moved out of the
// parameter.
CreationGuard::CreationGuard(std::string folder)
    : folder_(std::move(folder)), folderExisted_(fs::exists(folder_)) {
    std::vector<std::string> candidates;
    for (const std::string& file : databaseFiles(folder_))
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            candidates.push_back(file + suffix);
    for (const char* settings : {"precificacao.ini", "modulo.conf"})
        candidates.push_back((fs::path(folder_) / settings).string());
    for (std::string& file : candidates)
        if (!fs::exists(file))
            created_.push_back(std::move(file));
}

CreationGuard::~CreationGuard() {
    if (!armed_)
        return;
    std::error_code ignored;  // best effort: the creation's own error is what the caller reports
    // A folder that was absent goes with everything in it; created_ matters only when the folder
    // was already there.
    if (!folderExisted_) {
        fs::remove_all(folder_, ignored);
        return;
    }
    // A listed file that was never written is no error: remove just returns false.
    for (const std::string& file : created_)
        fs::remove(file, ignored);
}

void requireNoDatabase(const std::string& folder) {
    if (folder.empty())
        throw std::runtime_error("no folder given for the database");
    if (fs::exists(folder) && !fs::is_directory(folder))
        throw std::runtime_error("not a folder: " + folder);
    for (const std::string& file : databaseFiles(folder))
        if (fs::exists(file))
            throw std::runtime_error("the folder already holds a database: " + folder);
}

}  // namespace hostdb::schema
