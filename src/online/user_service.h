// The game's only client of its online service: accounts, the profile snapshot, the weekly
// event's definition, run submission, the leaderboard and ghost downloads. Every call starts a
// request and returns; the outcome arrives through the process-wide events below (one success
// event per operation, one shared OnError). One instance lives for the whole process (a
// start-up scene object kept across scene loads); later copies remove themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "environment/race_records.h"
#include "online/rest_requeser.h"
#include "online/user_service_records.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {
template <class T>
class Describer;
}

class UserService : public engine::Component {
 public:
  using ErrorData = online::ErrorData;
  using GetData = online::GetData;
  using UserData = online::UserData;
  using SaveData = online::SaveData;
  using PrefVal = online::PrefVal;
  using TopListItem = online::TopListItem;
  using TagData = online::TagData;
  using GhostData = online::GhostData;

  // --- configuration: the full address of each endpoint (base address + path) ---------------
  std::string UrlRegister, UrlLogin, UrlChange, UrlGet, UrlRestore, UrlSendTrack, UrlGetTrack, UrlGetTopList,
      UrlGetSettings;

  // The current online event's definition once fetched: the client's own copy of the catalogue's
  // record for the event's race, updated from the service (the catalogue itself is never
  // changed); null until fetched and after a failure or any time-out.
  RaceSetup* OnlineSetup = nullptr;
  // A profile update was refused because the session expired; cleared by the next login.
  bool relogin = false;

  // --- process-wide state ----------------------------------------------------------------------
  static UserService* Instance() { return instance.get(); }
  static inline engine::Ref<UserService> instance;
  static inline std::string Token;     // session token; "" = nobody logged in
  static inline std::string track = "1";  // the current online event's id
  // Base address that replaces the origin of every endpoint ("" = the configured addresses):
  // --server URL, else COUNTERSTEER_SERVER.
  static inline std::string ServerBase;

  static inline engine::Event<std::string> OnError;  // the message, localised
  // The unlocalised key of the last error raised ("AU.Err.Server", "AU.Err.-1", "AU.Err.Timeout"
  // for a time-out), for callers that report keys rather than texts.
  static inline std::string LastErrorKey;
  static inline engine::Event<UserData> OnRegister, OnLogin, OnChange;
  static inline engine::Event<> OnGetUserData;
  static inline engine::Event<> OnEMailRestore;
  static inline engine::Event<std::vector<TopListItem>> OnGetTopList;
  static inline engine::Event<std::string> OnGetGhost;  // the ghost record as Base64
  static inline engine::Event<> OnSendTrack;
  static inline engine::Event<> OnGetOnlineSetup;

  // --- the nine requests -----------------------------------------------------------------------
  void Register(const std::string& email, const std::string& pass, const std::string& name);
  void Login(const std::string& email, const std::string& pass);
  void Restore(const std::string& email);
  // Uploads the pilot name and the profile snapshot (callers check that a session exists).
  void Change(const std::string& name);
  void GetUserData();  // nothing without a session
  void GetTopList();   // nothing without a session
  void LoadOnLineSetup(int challenge_ID);
  void GetGhost(int User);  // nothing without a session
  void SendTrack(int Rate, const std::string& Base64);

  // The profile snapshot of the current preferences as JSON text.
  static std::string GetStatus();
  // {"Platform": <this device's platform code>}
  static std::string GetTag();
  // The date and time from public daytime servers (blocks; at most 2 s per host, five hosts);
  // DateTime{} (year 1) when none answered.
  static engine::DateTime GetDate();

  // Whether the service can be reached: a service on this machine always, else when the
  // Internet check succeeds (which may block up to its limit).
  static bool ServiceReachable();
  // The address actually requested for a configured endpoint.
  static std::string Endpoint(const std::string& configured);
  // Every static back to its start value and the events emptied (tests).
  static void ResetForTests();

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UserService>& d);

 private:
  enum class Op { Register, Login, Restore, Change, GetUserData, GetTopList, LoadOnLineSetup, GetGhost, SendTrack };
  struct Call;
  // "token" as sent: the session token followed by the client's version tag.
  static std::string SentToken();
  void Send(std::shared_ptr<Call> call, RestRequeser::Request request);
  void Complete(const Call& call, const RestRequeser::Request& request);
  // A failure of `call`: OnError with the localised `key` (and the transport error in
  // parentheses), after what the operation does on any failure.
  void Fail(const Call& call, const std::string& key, const std::string& transportError = "");
  void Succeed(const Call& call, const std::string& reply);
  void LoginImpl(const std::string& email, const std::string& pass, bool automatic);
  void ChangeImpl(const std::string& name, bool afterRelogin);
  void EndSession();
  void LogError(std::string message);
  void LinkRaceMenus(bool on);

  // Used as OnlineSetup when the catalogue has no record for the event's race.
  std::unique_ptr<RaceSetup> ownSetup_;
  bool registered_ = false;
};
