#include "platform/hostdb/engine/Passwords.h"

#include <sodium.h>

#include <mutex>
#include <set>
#include <stdexcept>

namespace hostdb {

namespace {

void initialise() {
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium cannot be initialised");
}

// Digest of (stored hash, password) under a key drawn at random for this
// process: what the cache of successful verifications holds.
std::string verifiedKey(const std::string& storedHash, const std::string& password) {
    static unsigned char key[crypto_generichash_KEYBYTES];
    static std::once_flag keyOnce;
    std::call_once(keyOnce, [] { randombytes_buf(key, sizeof key); });
    crypto_generichash_state state;
    crypto_generichash_init(&state, key, sizeof key, crypto_generichash_BYTES);
    const std::string separator(1, '\0');
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(storedHash.data()), storedHash.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(separator.data()), 1);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(password.data()), password.size());
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash_final(&state, digest, sizeof digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::mutex cacheMutex;
std::set<std::string>& verified() {
    static std::set<std::string> s;
    return s;
}

}  // namespace

std::string hashPassword(const std::string& password) {
    initialise();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verifyPassword(const std::string& storedHash, const std::string& password) {
    initialise();
    const std::string key = verifiedKey(storedHash, password);
    {
        std::lock_guard lock(cacheMutex);
        if (verified().count(key))
            return true;
    }
    if (crypto_pwhash_str_verify(storedHash.c_str(), password.data(), password.size()) != 0)
        return false;
    std::lock_guard lock(cacheMutex);
    verified().insert(key);
    return true;
}

}  // namespace hostdb
