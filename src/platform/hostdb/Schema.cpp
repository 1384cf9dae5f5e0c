/*
 * Creates a host database without demo rows or accounts. The check for an existing database
 * precedes the guard, which stays armed until the owner files, sequences and write-ahead log are
 * all in place.
 */
#include "platform/hostdb/Schema.h"

#include "platform/hostdb/Admin.h"
#include "platform/hostdb/schema/CreationGuard.h"
#include "platform/hostdb/schema/OwnerSchemas.h"

namespace hostdb {

namespace {
constexpr const char* kOwnerNames[] = {"KALDO", "KALDO_VEN", "KALDO_MAT", "KALDO_PCP"};
}

std::span<const char* const> ownerNames() { return kOwnerNames; }

void createSchema(const std::string& folder) {
    schema::requireNoDatabase(folder);
    schema::CreationGuard guard(folder);
    Admin::createServer(folder);
    schema::createOwnerFiles(folder);
    schema::createSequences(folder);
    schema::useWriteAheadLog(folder);
    guard.dismiss();
}

}  // namespace hostdb
