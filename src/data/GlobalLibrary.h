#pragma once
// The module's one shared data object: the main connection DBXConnection,
// through which every statement of the module runs, its connection setup, the
// second connection that stays closed, and the notification log.
#include "data/HostSettings.h"
#include "data/ModuleSettings.h"
#include "platform/db/Connection.h"

#include <string>

namespace data {

class TGlobal_Library {
public:
    TGlobal_Library();
    ~TGlobal_Library();

    db::Connection DBXConnection;
    db::Connection SQLconectionThreads;   // never opened by this module
    bool ePDVOFFLine = false;             // while false the setup runs after each connect

    // Fills Database, User_Name, Password and DEFAULT COMPANY (left out when
    // empty) from the host's settings and opens DBXConnection.
    void Connect(const HostSettings& settings);

    // The connection setup, run inside every open of DBXConnection: SET ROLE,
    // national-language parameters, the company from DEFAULT COMPANY.
    void DBXConnectionAfterConnect(db::Connection& connection);

    // Sets the current company of DBXConnection.
    void SetEmpresa(double codigo_empresa);

    // Appends one message to the daily notification log (see NotificationLog.h).
    void SaveLog(const std::string& msg, const std::string& Nome);

    // The role password in force; read from the module settings at creation.
    void setRolePassword(std::string password) { rolePassword_ = std::move(password); }
    // The module settings in force (role password, commit policy of
    // DBXConnection); those of ModuleSettings::load() at creation.
    void useSettings(const ModuleSettings& settings);

private:
    void FormCreate();
    std::string rolePassword_;
};

// The single instance, created at module start-up and destroyed by LibExit.
extern TGlobal_Library* Global_Library;

// Runs "BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;" on `connection`.
void executeSetEmpresa(db::Connection& connection, double empresa);

}  // namespace data
