// Small components of car templates and of garage and test scenes: livery, body kit, dirt and
// trip distance of a car; the tuning buttons' back ends; brake calipers; the exhaust flame boost;
// a silent display car; a body-kit marker. The car they look for by tag is the one tagged
// "Player" (the driven or displayed car).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/vehicle/components/vehicle_controller.h"

namespace engine {
template <class T>
class Describer;
class Material;
class Texture;
class Text;
class Transform;
class VehicleController;
}  // namespace engine

class Vehicle_Info : public engine::Component {
 public:
  int Car_ID = 0;  // used in the car's keys
  std::shared_ptr<engine::Material> Car_Color;  // body material; its main texture is the livery
  std::shared_ptr<engine::Material> Car_Dirt;   // dirt overlay: white, alpha = dirt amount
  float Car_Dirtiness_float = 0;  // dirt shown, 0..1
  float t = 0;                    // dirt progress 0..1, persisted
  float Mileage = 0;              // km driven since the car was created
  float Current_Mileage = 0;      // km added by the last step
  int nextUpdate = 1;             // s of game time (whole) of the next distance step
  engine::Ref<engine::Text> Mileage_Display;  // shows the trip distance
  std::vector<std::shared_ptr<engine::Texture>> Liveries;  // this car's livery catalogue
  int Current_Livery = 0;
  engine::Ref<engine::GameObject> Body_Tuneable;  // its children are the body kit variants
  std::vector<engine::Ref<engine::GameObject>> Tuning_Bodykits;  // every object tagged "Bodykit"
  int Current_Bodykit = 0;  // child index of Body_Tuneable
  std::string Save_Livery, Save_Bodykit, Save_Dirt;  // the car's keys, built at start

  static constexpr float kDirtSpeedKmh = 30;    // dirt gathers only above this speed
  static constexpr float kFullDirtSeconds = 300;  // s of driving from clean to fully dirty

  void Livery_Update();
  void Bodykit_Update();
  void Car_Wash();
  void Mileage_Function();

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<Vehicle_Info>& d);

 private:
  void SetDirtAlpha(float a);
};

// Livery and body kit stepping and the wash button for the "Player" car.
class Car_Tuner : public engine::Component {
 public:
  int Livery_ID = 0;   // follows the car's livery every frame
  int Bodykit_ID = 0;  // the tuner's own counter, not refreshed from the car
  engine::Ref<engine::GameObject> Car;
  engine::Ref<Vehicle_Info> Vehicle_Info_Script;

  void Change_Livery_Up();
  void Change_Livery_Down();
  void Change_Bodykit_Up();
  void Change_Bodykit_Down();
  void Wash();

  void Update() override;
  static void describe(engine::Describer<Car_Tuner>& d);

 private:
  void FindCar();
};

// Tints the "Player" car's body with a colour set in the scene. Not persisted.
class Car_Tuner_Color : public engine::Component {
 public:
  int Main_color_R = 255, Main_color_G = 255, Main_color_B = 255, Main_color_A = 255;  // bytes 0..255
  engine::Ref<engine::GameObject> Car;
  std::shared_ptr<engine::Material> Car_Body_Color;
  engine::Ref<Vehicle_Info> Vehicle_Info_Script;

  void Apply_Color();
  void Update() override;
  static void describe(engine::Describer<Car_Tuner_Color>& d);
};

// A front brake caliper: follows its wheel and turns with the steering, not with the spin.
class Caplier : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Car;      // the car (its controller gives the steering)
  engine::Ref<engine::Transform> Wheel;     // the wheel it sits on
  float Wheel_Rotation_Y = 0, Wheel_Position_Y = 0;  // data only
  engine::Vec3 Rotation_Vector;                      // data only

  void Update() override;
  static void describe(engine::Describer<Caplier>& d);
};

// A rear brake caliper: follows its wheel only.
class Caplier_Rear : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Car;
  engine::Ref<engine::Transform> Wheel;

  void Update() override;
  static void describe(engine::Describer<Caplier_Rear>& d);
};

// Exhaust flames: a handbrake pull at high revs fires a short boost. It adjusts the car's input
// after the drivers wrote it at each fixed step, so the boost reaches the physics step.
class Car_Flames : public engine::Component, public engine::VehicleInputSource {
 public:
  engine::Ref<engine::GameObject> Car_Logic;  // the "Player" car, found at start
  float Car_Flame_RPM_Point = 6000;           // rpm above which the effect fires

  static constexpr float kHandbrakeThreshold = 0.1f;
  static constexpr float kBoost = 1.6f;  // boost input while firing

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void WriteInput(engine::VehicleController& car, engine::VehicleInput& input, float dt) override;
  bool AdjustsInput() const override { return true; }
  static void describe(engine::Describer<Car_Flames>& d);

 private:
  void Join();
  engine::Ref<engine::VehicleController> joined_;
};

// Keeps a display car's engine off and silent.
class Car_Garage_Steering : public engine::Component {
 public:
  void Start() override;
};

// Marks a body kit variant; carries nothing.
class Bodykit_Manager : public engine::Component {};
