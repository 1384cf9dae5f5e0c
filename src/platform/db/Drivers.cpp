#include "platform/db/DbError.h"
#include "platform/db/Driver.h"
#include "platform/hostdb/HostDriver.h"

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
}  // namespace

std::shared_ptr<Driver> driverFor(const std::string& driverId) {
    {
        std::lock_guard lock(overridesMutex);
        auto it = overrides().find(driverId);
        if (it != overrides().end())
            return it->second;
    }
    if (strcasecmp(driverId.c_str(), "Ora") == 0)
        return hostdb::makeDriver();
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
