/*
 * Shows the stored session in the menu's top bar and sends the profile to the online service. The
 * state shared by its methods is UserService::Token and the stored prefs: whoever changes them
 * calls UpdatePilot afterwards, which redraws the bar from them. SaveData is the common upload,
 * reached from the start, a saved game, and a pause or loss of focus. A name change takes its own
 * path, BtnChangeName and then NameChanged, because the new name is stored only after the service
 * has answered. Two small components at the end switch objects by connection and by platform
 * sign-in.
 */
#include "online/account_panels.h"

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "online/user_service.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "race/race_links.h"

using engine::Log;

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. The two
// bytes C3 A9 count as one: C3 masks to C0 and is counted, A9 masks to 80 and is not. Empty text
// gives 0, and a combining mark counts as a character of its own.
size_t CharacterCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// --- UI_Pnl_Top ----------------------------------------------------------------------------------

void UI_Pnl_Top::describe(engine::Describer<UI_Pnl_Top>& d) {
  d.field("LoginPref", &UI_Pnl_Top::LoginPref, "registration panel template")
      .field("PilotName", &UI_Pnl_Top::PilotName, "pilot name label")
      .field("LoginBtn", &UI_Pnl_Top::LoginBtn, "login button, shown while logged out")
      .field("NoInternetObj", &UI_Pnl_Top::NoInternetObj, "shown only while offline")
      .field("LoggedInObj", &UI_Pnl_Top::LoggedInObj, "shown only with a session")
      .field("NameInput", &UI_Pnl_Top::NameInput, "new pilot name field")
      .field("NameError", &UI_Pnl_Top::NameError, "why a name was refused")
      .field("AccountBox", &UI_Pnl_Top::AccountBox, "name change and log out")
      .method("BtnAccount", &UI_Pnl_Top::BtnAccount)
      .method("UpdatePilot", &UI_Pnl_Top::UpdatePilot)
      .method("SaveData", &UI_Pnl_Top::SaveData)
      .method("Login", &UI_Pnl_Top::Login)
      .method("Hide", &UI_Pnl_Top::Hide)
      .method("Show", &UI_Pnl_Top::Show)
      .method("BtnLogout", &UI_Pnl_Top::BtnLogout)
      .method("BtnChangeName", &UI_Pnl_Top::BtnChangeName);
}

void UI_Pnl_Top::Start() {
  Instance = engine::Ref<UI_Pnl_Top>(this);
  // The token has to be restored before the two calls at the end: UpdatePilot would show a
  // logged-out bar without it, and SaveData would return at once.
  UserService::Token = MyPlayerPrefs::GetString(PrefKeys::Token, "");
  saved_ = GameManager::OnGameSaved.Add(this, [this] { SaveData(); });
  topBar_ = RaceMenuLinks::TopBar.Add(this, [this](bool show) { show ? Show() : Hide(); });
  UpdatePilot();
  SaveData();
}

void UI_Pnl_Top::OnDestroy() {
  if (Instance.get() == this) Instance = {};
  GameManager::OnGameSaved.Remove(saved_);
  RaceMenuLinks::TopBar.Remove(topBar_);
  // A name change may still be waiting for its answer when the panel goes; its handlers use this
  // object.
  UserService::OnChange.Remove(changed_);
  UserService::OnError.Remove(failed_);
}

// The login button needs both a connection and no session, so it stays hidden for a logged-in
// player whatever the connection.
void UI_Pnl_Top::ShowInternet(bool connected) {
  for (auto& o : NoInternetObj)
    if (o) o->SetActive(!connected);
  // Offline the button could open nothing, so it is not offered.
  if (LoginBtn) LoginBtn->SetActive(connected && UserService::Token.empty());
}

// Redraws everything that depends on the name, the token or the connection. Listeners of
// OnPilotUpdated are called first, before the labels change, so they should read the prefs and not
// this bar's text.
void UI_Pnl_Top::UpdatePilot() {
  OnPilotUpdated.Invoke();
  std::string name = MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
  // The stored default is a marker shared with the service; the player reads it in their language.
  if (engine::Text* t = PilotName.get())
    t->text = name == PrefKeys::kDefaultName ? GameEnvironment::LocalText("Pilot.Anonymous") : name;
  const bool session = !UserService::Token.empty();
  for (auto& o : LoggedInObj)
    if (o) o->SetActive(session);
  // Empty rather than the marker, so the field shows its hint instead of a name nobody chose.
  if (engine::InputField* f = NameInput.get()) f->SetTextWithoutNotify(name == PrefKeys::kDefaultName ? "" : name);
  // The box is closed when the session ends but not opened when one begins; opening is left to
  // BtnAccount.
  if (AccountBox && !session) AccountBox->SetActive(false);
  ShowInternet(UserService::ServiceReachable());
}

// Does nothing without a session, a client or a reachable service, so callers need not check. A
// skipped upload is not queued; the next trigger sends the profile.
void UI_Pnl_Top::SaveData() {
  if (UserService::Token.empty() || !UserService::Instance()) return;
  if (!UserService::ServiceReachable()) return;
  // The stored name, not the label: the label may carry a translated placeholder.
  std::string name = MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
  UserService::Instance()->Change(name);
}

void UI_Pnl_Top::Login() {
  if (!LoginPref || !UserService::ServiceReachable()) return;
  engine::Canvas* canvas = gameObject()->GetComponentInParent<engine::Canvas>();
  // The panel goes under the enclosing canvas, or beside the bar under the bar's parent when there
  // is no canvas.
  engine::Transform* parent = canvas ? &canvas->transform() : transform().parent();
  engine::Instantiate(LoginPref.get(), parent);
}

// Switches the whole object off. The TopBar subscription is not dropped here, only in OnDestroy,
// because the same event has to bring the bar back.
void UI_Pnl_Top::Hide() { gameObject()->SetActive(false); }
void UI_Pnl_Top::Show() { gameObject()->SetActive(true); }

void UI_Pnl_Top::OnApplicationPause(bool paused) {
  if (!paused) return;
  // Pause and focus loss often come together; one upload serves both.
  if (engine::Time::realtimeSinceStartup - lastUpload_ < 1) return;
  lastUpload_ = engine::Time::realtimeSinceStartup;
  SaveData();
}

// Losing focus is handled as a pause; gaining it does nothing.
void UI_Pnl_Top::OnApplicationFocus(bool focused) {
  if (!focused) OnApplicationPause(true);
}

void UI_Pnl_Top::BtnAccount() {
  if (AccountBox) AccountBox->SetActive(!AccountBox->activeSelf());
}

// Purely local, with no request to the service. Token and password go from the prefs as well, or
// the next Start would restore the session; the pilot name stays. UpdatePilot comes last because
// it reads the cleared token.
void UI_Pnl_Top::BtnLogout() {
  UserService::Token.clear();
  MyPlayerPrefs::SetString(PrefKeys::Token, "");
  MyPlayerPrefs::DeleteKey(MyPlayerPrefs::kPasswordKey);
  MyPlayerPrefs::Save();
  Log::Info("Logged out");
  UpdatePilot();
}

void UI_Pnl_Top::BtnChangeName() {
  std::string name = NameInput ? NameInput->text() : "";
  // Shows the reason and its label, or hides the label when given an empty string, which is how an
  // earlier refusal is cleared.
  auto refuse = [this](const std::string& why) {
    if (engine::Text* t = NameError.get()) {
      t->text = why;
      t->gameObject()->SetActive(!why.empty());
    }
  };
  if (name.empty()) return refuse(GameEnvironment::LocalText("Pilot.NoName"));
  // The limit is in characters, not bytes: 16 accented letters pass although they take 32 bytes in
  // UTF-8, and 17 plain ones are refused.
  if (CharacterCount(name) > 16) return refuse(GameEnvironment::LocalText("AU.Err.Name"));
  refuse("");
  if (UserService::Token.empty() || !UserService::Instance()) return;
  // A second press before the answer replaces the waiting pair of handlers, so one answer is not
  // handled twice.
  UserService::OnChange.Remove(changed_);
  UserService::OnError.Remove(failed_);
  changed_ = UserService::OnChange.Add(this, [this](UserService::UserData d) { NameChanged(d.name); });
  failed_ = UserService::OnError.Add(this, [this, refuse](std::string e) {
    UserService::OnChange.Remove(changed_);
    UserService::OnError.Remove(failed_);
    refuse(e);
  });
  UserService::Instance()->Change(name);
}

// Stores the name the service sent back, which need not be the text typed. It has to be in the
// prefs before UpdatePilot, which reads it from there.
void UI_Pnl_Top::NameChanged(std::string name) {
  UserService::OnChange.Remove(changed_);
  UserService::OnError.Remove(failed_);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, name);
  MyPlayerPrefs::Save();
  if (AccountBox) AccountBox->SetActive(false);
  UpdatePilot();
}

// --- UI_Pnl_CheckInternet and Login ---------------------------------------------------------------

void UI_Pnl_CheckInternet::describe(engine::Describer<UI_Pnl_CheckInternet>& d) {
  d.field("NeedInternet", &UI_Pnl_CheckInternet::NeedInternet, "shown only while online");
}

// The connection is read only at this moment; a later change shows when the object is next
// enabled.
void UI_Pnl_CheckInternet::OnEnable() {
  for (auto& o : NeedInternet)
    if (o) o->SetActive(GameEnvironment::InternetConnected());
}

void Login::describe(engine::Describer<Login>& d) {
  d.field("SignInBtn", &Login::SignInBtn, "platform sign-in button");
}

bool Login::Available() { return false; }  // no desktop platform has a games account service

void Login::Start() {
  if (SignInBtn) SignInBtn->SetActive(Available());
  // NeedLogin is a one-time request: a missing or zero value ends here, and any other is reset to
  // 0 so that the next start does not repeat it.
  if (MyPlayerPrefs::GetInt(PrefKeys::NeedLogin, 0) == 0) return;
  MyPlayerPrefs::SetInt(PrefKeys::NeedLogin, 0);
  Log::Info("Login is {0}", Available() ? "True" : "False");
}
