#pragma once
// The stand-in of the host's Oracle server, as a driver of the data-access
// layer. Connection parameters: "Database" (the folder holding the owners'
// files), "User_Name", "Password".
#include "platform/db/Driver.h"

#include <memory>

namespace hostdb {

std::shared_ptr<db::Driver> makeDriver();

}  // namespace hostdb
