// Camera components switched by platform and by the desktop quality preset (effects a slower
// machine cannot afford), and the rendering-path toggles of the settings.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Toggle;
}  // namespace engine

class BuildSwichCamera : public engine::Component {
 public:
  static inline engine::Ref<BuildSwichCamera> Instance;

  std::vector<engine::Ref<engine::GameObject>> OnMobileOff;  // removed on phones and tablets
  // Components enabled first (LowMode), then switched off for the preset that names them.
  std::vector<engine::Ref<engine::Component>> HiMode, MedMode, LowMode, SwitchMed;

  // Applies GameEnvironment::PC_Setting (start-up and the settings call it through an event).
  void ApplyQuality();

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<BuildSwichCamera>& d);

 private:
  engine::Subscription quality_;
};

class CamRenderType : public engine::Component {
 public:
  engine::Ref<engine::Toggle> Forward, Deffered;

  // The main camera's rendering path: 0 forward, 1 deferred (the engine's numbering).
  void setPath(int path);
  // Switches on the toggle of the main camera's current path.
  void ShowPath();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CamRenderType>& d);

 private:
  engine::Subscription loaded_;
};
