#pragma once
// Undoes a failed creation of a server folder: unless dismissed, removes the
// files a creation writes (the server's own file, the owners' files with
// their journals, the settings files) and the folder itself when the
// creation made it. Files that were there before are never touched.
#include <string>
#include <vector>

namespace hostdb::schema {

class CreationGuard {
public:
    explicit CreationGuard(std::string folder);
    ~CreationGuard();
    CreationGuard(const CreationGuard&) = delete;
    CreationGuard& operator=(const CreationGuard&) = delete;

    void dismiss() { armed_ = false; }

private:
    std::string folder_;
    bool folderExisted_;
    std::vector<std::string> created_;   // files to remove, absent when the guard began
    bool armed_ = true;
};

// Throws when the folder already holds the server's file or an owner's file.
void requireNoDatabase(const std::string& folder);

}  // namespace hostdb::schema
