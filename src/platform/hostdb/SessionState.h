#pragma once
// What the stand-in server knows of one session: who is connected, whether the
// role is enabled, the current company of the company context package. The
// server objects read it through the user data of their SQLite functions.
#include <string>

namespace hostdb {

struct SessionState {
    std::string folder;        // the "SERVER NAME" folder
    std::string user;          // upper-case database user (the server's USER)
    bool roleEnabled = false;  // after SET ROLE KALDO_USER IDENTIFIED BY ...
    double empresa = 0;        // KALDO.PKG_KALDO.SET_EMPRESA / Get_Empresa
    bool nlsSet = false;       // after KALDO.SET_NLS_PARAMETERS
    long long sid = 0;         // entry in the server's session list (SessionRegistry.h)
    // The server's clock: the machine's UTC time shifted by this many days,
    // read from the server clock setting by every call that uses SYSDATE.
    double clockOffsetDays = 0;

    double sysdate() const;    // days since 1899-12-30, server time
};

}  // namespace hostdb
