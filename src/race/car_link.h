// The driven car and the vehicle package as race code sees them. Every read of the car component,
// its physics controller, the dashboard block, the chase camera and the touch buttons goes through
// here, so the race components stay testable with a stand-in car and the headless practice drive
// can plug its own.
#pragma once

#include <functional>
#include <string>

#include "platform/core/math.h"

namespace engine {
class Component;
class GameObject;
class Object;
}

class RaceCarLink {
 public:
  virtual ~RaceCarLink() = default;

  // An active car component with a physics controller exists.
  virtual bool HasCar() const = 0;
  virtual engine::GameObject* CarObject() const = 0;
  virtual float DriftAngle() const = 0;        // rad, signed slip angle
  virtual float ScoreMultiplier() const = 0;   // the car's drift points factor
  virtual int Direction() const = 0;           // dashboard gear direction: 1 forward, -1 reverse
  virtual bool HasDashboard() const = 0;
  virtual float KMH() const = 0;               // km/h, dashboard speed
  virtual engine::Quat RPMNeedleRotation() const = 0;
  virtual int CarID() const { return -1; }
  virtual void SetCanControl(bool can) = 0;
  virtual void SetLowBeam(bool on) = 0;
  // Spawns the selected car at the spawn point with `offset` in the spawn point's axes.
  virtual engine::GameObject* SpawnCar(engine::Vec3 offset) = 0;

  // Vehicle package settings, camera and touch buttons.
  virtual std::string UnitsName() const { return "KMH"; }
  virtual void SetGyroSensitivity(float s) {}
  virtual void ChangeCamera() {}
  virtual int CameraSwitchCount() const { return 0; }
  virtual void SetCameraSwitchCount(int n) {}

  // Calls `onHit` with the car component's lock-out state (NoMinusDrift, dmt in s) whenever the
  // driven car's body starts touching a collider outside its lock-out; dropped with `owner`.
  static void WatchHits(engine::Object* owner, std::function<void(bool& NoMinusDrift, float& dmt)> onHit);
  // Tells the car component that the race controls exist (`controls`) or are gone (null): its
  // brake lights follow the pedals only in a race.
  static void SetRaceControls(engine::Component* controls);

  // The link in use: the one set by Use(), else the link over the car component.
  static RaceCarLink& Current();
  // Makes `link` current (null restores the car-component link). The caller keeps ownership.
  static void Use(RaceCarLink* link);
};

// A car whose facts are plain fields: tests and tools write them.
class FakeCarLink : public RaceCarLink {
 public:
  bool hasCar = true;
  engine::GameObject* object = nullptr;
  float driftAngle = 0;   // rad
  float multiplier = 1;
  int direction = 1;
  bool hasDashboard = true;
  float kmh = 0;
  engine::Quat needle;
  int carId = 0;
  bool canControl = true;
  bool lowBeam = false;
  float gyro = 1;
  int cameraCount = 0;
  std::string units = "KMH";
  int spawned = 0;
  engine::Vec3 lastSpawnOffset;

  bool HasCar() const override { return hasCar; }
  engine::GameObject* CarObject() const override { return object; }
  float DriftAngle() const override { return driftAngle; }
  float ScoreMultiplier() const override { return multiplier; }
  int Direction() const override { return direction; }
  bool HasDashboard() const override { return hasDashboard; }
  float KMH() const override { return kmh; }
  engine::Quat RPMNeedleRotation() const override { return needle; }
  int CarID() const override { return carId; }
  void SetCanControl(bool can) override { canControl = can; }
  void SetLowBeam(bool on) override { lowBeam = on; }
  engine::GameObject* SpawnCar(engine::Vec3 offset) override {
    ++spawned;
    lastSpawnOffset = offset;
    return object;
  }
  std::string UnitsName() const override { return units; }
  void SetGyroSensitivity(float s) override { gyro = s; }
  void ChangeCamera() override { ++cameraCount; }
  int CameraSwitchCount() const override { return cameraCount; }
  void SetCameraSwitchCount(int n) override { cameraCount = n; }
};
