/*
 * Runs the three-tab account panel on top of UserService. Field edits go into currentEmail,
 * currentPassword and currentName and are mirrored to the other tabs; the buttons check those
 * values and send a request, and the answers arrive through the subscriptions made in Start. A
 * login takes two answers: onLog stores the credentials and has GetProfileSoon ask for the
 * profile, then onGet re-initialises the menu and closes the panel. StartRequest marks a register
 * or login that is still waiting, and it is cleared by the final answer or by OnError.
 */
#include "online/register_panel.h"

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "online/account_panels.h"
#include "online/user_service.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/system/url.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"

void UI_Pnl_Register::describe(engine::Describer<UI_Pnl_Register>& d) {
  d.field("ObjRegister", &UI_Pnl_Register::ObjRegister, "register tab")
      .field("ObjLogin", &UI_Pnl_Register::ObjLogin, "login tab")
      .field("ObjRestore", &UI_Pnl_Register::ObjRestore, "forgotten-password tab")
      .field("TabMarks", &UI_Pnl_Register::TabMarks, "mark on each tab button, shown on the open tab")
      .field("ObjError", &UI_Pnl_Register::ObjError, "error label per tab")
      .field("EMail", &UI_Pnl_Register::EMail, "e-mail field per tab")
      .field("Pass", &UI_Pnl_Register::Pass, "password field per tab")
      .field("Name", &UI_Pnl_Register::Name, "pilot name field")
      .field("PrivacyUrl", &UI_Pnl_Register::PrivacyUrl, "privacy-policy page")
      .method("OnNameChange", &UI_Pnl_Register::OnNameChange)
      .method("OnEmailChange", &UI_Pnl_Register::OnEmailChange)
      .method("OnPasswordChange", &UI_Pnl_Register::OnPasswordChange)
      .method("BtnRegisterTab", &UI_Pnl_Register::BtnRegisterTab)
      .method("BtnLoginTab", &UI_Pnl_Register::BtnLoginTab)
      .method("BtnRestoreTab", &UI_Pnl_Register::BtnRestoreTab)
      .method("BtnRegister", &UI_Pnl_Register::BtnRegister)
      .method("BtnLogin", &UI_Pnl_Register::BtnLogin)
      .method("BtnRestore", &UI_Pnl_Register::BtnRestore)
      .method("BtnPrivacy", &UI_Pnl_Register::BtnPrivacy)
      .method("BtnClose", &UI_Pnl_Register::BtnClose);
}

// --- the values shared by every tab -------------------------------------------------------------

void UI_Pnl_Register::CurrentEmail(const std::string& value) {
  currentEmail = value;
  // Every tab's box gets the value, so an address typed on one tab is still there after switching.
  // SetTextWithoutNotify raises no change event, so the mirroring does not call OnEmailChange
  // again.
  for (auto& f : EMail)
    if (f) f->SetTextWithoutNotify(value);
}

void UI_Pnl_Register::CurrentPassword(const std::string& value) {
  currentPassword = value;
  for (auto& f : Pass)
    if (f) f->SetTextWithoutNotify(value);
}

void UI_Pnl_Register::CurrentName(const std::string& value) {
  currentName = value;
  if (Name) Name->SetTextWithoutNotify(value);
}

void UI_Pnl_Register::OnNameChange() {
  if (Name) CurrentName(Name->text());
}

void UI_Pnl_Register::OnEmailChange() {
  if (currentTab < static_cast<int>(EMail.size()) && EMail[currentTab]) CurrentEmail(EMail[currentTab]->text());
}

void UI_Pnl_Register::OnPasswordChange() {
  // The open tab's index picks the field. The size check covers a tab past the end of the list:
  // with two password fields, tab 2 has none and the edit is ignored.
  if (currentTab < static_cast<int>(Pass.size()) && Pass[currentTab]) CurrentPassword(Pass[currentTab]->text());
}

// --- life cycle -----------------------------------------------------------------------------------

void UI_Pnl_Register::Start() {
  ShowTab(0);
  // OnDestroy hands each slot back to the event it came from, so the index used here and the one
  // used there must stay paired. The handlers capture this panel, so none may stay subscribed
  // after it is gone.
  subs_[0] = UserService::OnError.Add(this, [this](std::string e) { OnError(e); });
  subs_[1] = UserService::OnRegister.Add(this, [this](online::UserData d) { onReg(d); });
  subs_[2] = UserService::OnLogin.Add(this, [this](online::UserData d) { onLog(d); });
  subs_[3] = UserService::OnChange.Add(this, [this](online::UserData d) { onChng(d); });
  subs_[4] = UserService::OnGetUserData.Add(this, [this] { onGet(); });
  subs_[5] = UserService::OnEMailRestore.Add(this, [this] { onEMail(); });
  CurrentEmail(MyPlayerPrefs::GetString(PrefKeys::CurentEmail, ""));
  // "Anonymous" is what an offline player is called, not a name to register with.
  std::string name = MyPlayerPrefs::GetString(PrefKeys::CurentName, "");
  CurrentName(name == "Anonymous" ? "" : name);
  CurrentPassword(MyPlayerPrefs::GetString(MyPlayerPrefs::kPasswordKey, ""));
}

void UI_Pnl_Register::OnDestroy() {
  UserService::OnError.Remove(subs_[0]);
  UserService::OnRegister.Remove(subs_[1]);
  UserService::OnLogin.Remove(subs_[2]);
  UserService::OnChange.Remove(subs_[3]);
  UserService::OnGetUserData.Remove(subs_[4]);
  UserService::OnEMailRestore.Remove(subs_[5]);
}

// --- tabs and errors ------------------------------------------------------------------------------

void UI_Pnl_Register::ShowTab(int tab) {
  currentTab = tab;
  if (ObjRegister) ObjRegister->SetActive(tab == 0);
  if (ObjLogin) ObjLogin->SetActive(tab == 1);
  if (ObjRestore) ObjRestore->SetActive(tab == 2);
  for (size_t i = 0; i < TabMarks.size(); ++i)
    if (TabMarks[i]) TabMarks[i]->SetActive(static_cast<int>(i) == tab);
}

void UI_Pnl_Register::BtnRegisterTab() { ShowTab(0); }
void UI_Pnl_Register::BtnLoginTab() { ShowTab(1); }
void UI_Pnl_Register::BtnRestoreTab() { ShowTab(2); }

void UI_Pnl_Register::OnError(std::string TextErr) {
  // Climbs two parents from the label to the box that is switched on and off. A label with fewer
  // ancestors is toggled by itself, so the message can still be shown.
  auto box = [](engine::Text* label) -> engine::GameObject* {
    engine::Transform* parent = label->transform().parent();
    engine::Transform* grand = parent ? parent->parent() : nullptr;
    return grand ? grand->gameObject() : label->gameObject();
  };
  // The boxes of all tabs are hidden first, so a message left on another tab does not linger. With
  // an empty text nothing is shown again, which makes OnError("") the way to clear errors.
  for (auto& label : ObjError)
    if (label) box(label.get())->SetActive(false);
  if (!TextErr.empty() && currentTab < static_cast<int>(ObjError.size()) && ObjError[currentTab]) {
    ObjError[currentTab]->text = TextErr;
    box(ObjError[currentTab].get())->SetActive(true);
  }
  // An error counts as the end of the request, so the player can press the button again.
  StartRequest = false;
}

// --- the buttons ----------------------------------------------------------------------------------

void UI_Pnl_Register::BtnRegister() {
  // Tested before OnError(""), because OnError resets StartRequest: clearing the old message first
  // would let a second press through while a request is running.
  if (StartRequest) return;
  OnError("");
  if (currentName.empty()) return OnError(GameEnvironment::LocalText("Pilot.NoName"));
  // The checks stop at the first failure, so one message shows at a time. A count of 16 passes and
  // 17 is refused; for the password the accepted range is 1 to 30.
  if (CharacterCount(currentName) > 16) return OnError(GameEnvironment::LocalText("AU.Err.Name"));
  if (currentPassword.empty() || CharacterCount(currentPassword) > 30)
    return OnError(GameEnvironment::LocalText("AU.Err.Password"));
  if (!UserService::Instance()) return OnError(GameEnvironment::LocalText("AU.Err.Server"));
  // Raised before the call: if Register reported an error before returning, raising the flag
  // afterwards would leave it set and block the button.
  StartRequest = true;
  UserService::Instance()->Register(currentEmail, currentPassword, currentName);
}

void UI_Pnl_Register::BtnLogin() {
  if (currentPassword.empty() || CharacterCount(currentPassword) > 30)
    return OnError(GameEnvironment::LocalText("AU.Err.Password"));
  if (StartRequest) return;
  OnError("");
  if (!UserService::Instance()) return OnError(GameEnvironment::LocalText("AU.Err.Server"));
  StartRequest = true;
  UserService::Instance()->Login(currentEmail, currentPassword);
}

void UI_Pnl_Register::BtnRestore() {
  OnError("");
  if (UserService::Instance()) UserService::Instance()->Restore(currentEmail);
}

void UI_Pnl_Register::BtnPrivacy() {
  std::string error;
  // With no address configured the button does nothing; a failed open is only logged, since the
  // panel works without the page.
  if (!PrivacyUrl.empty() && !engine::OpenURL(PrivacyUrl, &error))
    engine::Log::Warning("The privacy policy did not open: {0}", error);
}

void UI_Pnl_Register::BtnClose() { engine::Destroy(gameObject()); }

// --- the client's answers -------------------------------------------------------------------------

void UI_Pnl_Register::onReg(online::UserData) {
  // The session token and the values the player typed are written together and saved once. Start
  // reads the e-mail, name and password back to prefill the fields the next time the panel opens.
  MyPlayerPrefs::SetString(PrefKeys::Token, UserService::Token);
  MyPlayerPrefs::SetString(PrefKeys::CurentEmail, currentEmail);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, currentName);
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, currentPassword);
  MyPlayerPrefs::Save();
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->UpdatePilot();
  engine::Destroy(gameObject());
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->SaveData();  // the new account starts with this profile
  StartRequest = false;
}

void UI_Pnl_Register::onLog(online::UserData Dat) {
  MyPlayerPrefs::SetString(PrefKeys::Token, UserService::Token);
  CurrentName(Dat.name);  // the service's name for the account, not what was typed
  MyPlayerPrefs::SetString(PrefKeys::CurentEmail, currentEmail);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, currentName);
  MyPlayerPrefs::SetString(MyPlayerPrefs::kPasswordKey, currentPassword);
  MyPlayerPrefs::Save();
  // StartRequest stays set here, because the login is complete only when the profile has arrived.
  // onGet clears it, or OnError does if the service reports a failure.
  StartRoutine(GetProfileSoon());
}

engine::Routine UI_Pnl_Register::GetProfileSoon() {
  // Waits on real time, so a paused or slowed game does not stretch the second. The service is
  // looked up again afterwards because it may be gone by then.
  co_await engine::WaitForSecondsRealtime(1);
  if (UserService::Instance()) UserService::Instance()->GetUserData();
}

void UI_Pnl_Register::onGet() {
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->UpdatePilot();
  GameEnvironment::LoadSettings();
  if (GameManager* gm = GameManager::Instance.get()) {
    // Runs the manager's start once more on the live object, so its setup sees the restored
    // preferences before the menu car is spawned.
    gm->Start();
    gm->Main_Menu_Car_Spawn();
  }
  OnProfileRestored.Invoke();
  engine::Destroy(gameObject());
  StartRequest = false;
}

// Takes the name the service confirmed, not the one in the field, and leaves the panel open.
void UI_Pnl_Register::onChng(online::UserData Dat) {
  MyPlayerPrefs::SetString(PrefKeys::CurentName, Dat.name);
  CurrentName(Dat.name);
  if (UI_Pnl_Top* top = UI_Pnl_Top::Instance.get()) top->UpdatePilot();
}

void UI_Pnl_Register::onEMail() { engine::Destroy(gameObject()); }
