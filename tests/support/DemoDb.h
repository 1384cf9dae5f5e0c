#pragma once
// Small demo databases for tests. The shared one is built once per test
// process and must only be read; a test that writes takes a fresh copy.
#include "platform/hostdb/DemoData.h"
#include "support/TempDir.h"

#include <memory>

namespace testsupport {

// Read-only: built on first use at scale small, seed 1.
const hostdb::DemoSettings& sharedSmallDemo();

// A private copy of the shared database in its own temporary folder.
struct DemoCopy {
    std::unique_ptr<TempDir> dir;
    hostdb::DemoSettings settings;
};
DemoCopy copySmallDemo();

}  // namespace testsupport
