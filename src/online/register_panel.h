// The registration panel: three tabs (register, log in, forgotten password) over the online
// client's account calls. After a login it restores the player's profile from the service and
// re-initialises the menu. Lives only while open; its subscriptions end with it.
#pragma once

#include <string>
#include <vector>

#include "online/user_service_records.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class InputField;
}  // namespace engine

class UI_Pnl_Register : public engine::Component {
 public:
  // Raised after a restored profile was written to the store, once the menu's own pieces have
  // re-read it: garage panels, race locks and new-item marks re-run their start here.
  static inline engine::Event<> OnProfileRestored;

  engine::Ref<engine::GameObject> ObjRegister, ObjLogin, ObjRestore;  // the tabs; one is visible
  std::vector<engine::Ref<engine::GameObject>> TabMarks;  // per tab button, in tab order: shown on the open one
  std::vector<engine::Ref<engine::Text>> ObjError;  // per tab; the label's parent's parent is the box
  std::vector<engine::Ref<engine::InputField>> EMail;  // per tab that has one
  std::vector<engine::Ref<engine::InputField>> Pass;   // per tab that has one; masked
  engine::Ref<engine::InputField> Name;                // register tab
  std::string PrivacyUrl;  // the maker's privacy-policy page
  int currentTab = 0;      // 0 register, 1 login, 2 restore
  std::string currentEmail, currentPassword, currentName;
  bool StartRequest = false;  // a register or login request is in flight

  void CurrentEmail(const std::string& value);
  void CurrentPassword(const std::string& value);
  void CurrentName(const std::string& value);

  void OnNameChange();
  void OnEmailChange();
  void OnPasswordChange();
  void BtnRegisterTab();
  void BtnLoginTab();
  void BtnRestoreTab();
  void BtnRegister();
  void BtnLogin();
  void BtnRestore();
  void BtnPrivacy();
  void BtnClose();
  void OnError(std::string TextErr);

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UI_Pnl_Register>& d);

 private:
  void ShowTab(int tab);
  void onReg(online::UserData Dat);
  void onLog(online::UserData Dat);
  void onGet();
  void onChng(online::UserData Dat);
  void onEMail();
  engine::Routine GetProfileSoon();
  engine::Subscription subs_[6];
};
