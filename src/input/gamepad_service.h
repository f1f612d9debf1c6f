// The gamepad service, kept across scene loads: polls for a pad every 2 s of real time, loads
// its mapping, raises the connect and disconnect events and points the menu navigation at the
// mapped inputs (the keyboard's arrows, Return and Escape keep working beside them). The remap
// screen and the pad's click shortcut on menu buttons live beside it.
#pragma once

#include <optional>
#include <string>

#include "environment/gamepad_events.h"
#include "input/game_pad.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
template <class T>
class Describer;
}  // namespace engine

class GamePadService : public engine::Component {
 public:
  static inline engine::Ref<GamePadService> Instance;
  static inline bool GamePadConnected = false;
  // The connect event is shared with the garage lists, which sit below this folder.
  static inline engine::Event<>& OnGamePadConnect = GamePadEvents::OnGamePadConnect;
  static inline engine::Event<> OnGamePadDisconnect;

  engine::Ref<engine::GameObject> GamePadSetupPref;  // template of the remapping screen
  std::optional<GamePad> CurentGP;                   // the pad's mapping; kept when it is unplugged
  std::string LastGamePad;                           // the name the last poll found
  float PollSeconds = 2;                             // s of real time between polls

  static GamePad* CurrentGamePad();
  // One poll of the joystick list (the last non-empty name wins).
  bool HasGamepad();
  // Re-applies the navigation mapping of the current pad (after a remap, a scene load).
  static void ChangeControl();
  // The value of an action of the current mapping; 0 when it is unassigned or no pad is known.
  static float Value(GamePad::Axes a);
  // One poll and what follows from it (the routine calls it every PollSeconds).
  void Poll();
  // Opens the remapping screen over the open menu (the desktop pause menu's button).
  void OpenGamePadSetup();

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;
  static void describe(engine::Describer<GamePadService>& d);
  // Back to no pad (tests).
  static void ResetForTests();

 private:
  engine::Routine Polling();
  engine::Routine ApplyNavigation();
  engine::Subscription sceneLoaded_;
};

// Keeps the button that opens the remapping screen usable only while a pad is connected.
class GamePadSetupButton : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Describer<GamePadSetupButton>&) {}
};

// A pad shortcut beside a menu button: clicks it once per press of its mapped input.
class GamePadButton : public engine::Component {
 public:
  GamePad::Axes Key = GamePad::Axes::Submit;
  std::string axisName;  // the input read; taken from the mapping except for Vertical and Horizontal
  bool down = false;

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<GamePadButton>& d);
};
