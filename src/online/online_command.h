// The weekly event from the command line, for players' scripts and checks: run it with the
// autopilot and submit the run, or watch a listed player's run. Logs in from the saved session;
// never prints the token or the password.
#pragma once

#include <string>

enum OnlineCommandCode : int {
  kOnlineOk = 0,
  kOnlineFailed = 1,       // the race itself failed (content, time)
  kOnlineBadArgs = 2,
  kOnlineError = 3,        // the service refused or could not be reached
};

// `ghost`: "above" (the player ranked just above, the start button's choice), "none", or a
// user id. `json`: one line {"mode": "online", ...}.
int RunOnlineAutoplay(const std::string& tier, const std::string& ghost, std::string& json);
// `json`: one line {"mode": "watch", ...}.
int RunOnlineWatch(int userId, std::string& json);
