#pragma once
// A pricing context on a recording connection that answers every statement
// with no rows: for tests of what the logic sends and of its refusals.
#include "platform/db/Connection.h"
#include "platform/db/RecordingDriver.h"
#include "pricing/PricingContext.h"
#include "support/ScriptedMessages.h"

#include <memory>
#include <string>

namespace testpricing {

class RecordingPricing {
public:
    RecordingPricing() : recorder(std::make_shared<db::RecordingDriver>()) {
        db::overrideDriver(driverId_, recorder);
        connection.setParam("DriverID", driverId_);
        connection.open();
        ctx = std::make_unique<pricing::PricingContext>(connection, messages);
    }
    ~RecordingPricing() {
        ctx.reset();
        connection.close();
        db::overrideDriver(driverId_, nullptr);
    }
    pricing::WholeWorksheetView& view() { return ctx->defaultView(); }

    std::shared_ptr<db::RecordingDriver> recorder;
    db::Connection connection;
    testsupport::ScriptedMessages messages;
    std::unique_ptr<pricing::PricingContext> ctx;

private:
    const std::string driverId_ = "RecordingPricing";
};

}  // namespace testpricing
