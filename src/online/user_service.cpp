/*
 * Talks to the online service for accounts, the leaderboard, event definitions, ghosts and run
 * submission. A public request method builds a Call and hands it with the HTTP request to Send,
 * whose coroutine ends in Complete or in the timeout callback. Complete sorts out transport,
 * format and service errors, and Succeed parses the body, updates the session or definition and
 * raises the matching event. Token and track are shared by the requests, so a login or definition
 * changes what later ones send. Failures set LastErrorKey and then raise OnError.
 */
#include "online/user_service.h"

#include <charconv>

#include "cars/car_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "race/race_links.h"
#include "online/profile_snapshot.h"
#include "online/reply_parsing.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/net/url_encode.h"
#include "platform/scene/describe.h"

using engine::Log;

// Remembers what a request was for until its reply arrives. The completion callback in Send holds
// it by shared pointer, so it outlives the method that created it.
struct UserService::Call {
  Op op;
  bool automatic = false;     // a login the client started itself (session expiry)
  bool afterRelogin = false;  // a profile update re-sent after that login
};

namespace {

// Indexed by the numeric value of Op, so the names must stay in the enum's order and a new
// operation needs an entry here.
const char* OpName(int op) {
  static const char* const kNames[] = {"Register", "Login",           "Restore",  "Change",   "GetUserData",
                                       "GetTopList", "LoadOnLineSetup", "GetGhost", "SendTrack"};
  return kNames[op];
}

// std::to_chars ignores the locale, so 1.5 is written "1.5" even where the decimal sign is a
// comma. A failed conversion gives "1", the multiplier also used when there is no car.
std::string FloatText(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "1";
}

// What the log may say about an account: never its token, password or e-mail.
std::string AccountSummary(const online::UserData& d) {
  return engine::Format("{{\"id\": {0}, \"name\": \"{1}\"}}", d.id, d.name);
}

}  // namespace

// --- life cycle -------------------------------------------------------------------------------

void UserService::Awake() {
  // A second client destroys itself before registered_ is set, so its OnDestroy leaves the first
  // one's handlers and links untouched.
  if (instance && instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = engine::Ref<UserService>(this);
  registered_ = true;
  // Keeps the client, and with it any request under way, across scene loads.
  engine::DontDestroyOnLoad(gameObject());
  OnError.Add(this, &UserService::LogError);
  LinkRaceMenus(true);
  Log::Info("{0} Start", gameObject()->name);
}

void UserService::OnDestroy() {
  // Only a client that completed Awake has anything to undo.
  if (!registered_) return;
  if (instance.get() == this) instance = {};
  OnError.Remove(this, &UserService::LogError);
  LinkRaceMenus(false);
}

void UserService::LogError(std::string message) { Log::Warning("{0}", message); }

// The race menus sit below this folder: they reach the client through their links.
void UserService::LinkRaceMenus(bool on) {
  // Switching off empties the three function links and removes the forwarding handlers by owner,
  // since lambdas can't be removed by name.
  if (!on) {
    RaceMenuLinks::CurrentOnlineSetup = nullptr;
    RaceMenuLinks::SendTrack = nullptr;
    RaceMenuLinks::GetTopList = nullptr;
    OnError.RemoveOwner(this);
    OnSendTrack.RemoveOwner(this);
    OnGetTopList.RemoveOwner(this);
    return;
  }
  // The links look the client up at each call instead of capturing it, so they hold no pointer
  // that could go stale. The result is null when there is no client or no current definition.
  RaceMenuLinks::CurrentOnlineSetup = []() -> const RaceSetup* {
    UserService* s = Instance();
    return s ? s->OnlineSetup : nullptr;
  };
  RaceMenuLinks::SendTrack = [](int score, const std::string& record) {
    if (UserService* s = Instance()) s->SendTrack(score, record);
  };
  RaceMenuLinks::GetTopList = [] {
    if (UserService* s = Instance()) s->GetTopList();
  };
  OnError.Add(this, [](std::string message) { RaceMenuLinks::OnError.Invoke(message); });
  OnSendTrack.Add(this, [] { RaceMenuLinks::OnSendTrack.Invoke(); });
  // Copies each row into the menus' own TopEntry type. The braces fill its fields by position, so
  // this order must follow the struct's declaration.
  OnGetTopList.Add(this, [](std::vector<TopListItem> rows) {
    std::vector<TopEntry> top;
    top.reserve(rows.size());
    for (const TopListItem& r : rows) top.push_back({r.UserId, r.score, r.position, r.name, r.I_am});
    RaceMenuLinks::OnGetTopList.Invoke(top);
  });
}

// These are the configured addresses. Endpoint applies ServerBase when a request is built and
// leaves the fields as they are.
void UserService::describe(engine::Describer<UserService>& d) {
  d.field("UrlRegister", &UserService::UrlRegister, "account creation endpoint")
      .field("UrlLogin", &UserService::UrlLogin, "login endpoint")
      .field("UrlChange", &UserService::UrlChange, "profile update endpoint")
      .field("UrlGet", &UserService::UrlGet, "profile read endpoint")
      .field("UrlRestore", &UserService::UrlRestore, "forgotten-password mail endpoint")
      .field("UrlSendTrack", &UserService::UrlSendTrack, "run submission endpoint")
      .field("UrlGetTrack", &UserService::UrlGetTrack, "ghost download endpoint")
      .field("UrlGetTopList", &UserService::UrlGetTopList, "leaderboard endpoint")
      .field("UrlGetSettings", &UserService::UrlGetSettings, "online event definition endpoint");
}

// Clearing the events also drops the handlers added by Awake; a client created afterwards
// registers its own again.
void UserService::ResetForTests() {
  Token.clear();
  track = "1";
  ServerBase.clear();
  LastErrorKey.clear();
  OnError.Clear();
  OnRegister.Clear();
  OnLogin.Clear();
  OnChange.Clear();
  OnGetUserData.Clear();
  OnEMailRestore.Clear();
  OnGetTopList.Clear();
  OnGetGhost.Clear();
  OnSendTrack.Clear();
  OnGetOnlineSetup.Clear();
  RestRequeser::TimeLimit = 5.f;
}

// --- requests ---------------------------------------------------------------------------------

std::string UserService::Endpoint(const std::string& configured) {
  // An empty ServerBase means the configured address is used unchanged.
  return ServerBase.empty() ? configured : engine::RebaseUrl(configured, ServerBase);
}

bool UserService::ServiceReachable() {
  // A self-hosted service on this machine answers without any Internet; the login endpoint
  // stands for all nine.
  UserService* s = Instance();
  // The test uses the address after Endpoint has applied ServerBase, so pointing ServerBase at
  // this machine is enough to count as reachable.
  if (s && engine::IsLoopbackHost(engine::UrlHost(Endpoint(s->UrlLogin)))) return true;
  return GameEnvironment::InternetConnected();
}

// The version is appended for sending only, while Token itself stays bare: "abc" with version "7"
// is sent as "abc7". Session checks therefore test Token and not this result.
std::string UserService::SentToken() { return Token + GameEnvironment::ServerVersion(); }

std::string UserService::GetStatus() { return online::GetStatus(); }

std::string UserService::GetTag() { return online::WriteTag({GameEnvironment::GetPlatform()}); }

void UserService::Register(const std::string& email, const std::string& pass, const std::string& name) {
  Send(std::make_shared<Call>(Call{Op::Register}),
       RestRequeser::Post(Endpoint(UrlRegister), {{"name", name}, {"email", email}, {"password", pass}}));
}

// A login asked for by the player is marked as not automatic, so its success raises OnLogin.
void UserService::Login(const std::string& email, const std::string& pass) { LoginImpl(email, pass, false); }

void UserService::LoginImpl(const std::string& email, const std::string& pass, bool automatic) {
  auto call = std::make_shared<Call>(Call{Op::Login});
  call->automatic = automatic;
  Send(call, RestRequeser::Post(Endpoint(UrlLogin), {{"email", email}, {"password", pass}}));
}

void UserService::Restore(const std::string& email) {
  Send(std::make_shared<Call>(Call{Op::Restore}), RestRequeser::Post(Endpoint(UrlRestore), {{"email", email}}));
}

void UserService::Change(const std::string& name) { ChangeImpl(name, false); }

// afterRelogin records that a login was already tried for this update, which stops Complete from
// starting another.
void UserService::ChangeImpl(const std::string& name, bool afterRelogin) {
  auto call = std::make_shared<Call>(Call{Op::Change});
  call->afterRelogin = afterRelogin;
  // Token and status are read when the request is built, so an update sent again after a login
  // carries the new token.
  Send(call, RestRequeser::Post(Endpoint(UrlChange), {{"token", SentToken()}, {"name", name}, {"data", GetStatus()}}));
}

void UserService::GetUserData() {
  // Without a session nothing is sent, and neither the reply event nor OnError follows.
  if (Token.empty()) return;
  // The token goes into a query string here, so it is percent-encoded; otherwise a character such
  // as "&" or "+" would change its meaning.
  Send(std::make_shared<Call>(Call{Op::GetUserData}),
       RestRequeser::Get(Endpoint(UrlGet) + "?token=" + engine::PercentEncode(SentToken())));
}

void UserService::GetTopList() {
  if (Token.empty()) return;
  Send(std::make_shared<Call>(Call{Op::GetTopList}),
       RestRequeser::Get(Endpoint(UrlGetTopList) + "?token=" + engine::PercentEncode(SentToken())));
}

void UserService::LoadOnLineSetup(int challenge_ID) {
  // The client's own copy of the catalogue's entry: the service's definition is written into it,
  // never into the catalogue (which other screens read as shipped).
  if (!ownSetup_) ownSetup_ = std::make_unique<RaceSetup>();
  // Starting from the catalogue entry gives values to fields the reply does not carry. An unknown
  // id leaves the earlier content in place.
  if (const RaceSetup* entry = GameEnvironment::GetRaceByIdx(challenge_ID)) *ownSetup_ = *entry;
  ownSetup_->OnLine = true;
  ownSetup_->SceneName.clear();
  // The pointer is set while the request is still under way, so a non-null OnlineSetup does not
  // mean the definition has arrived. Callers wait for OnGetOnlineSetup, and the scene name stays
  // empty until then.
  OnlineSetup = ownSetup_.get();
  Send(std::make_shared<Call>(Call{Op::LoadOnLineSetup}),
       RestRequeser::Get(Endpoint(UrlGetSettings) + "?token=" + engine::PercentEncode(SentToken()) +
                         "&track=" + engine::PercentEncode(track)));
}

void UserService::GetGhost(int User) {
  if (Token.empty()) return;
  Send(std::make_shared<Call>(Call{Op::GetGhost}),
       RestRequeser::Get(Endpoint(UrlGetTrack) + "?token=" + engine::PercentEncode(SentToken()) + "&track=" +
                         engine::PercentEncode(track) + "&user_id=" + std::to_string(User)));
}

void UserService::SendTrack(int Rate, const std::string& Base64) {
  CarManager* car = CarManager::Instance.get();
  // The multiplier belongs to the car current at the time of sending, or is 1 when there is none.
  float multiplier = car ? static_cast<float>(car->Score_Multiplier) : 1.f;
  Send(std::make_shared<Call>(Call{Op::SendTrack}),
       RestRequeser::Post(Endpoint(UrlSendTrack), {{"token", SentToken()},
                                                    {"track_id", track},
                                                    {"score", std::to_string(Rate)},
                                                    {"data", Base64},
                                                    {"tag", GetTag()},
                                                    {"multiplier", FloatText(multiplier)}}));
}

// Starts the request as a coroutine with two endings: Complete for a finished request, and a
// callback that reports the time limit. The timeout does not go through Fail, so a slow profile
// read leaves the session in place.
void UserService::Send(std::shared_ptr<Call> call, RestRequeser::Request request) {
  StartRoutine(RestRequeser::WaitForRequest(
      std::move(request), [this, call](const RestRequeser::Request& r) { Complete(*call, r); },
      [this] {
        OnlineSetup = nullptr;
        LastErrorKey = "AU.Err.Timeout";
        OnError.Invoke(GameEnvironment::LocalText("AU.Err.Timeout"));
      }));
}

// --- replies ----------------------------------------------------------------------------------

void UserService::EndSession() {
  // Forgets the token in memory and in the preferences and resets the shown name. The stored
  // e-mail and password are not touched.
  Token.clear();
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Anonymous");
  MyPlayerPrefs::SetString(PrefKeys::Token, "");
}

// Common end of failed replies. A failed definition leaves no OnlineSetup behind, and a failed
// profile read ends the session.
void UserService::Fail(const Call& call, const std::string& key, const std::string& transportError) {
  if (call.op == Op::LoadOnLineSetup) OnlineSetup = nullptr;
  if (call.op == Op::GetUserData) EndSession();
  // Set before OnError is raised, because handlers such as UI_Online::Fail read the key during the
  // call.
  LastErrorKey = key;
  std::string message = GameEnvironment::LocalText(key);
  if (!transportError.empty()) message = engine::Format("{0} ({1})", message, transportError);
  OnError.Invoke(message);
}

// Checks from the outside in: transport first, then whether the body has a readable status, then
// the service's own error code. Succeed runs only when all three pass.
void UserService::Complete(const Call& call, const RestRequeser::Request& request) {
  if (!request->error().empty()) {
    // For these two operations the player sees the plain message; the others append the transport
    // error in brackets.
    bool alone = call.op == Op::LoadOnLineSetup || call.op == Op::GetUserData;
    Fail(call, "AU.Err.Server", alone ? "" : request->error());
    return;
  }
  online::ReplyStatus status = online::ReadStatus(request->text());
  if (!status.valid) {
    Log::Error("{0}: {1}", OpName(static_cast<int>(call.op)), status.problem);
    Fail(call, "AU.Err.Server");
    return;
  }
  if (status.errorCode != 0) {
    // Code -2 on a first profile update leads to a login with the stored e-mail and password
    // instead of an error. If either is missing, or the update was already sent again, it is
    // reported as "AU.Err.-2".
    if (call.op == Op::Change && status.errorCode == -2 && !call.afterRelogin) {
      std::string email = MyPlayerPrefs::GetString(PrefKeys::CurentEmail);
      std::string pass = MyPlayerPrefs::GetString(MyPlayerPrefs::kPasswordKey);
      if (!email.empty() && !pass.empty()) {
        // Tells the login branch of Succeed that an update is waiting to be sent again.
        relogin = true;
        LoginImpl(email, pass, true);
        return;
      }
    }
    // The code becomes part of the text key: 400 gives "AU.Err.400", which UI_Online::InetError
    // looks for, and -3 gives "AU.Err.-3", which selects its version panel.
    Fail(call, engine::Format("AU.Err.{0}", status.errorCode));
    return;
  }
  Succeed(call, request->text());
}

void UserService::Succeed(const Call& call, const std::string& reply) {
  std::string problem;
  // Captures by reference, so problem must be filled in before the call. The details go to the
  // log, while the player gets the general server message.
  auto unreadable = [&] {
    Log::Error("{0}: {1}", OpName(static_cast<int>(call.op)), problem);
    Fail(call, "AU.Err.Server");
  };
  switch (call.op) {
    case Op::Register:
    case Op::Login: {
      UserData data;
      // A reply that parses but has no token is refused too, since later requests depend on it.
      // The parser leaves problem empty in that case, so a text is supplied.
      if (!online::ReadUserReply(reply, data, problem) || data.token.empty()) {
        if (problem.empty()) problem = "the reply carries no session token";
        unreadable();
        return;
      }
      // Stored before anything else is sent or raised, so the repeated update and the event
      // handlers work with the new session.
      Token = data.token;
      // Registration sets the token in memory and reports the account, but writes neither name nor
      // token to the preferences as a login does.
      if (call.op == Op::Register) {
        Log::Info("Register data = {0}", AccountSummary(data));
        OnRegister.Invoke(data);
        return;
      }
      MyPlayerPrefs::SetString(PrefKeys::CurentName, data.name);
      MyPlayerPrefs::SetString(PrefKeys::Token, Token);
      MyPlayerPrefs::Save();
      if (relogin) {
        // Cleared before the update goes out, so one automatic login leads to one repeat.
        relogin = false;
        ChangeImpl(data.name, true);
      }
      // A login the client started itself stays silent, so screens listening to OnLogin don't
      // react to it.
      if (!call.automatic) OnLogin.Invoke(data);
      return;
    }
    case Op::Restore:
      OnEMailRestore.Invoke();
      return;
    case Op::Change:
    case Op::GetUserData: {
      UserData data;
      if (!online::ReadUserReply(reply, data, problem)) {
        unreadable();
        return;
      }
      if (call.op == Op::Change) {
        OnChange.Invoke(data);
        return;
      }
      // An account without a saved snapshot leaves the local progress as it is.
      if (!data.data.empty()) online::RestoreSnapshot(data.data);
      OnGetUserData.Invoke();
      return;
    }
    case Op::GetTopList: {
      std::vector<TopListItem> rows;
      if (!online::ReadTopListReply(reply, rows, problem)) {
        unreadable();
        return;
      }
      OnGetTopList.Invoke(std::move(rows));
      return;
    }
    case Op::LoadOnLineSetup: {
      online::OnlineEventReply event;
      if (!online::ReadOnlineSetupReply(reply, event, problem)) {
        unreadable();
        return;
      }
      // A timeout of another request may have cleared the pointer while this one was under way. It
      // is then set back to the client's own copy, so the definition can still be stored.
      if (!OnlineSetup) {
        if (!ownSetup_) ownSetup_ = std::make_unique<RaceSetup>();
        OnlineSetup = ownSetup_.get();
      }
      // Copies field by field rather than as a whole, so OnLine and whatever else the reply does
      // not supply keep the values set by LoadOnLineSetup.
      RaceSetup& s = *OnlineSetup;
      s.SceneName = event.Setup.SceneName;
      s.AspirationFilter = event.Setup.AspirationFilter;
      s.CarEraFilter = event.Setup.CarEraFilter;
      s.CarIdFilters = event.Setup.CarIdFilters;
      s.CarTypeFilter = event.Setup.CarTypeFilter;
      s.Complicacy = event.Setup.Complicacy;
      s.OriginFilter = event.Setup.OriginFilter;
      s.OnlineBonus = event.bonus;
      // The service's id replaces the track derived from the week, so the ghost and submission
      // requests that follow refer to the event just loaded.
      if (!event.id.empty()) track = event.id;
      OnGetOnlineSetup.Invoke();
      return;
    }
    case Op::GetGhost: {
      std::string base64;
      if (!online::ReadGhostReply(reply, base64, problem)) {
        unreadable();
        return;
      }
      // An empty ghost is passed on as it is; UI_Online::GetTrack takes it as no ghost.
      OnGetGhost.Invoke(base64);
      return;
    }
    // Complete has already checked the status, and nothing else in the reply is needed.
    case Op::SendTrack:
      OnSendTrack.Invoke();
      return;
  }
}
