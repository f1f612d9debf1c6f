/*
 * Runs one account action to its end over a client that answers through events. RunAccountCommand
 * subscribes to the static UserService events, starts the request and lets RunUntil pump engine
 * frames until a handler fills the shared Outcome or time runs out; then it unsubscribes and
 * writes the JSON line. It does not call CheckAccountCommand, and it treats any action other than
 * logout and register as a login, so the caller has to check the command first.
 */
#include "online/account_command.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "online/user_service.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/resources.h"

namespace {

using engine::Log;

// The event handlers write this by reference and RunUntil polls `finished`. The other two fields
// mean something only once that is true.
struct Outcome {
  bool finished = false;
  bool ok = false;
  std::string error;  // the client's unlocalised error key ("AU.Err.-1", "AU.Err.Server", ...)
};

// The client's template, as the start-up scene creates it; a bare client when content lacks it.
UserService* Client() {
  // An existing client is reused. The error below is also reached when the template loads but its
  // instance has no UserService.
  if (UserService* s = UserService::Instance()) return s;
  if (engine::GameObject* pref = engine::Resources::Load("Online/UserService"))
    if (engine::GameObject* go = engine::Instantiate(pref))
      if (auto* s = go->GetComponent<UserService>()) return s;
  Log::Error("The template Online/UserService is missing; the online client has no addresses");
  return engine::GameObject::Create("UserService")->AddComponent<UserService>();
}

// Frames on real time until the outcome is known.
void RunUntil(const Outcome& outcome, double limitSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  // An outcome that is already finished runs no frame at all, as after a logout. The steady clock
  // keeps a change of the system time from stretching or cutting the limit.
  while (!outcome.finished && std::chrono::duration<double>(Clock::now() - start).count() < limitSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    auto now = Clock::now();
    engine::Engine::Frame(std::chrono::duration<double>(now - last).count());
    last = now;
  }
}

// The session as the registration panel stores it.
void StoreSession(const std::string& email, const std::string& name, const std::string& password) {
  // The token comes from UserService, not from a parameter, so this belongs in the handlers that
  // run after a successful answer.
  MyPlayerPrefs::SetString(PrefKeys::Token, UserService::Token);
  MyPlayerPrefs::SetString(PrefKeys::CurentEmail, email);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, name);
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, password);
  MyPlayerPrefs::Save();
}

}  // namespace

// The first thing missing decides the message. Logout needs nothing more and leaves before the
// email and password checks.
std::string CheckAccountCommand(const AccountCommand& c) {
  if (c.action != "register" && c.action != "login" && c.action != "logout")
    return "--account needs register, login or logout, got \"" + c.action + "\"";
  if (c.action == "logout") return "";
  if (c.email.empty()) return "--account " + c.action + " needs --email";
  if (c.action == "register" && c.name.empty()) return "--account register needs --name";
  if (c.password.empty()) return "--account " + c.action + " needs the password on standard input (--password-stdin)";
  return "";
}

int RunAccountCommand(const AccountCommand& c, std::string& jsonLine, double limitSeconds) {
  // No scene runs: load the key registry here, or the first upload would carry only this
  // command's own keys.
  MyPlayerPrefs::Init();
  Outcome outcome;
  engine::Ref<UserService> client(Client());
  // The first outcome wins: an error arriving after success changes nothing. The event's own text
  // is ignored in favour of LastErrorKey, with a general server error when that is empty.
  auto fail = [&](std::string) {
    if (outcome.finished) return;
    outcome.finished = true;
    outcome.error = UserService::LastErrorKey.empty() ? "AU.Err.Server" : UserService::LastErrorKey;
  };
  engine::Subscription onError = UserService::OnError.Add(fail);
  engine::Subscription onRegister, onLogin, onRestored;

  // No request is sent: clearing the token in memory and the stored token and password is the
  // whole action, and the outcome is set on the spot.
  if (c.action == "logout") {
    UserService::Token.clear();
    MyPlayerPrefs::SetString(PrefKeys::Token, "");
    MyPlayerPrefs::DeleteKey(MyPlayerPrefs::kPasswordKey);
    MyPlayerPrefs::Save();
    outcome = {true, true, ""};
  } else if (c.action == "register") {
    onRegister = UserService::OnRegister.Add([&](UserService::UserData) {
      StoreSession(c.email, c.name, c.password);
      // The new account starts with this device's profile, as the panel uploads it.
      if (client) client->Change(c.name);
      outcome = {true, true, ""};
    });
    client->Register(c.email, c.password, c.name);
  } else {
    // A login takes two answers. The session is stored after the first, but the command finishes
    // only when the user data requested here has arrived.
    onLogin = UserService::OnLogin.Add([&](UserService::UserData data) {
      StoreSession(c.email, data.name, c.password);
      if (client) client->GetUserData();
    });
    onRestored = UserService::OnGetUserData.Add([&] { outcome = {true, true, ""}; });
    client->Login(c.email, c.password);
  }
  RunUntil(outcome, limitSeconds);
  if (!outcome.finished) {
    // Set before the call because fail reads the key from there. A limit of 30 seconds without an
    // answer thus ends as AU.Err.Timeout.
    UserService::LastErrorKey = "AU.Err.Timeout";
    fail("");
  }
  // A registration's first upload may still be on its way; give it the time a request has.
  if (outcome.ok && c.action == "register") {
    // A separate Outcome, because the registration itself has already succeeded. Success and
    // failure of the upload both just end the wait, and the result stays ok.
    Outcome upload;
    auto done = UserService::OnChange.Add([&](UserService::UserData) { upload.finished = true; });
    auto failed = UserService::OnError.Add([&](std::string) { upload.finished = true; });
    RunUntil(upload, RestRequeser::TimeLimit + 1);
    UserService::OnChange.Remove(done);
    UserService::OnError.Remove(failed);
  }
  // The handlers hold references to this function's locals, so none may stay subscribed after it
  // returns. Subscriptions of the actions not taken are still empty here.
  UserService::OnError.Remove(onError);
  UserService::OnRegister.Remove(onRegister);
  UserService::OnLogin.Remove(onLogin);
  UserService::OnGetUserData.Remove(onRestored);

  // Quotes and control characters are escaped and the text stays on one line. Invalid UTF-8 is
  // replaced, where the default handler would throw.
  auto text = [](const nlohmann::json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
  std::string name = MyPlayerPrefs::GetString(PrefKeys::CurentName, "Anonymous");
  // A login that timed out gives {"account": "login", "ok": false, "name": null, "error":
  // "AU.Err.Timeout"}; on success the name is filled and the error is null.
  jsonLine = "{\"account\": " + text(c.action) + ", \"ok\": " + (outcome.ok ? "true" : "false") +
             ", \"name\": " + (outcome.ok ? text(name) : "null") +
             ", \"error\": " + (outcome.ok ? "null" : text(outcome.error)) + "}";
  // The usage code is not returned from here; it is left to the caller that checks the command.
  return outcome.ok ? kAccountOk : kAccountOnlineError;
}
