// The small components of the start-up scene and of every scene: the main-menu name, keeping an
// object across loads, a delayed event and the start-up loader.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/scene/bound_event.h"

namespace engine {
template <class T>
class Describer;
}

// Names the main-menu scene. The first one started is kept across loads; later copies (a scene
// loaded again) remove their own object.
class Settings : public engine::Component {
 public:
  std::string mainMenu;  // scene name, set in the scene; "" = "main_menu"
  static inline engine::Ref<Settings> Instance;

  std::string MainMenu() const { return mainMenu.empty() ? "main_menu" : mainMenu; }

  void Start() override;
  static void describe(engine::Describer<Settings>& d);
};

// Keeps its object across scene loads from the moment it is created.
class Dont_Destroy : public engine::Component {
 public:
  void Awake() override;
};

// Raises OnEndWait once WaitTime of real time has passed, and every frame after that while
// enabled.
class WaitLoadingScreen : public engine::Component {
 public:
  float WaitTime = 10;  // s of real time
  engine::BoundEvent OnEndWait;
  float t = 0;          // s of real time accumulated so far

  void Update() override;
  static void describe(engine::Describer<WaitLoadingScreen>& d);
};

// The start-up scene's loader: 3 s of real time after it is created, logs the quality choice
// and replaces the start-up scene with the main menu.
class Loading_The_Game : public engine::Component {
 public:
  static constexpr float kDelay = 3;  // s of real time

  void Awake() override;

 private:
  engine::Routine LoadMainMenu();
};
