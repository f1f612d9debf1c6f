// One-line behaviours the scenes attach to objects and widgets, and two text helpers.
#pragma once

#include <string>
#include <vector>

#include "environment/car_classes.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/events.h"

namespace engine {
template <class T>
class Describer;
class Button;
class Image;
}  // namespace engine

// Hides `list` when the game runs on one of the listed platform codes, then removes itself.
class HideObjectOnPlatform : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> list;
  std::vector<int> Platform;  // engine::RuntimePlatform codes

  void Start() override;
  static void describe(engine::Describer<HideObjectOnPlatform>& d);
};

// Keeps a button disabled while this object is active.
class ActivateOnEnable : public engine::Component {
 public:
  engine::Ref<engine::Button> Btn;

  void OnEnable() override;
  void OnDisable() override;
  static void describe(engine::Describer<ActivateOnEnable>& d);
};

// Puts the object back at `Pos` (local) each time it becomes active.
class ZeroPosOnEnable : public engine::Component {
 public:
  engine::Vec3 Pos;

  void OnEnable() override;
  static void describe(engine::Describer<ZeroPosOnEnable>& d);
};

// Shows one picture of `List`, chosen at random when it starts.
class RandomActivate : public engine::Component {
 public:
  engine::Ref<engine::Image> Pic;
  std::vector<std::string> List;  // picture names

  void Start() override;
  static void describe(engine::Describer<RandomActivate>& d);
};

// Opens the store page of the running phone platform on a tap (nothing elsewhere), then closes
// `CloseObj` when set.
class OpenUrl : public engine::Component, public engine::IPointerClickHandler {
 public:
  std::string AndroidUrl, IPhoneUrl;
  engine::Ref<engine::GameObject> CloseObj;

  void Open();
  void OnPointerClick(engine::PointerEventData&) override { Open(); }
  static void describe(engine::Describer<OpenUrl>& d);
};

// Loads a scene by name at once, replacing the scenes loaded.
class OpenScene : public engine::Component {
 public:
  void Open(std::string scene);
  static void describe(engine::Describer<OpenScene>& d);
};

// Spins the object at `Speed` degrees per second of game time; with PingPong it speeds up, turns,
// slows down and turns back, for ever.
class RotateTransform : public engine::Component {
 public:
  engine::Vec3 Speed{0, 20, 0};  // degrees per second about each local axis
  bool PingPong = false;
  float RotateTime = 1;     // s at full speed in each direction
  float SlowAccelTime = 1;  // s to speed up and to slow down
  engine::Vec3 RSpeed;      // the full speed of the swing
  engine::Quat rot;         // local rotation when it first started
  engine::Vec3 spd;         // Speed when it first started
  bool strt = false;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  static void describe(engine::Describer<RotateTransform>& d);

 private:
  engine::Routine Swing();
};

// Developer spawner of eight car templates on one spawn point.
class M_Test_Sp : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Current_Car;
  engine::Ref<engine::GameObject> Car_1, Car_2, Car_3, Car_4, Car_5, Car_6, Car_7, Car_8;  // templates
  engine::Ref<engine::GameObject> Spawn_Position;

  void Spawn_1() { Spawn(Car_1); }
  void Spawn_2() { Spawn(Car_2); }
  void Spawn_3() { Spawn(Car_3); }
  void Spawn_4() { Spawn(Car_4); }
  void Spawn_5() { Spawn(Car_5); }
  void Spawn_6() { Spawn(Car_6); }
  void Spawn_7() { Spawn(Car_7); }
  void Spawn_8() { Spawn(Car_8); }
  static void describe(engine::Describer<M_Test_Sp>& d);

 private:
  void Spawn(const engine::Ref<engine::GameObject>& pref);
};

// Turns its object to face the scene object "Points_Sound" every frame.
class Plane_Flare : public engine::Component {
 public:
  void Update() override;
  static void describe(engine::Describer<Plane_Flare>&) {}
};

// On the console, the pad's cancel button presses the button on this object (a back button).
class SwitchBack : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  static void describe(engine::Describer<SwitchBack>&) {}

 private:
  std::string cancel_ = "Cancel";  // the UI input module's cancel axis, read at start
};

struct StringExtensions {
  // The localisation table's text for `key`, "" when it has none (no fall-back to the key).
  static std::string Localize(const std::string& key);
};

struct EnumToString {
  // The localised name of an origin ("Japan", ... "Any").
  static std::string ToString(CarOrigin origin);
};
