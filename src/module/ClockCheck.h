#pragma once
// The server and the workstation must agree on the time within three hours
// before the pricing screen opens modally.

namespace module {

inline constexpr double kMaxClockDifferenceDays = 0.125;   // three hours
inline constexpr const char* kClockWarning = "Data/hora do servidor é muito diferente do computador local.";

// True when server − 0.125 ≤ local ≤ server + 0.125 (date-times in days).
bool clocksAgree(double serverTime, double localTime);

}  // namespace module
