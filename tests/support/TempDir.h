#pragma once
// A temporary folder removed with everything in it when the object dies, and
// the file reading the tests do in such folders.
#include <string>
#include <vector>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

// The whole content of a file, as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
// The names of the entries of `folder`, sorted.
std::vector<std::string> fileNamesIn(const std::string& folder);

}  // namespace testsupport
