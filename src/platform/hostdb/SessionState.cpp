/*
 * Server time is UTC plus the offset: -0.125 means three hours earlier.
 */
#include "platform/hostdb/SessionState.h"

#include "platform/text/DateTime.h"

namespace hostdb {

double SessionState::sysdate() const { return text::nowUtc() + clockOffsetDays; }

}  // namespace hostdb
