#include "data/GlobalLibrary.h"

#include "data/ModuleSettings.h"
#include "data/NotificationLog.h"
#include "platform/db/Statement.h"

namespace data {

TGlobal_Library* Global_Library = nullptr;

TGlobal_Library::TGlobal_Library() {
    useSettings(ModuleSettings::load());
    DBXConnection.setParam("DriverID", "Ora");
    SQLconectionThreads.setParam("DriverID", "Ora");
    DBXConnection.afterConnect = [this](db::Connection& c) {
        if (!ePDVOFFLine)
            DBXConnectionAfterConnect(c);
    };
    FormCreate();
}

TGlobal_Library::~TGlobal_Library() {
    DBXConnection.close();
    SQLconectionThreads.close();
}

void TGlobal_Library::useSettings(const ModuleSettings& settings) {
    rolePassword_ = settings.rolePassword;
    DBXConnection.commitPolicy = settings.commitPolicy();
}

void TGlobal_Library::FormCreate() { SQLconectionThreads.close(); }

void TGlobal_Library::Connect(const HostSettings& settings) {
    DBXConnection.close();
    DBXConnection.setParam("Database", settings.serverName);
    DBXConnection.setParam("User_Name", settings.userName);
    DBXConnection.setParam("Password", settings.password);
    if (settings.defaultCompany.empty())
        DBXConnection.removeParam("DEFAULT COMPANY");
    else
        DBXConnection.setParam("DEFAULT COMPANY", settings.defaultCompany);
    DBXConnection.open();
}

void TGlobal_Library::DBXConnectionAfterConnect(db::Connection& connection) {
    // Checked before anything is sent: the password goes into the statement
    // unquoted, so anything but a plain identifier could change the statement.
    checkRolePassword(rolePassword_);
    db::Statement q(connection);
    q.setText("SET ROLE KALDO_USER IDENTIFIED BY " + rolePassword_);
    q.execSQL();
    q.setText("BEGIN KALDO.SET_NLS_PARAMETERS; END;");
    q.execSQL();
    executeSetEmpresa(connection, companyFromSetting(connection.param("DEFAULT COMPANY").value_or("")));
}

void TGlobal_Library::SetEmpresa(double codigo_empresa) { executeSetEmpresa(DBXConnection, codigo_empresa); }

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) {
    NotificationLog(NotificationLog::defaultFolder()).save(msg, Nome);
}

void executeSetEmpresa(db::Connection& connection, double empresa) {
    db::Statement q(connection);
    q.setText("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
    q.paramByName("empresa").setFloat(empresa);
    q.execSQL();
}

}  // namespace data
