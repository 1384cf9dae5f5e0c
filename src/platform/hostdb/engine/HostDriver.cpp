/*
 * Opens a new HostSession for each connect, through one driver object that all callers share.
 */
#include "platform/hostdb/HostDriver.h"

#include "platform/hostdb/engine/HostSession.h"

namespace hostdb {

namespace {

class HostDriver final : public db::Driver {
public:
    std::unique_ptr<db::Session> connect(const db::ParamList& params) override {
        return std::make_unique<HostSession>(params);
    }
};

}  // namespace

std::shared_ptr<db::Driver> makeDriver() {
    // Built on the first call, once even when threads race.
    static const auto driver = std::make_shared<HostDriver>();
    return driver;
}

}  // namespace hostdb
