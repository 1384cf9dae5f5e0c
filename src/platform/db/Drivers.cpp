#include "platform/db/DbError.h"
#include "platform/db/Driver.h"
#include "platform/hostdb/HostDriver.h"
#include "platform/pgdb/PgHostSession.h"

#include <map>
#include <mutex>
#include <strings.h>

namespace db {

namespace {
struct Caseless {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
std::mutex overridesMutex;
std::map<std::string, std::shared_ptr<Driver>, Caseless>& overrides() {
    static std::map<std::string, std::shared_ptr<Driver>, Caseless> m;
    return m;
}
// The host's server: a PostgreSQL server when the database is a
// postgresql:// URI, else the stand-in's folder.
class ServerDriver final : public Driver {
public:
    std::unique_ptr<Session> connect(const ParamList& params) override {
        for (const auto& [name, value] : params)
            if (strcasecmp(name.c_str(), "Database") == 0 && pgdb::isServerUri(value))
                return postgres_->connect(params);
        return standIn_->connect(params);
    }

private:
    std::shared_ptr<Driver> standIn_ = hostdb::makeDriver();
    std::shared_ptr<Driver> postgres_ = pgdb::makeDriver();
};
}  // namespace

std::shared_ptr<Driver> driverFor(const std::string& driverId) {
    {
        std::lock_guard lock(overridesMutex);
        auto it = overrides().find(driverId);
        if (it != overrides().end())
            return it->second;
    }
    if (strcasecmp(driverId.c_str(), "Ora") == 0)
        return std::make_shared<ServerDriver>();
    throw DbError("O driver '" + driverId + "' não está disponível");
}

void overrideDriver(const std::string& driverId, std::shared_ptr<Driver> driver) {
    std::lock_guard lock(overridesMutex);
    if (driver)
        overrides()[driverId] = std::move(driver);
    else
        overrides().erase(driverId);
}

}  // namespace db
