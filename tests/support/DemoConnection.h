#pragma once
// A module connection (TGlobal_Library) to a demo database, opened as the
// host program opens it: the demo's user, role password and a default
// company. Header only: the tests that include it link the data layer.
#include "data/GlobalLibrary.h"
#include "data/HostSettings.h"
#include "platform/hostdb/DemoData.h"

#include <string>

namespace testsupport {

// The connection's database of a demo: the server's URI, else the folder.
inline const std::string& demoDatabase(const hostdb::DemoSettings& demo) {
    return demo.serverName.empty() ? demo.folder : demo.serverName;
}

inline void connectToDemo(data::TGlobal_Library& library, const hostdb::DemoSettings& demo,
                          const std::string& company = "1") {
    library.setRolePassword(demo.rolePassword);
    data::HostSettings host;
    host.serverName = demoDatabase(demo);
    host.userName = demo.user;
    host.password = demo.password;
    host.defaultCompany = company;
    library.Connect(host);
}

}  // namespace testsupport
