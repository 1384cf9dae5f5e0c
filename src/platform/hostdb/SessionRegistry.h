#pragma once
// The server's list of open sessions, as the server's own session view shows
// them: who is connected, whether the role is enabled, whether the national
// language parameters were set, the current company. Kept in SYSTEM.db so
// that another process (an administrator, a test) can look at it.
#include <string>
#include <vector>

namespace hostdb {

struct SessionInfo {
    long long sid = 0;
    long long pid = 0;
    std::string user;
    bool roleEnabled = false;
    bool nlsSet = false;
    double empresa = 0;
};

// Sessions of live processes in `folder` (entries of dead processes are left out).
std::vector<SessionInfo> listSessions(const std::string& folder);

struct SessionState;

// The server's side: a session enters the list at logon, its row follows
// every change of role, language parameters and company, and leaves at close.
// `state.sid` is assigned by registerSession.
void registerSession(SessionState& state);
void publishSession(const SessionState& state);
void unregisterSession(const SessionState& state);

}  // namespace hostdb
