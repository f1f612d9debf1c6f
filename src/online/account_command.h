// The headless account commands: register, log in or log out from a shell, with the same client
// and the same stored session the game uses. Prints one JSON line; never prints the token or the
// password.
#pragma once

#include <string>

struct AccountCommand {
  std::string action;    // "register", "login" or "logout"
  std::string email;
  std::string name;      // register only
  std::string password;  // read from standard input by the caller
};

// Exit codes: 0 done, 2 bad usage, 3 the service refused or could not be reached.
constexpr int kAccountOk = 0, kAccountUsage = 2, kAccountOnlineError = 3;

// Checks what the action needs; "" when the command is complete, else the message.
std::string CheckAccountCommand(const AccountCommand& command);

// Runs the command to its end on the live engine (frames paced on real time, at most `limitSeconds`)
// and fills `jsonLine` with {"account": ..., "ok": ..., "name": ..., "error": ...}.
int RunAccountCommand(const AccountCommand& command, std::string& jsonLine, double limitSeconds = 30);
