#pragma once
// Password hashes of the stand-in (libsodium's Argon2id string format): never
// a password in clear text on disk. A verification that succeeded is
// remembered for the life of the process under a keyed digest of the
// password, so that the tests' many logons do not each pay the full cost of
// the hash.
#include <string>

namespace hostdb {

std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& storedHash, const std::string& password);

}  // namespace hostdb
