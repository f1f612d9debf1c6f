// The pilot panel of the main menu and two small account components.
//
// UI_Pnl_Top shows the pilot name, opens the registration panel, restores the session when the
// menu starts, and uploads the profile snapshot after every save of the game and whenever the
// game loses focus or is paused while a session exists. A logged-in player can change the
// pilot name and log out here.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class InputField;
}  // namespace engine

class UI_Pnl_Top : public engine::Component {
 public:
  static inline engine::Ref<UI_Pnl_Top> Instance;
  // Raised by UpdatePilot: the online event card follows login and logout.
  static inline engine::Event<> OnPilotUpdated;

  engine::Ref<engine::GameObject> LoginPref;  // the registration panel template
  engine::Ref<engine::Text> PilotName;
  engine::Ref<engine::GameObject> LoginBtn;   // shown while logged out
  std::vector<engine::Ref<engine::GameObject>> NoInternetObj;  // shown only while offline
  std::vector<engine::Ref<engine::GameObject>> LoggedInObj;    // shown only with a session
  engine::Ref<engine::InputField> NameInput;  // the new pilot name (logged in)
  engine::Ref<engine::Text> NameError;        // why a name was refused; "" hides it
  engine::Ref<engine::GameObject> AccountBox; // name change and log out, opened by BtnAccount

  void UpdatePilot();
  void SaveData();
  void Login();
  void Hide();
  void Show();
  // Ends the session on this device: the token and the stored password go, the name stays.
  void BtnLogout();
  // Sends NameInput's text as the new pilot name.
  void BtnChangeName();
  // Opens or closes AccountBox.
  void BtnAccount();

  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  static void describe(engine::Describer<UI_Pnl_Top>& d);

 private:
  void ShowInternet(bool connected);
  void NameChanged(std::string name);
  engine::Subscription saved_, topBar_, changed_, failed_;
  double lastUpload_ = -1e9;  // real time of the last upload by pause or focus, s
};

// Shows its objects only while the Internet is reachable.
class UI_Pnl_CheckInternet : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> NeedInternet;
  void OnEnable() override;
  static void describe(engine::Describer<UI_Pnl_CheckInternet>& d);
};

// Asks the platform's game-services account to sign in once when "NeedLogin" is set. Desktop
// builds have no such service: the answer is false, and the sign-in button (if any) is hidden.
class Login : public engine::Component {
 public:
  engine::Ref<engine::GameObject> SignInBtn;  // the platform sign-in button, hidden without a service
  // Whether this platform offers a game-services sign-in.
  static bool Available();
  void Start() override;
  static void describe(engine::Describer<Login>& d);
};

// Code points of UTF-8 text (what the pilot name and password limits count).
size_t CharacterCount(const std::string& text);
