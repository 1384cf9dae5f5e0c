#pragma once
// Where the running program lies: the host's files (module settings, the
// notification log) are kept beside it.
#include <filesystem>

namespace data {

// The folder of the running executable; the current folder when it cannot be read.
std::filesystem::path programFolder();

}  // namespace data
