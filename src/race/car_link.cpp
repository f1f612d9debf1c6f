/*
 * Gives race code one way to reach the driven car, its controller, the dashboard block, the camera
 * and the touch buttons. The built-in link looks its targets up again on every call and answers
 * with a neutral value when one is absent. Without CS_HAVE_CARS the car half turns into stubs,
 * while the dashboard, camera and settings calls keep working. Current() hands out the link given
 * to Use(), or else the built-in one; the race controls and the hit watch bypass both and go
 * straight to the car manager.
 */
#include "race/car_link.h"

#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_dashboard.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "platform/vehicle/dashboard.h"
#include "race/rcc.h"

#ifdef CS_HAVE_CARS
#include "cars/car_manager.h"
#include "cars/game_manager.h"
#endif

namespace {

using engine::VehicleCamera;
using engine::VehicleController;
using engine::VehicleDashboard;

// The driven car is the car component that started last; its physics controller and the
// scene's dashboard block, camera and touch buttons are the vehicle package's.
class CarComponentLink : public RaceCarLink {
 public:
#ifdef CS_HAVE_CARS
  static CarManager* manager() { return CarManager::Instance.get(); }
  // Null covers both a missing manager and a manager without a controller, so callers need a
  // single test.
  static VehicleController* controller() {
    CarManager* m = manager();
    return m ? m->RCCController.get() : nullptr;
  }
  bool HasCar() const override { return controller() != nullptr; }
  engine::GameObject* CarObject() const override { return manager() ? manager()->gameObject() : nullptr; }
  float ScoreMultiplier() const override { return manager() ? static_cast<float>(manager()->Score_Multiplier) : 1.f; }
  int CarID() const override { return manager() ? manager()->Car_ID : -1; }
  // The car is read back after the spawn request, so the result is whatever the manager holds at
  // that moment and can be null. LevelStart() therefore still waits for HasCar().
  engine::GameObject* SpawnCar(engine::Vec3 offset) override {
    if (GameManager* gm = GameManager::Instance.get()) gm->Active_Car_Spawn(offset);
    return CarObject();
  }
#else
  static VehicleController* controller() { return nullptr; }
  bool HasCar() const override { return false; }
  engine::GameObject* CarObject() const override { return nullptr; }
  float ScoreMultiplier() const override { return 1; }
  engine::GameObject* SpawnCar(engine::Vec3) override { return nullptr; }
#endif
  float DriftAngle() const override { return controller() ? controller()->driftAngle() : 0.f; }
  // With no dashboard the direction reads as 1, so the drift sampler, which stops only on -1,
  // keeps working.
  int Direction() const override { return dashboard() ? dashboard()->direction : 1; }
  bool HasDashboard() const override { return dashboard() != nullptr; }
  float KMH() const override { return dashboard() ? dashboard()->KMH : 0.f; }
  engine::Quat RPMNeedleRotation() const override { return dashboard() ? dashboard()->RPMNeedleRotation : engine::Quat{}; }
  void SetCanControl(bool can) override {
    if (VehicleController* c = controller()) c->canControl = can;
  }
  void SetLowBeam(bool on) override {
    if (VehicleController* c = controller()) c->lowBeamHeadLightsOn = on;
  }
  std::string UnitsName() const override { return engine::UnitsName(engine::DriveSettings::units); }
  void SetGyroSensitivity(float s) override { engine::DriveSettings::gyroSensitivity = s; }
  void ChangeCamera() override {
    // The control layer's buttons come first, then the scene's. The camera is stepped directly
    // only when neither exists, so one call makes one step request.
    engine::VehicleTouchButtons* b = RCC::Instance ? RCC::Instance->Buttons.get() : nullptr;
    if (!b) b = engine::VehicleTouchButtons::Instance.get();
    if (b)
      b->ChangeCamera();
    else if (VehicleCamera* cam = VehicleCamera::Instance.get())
      cam->ChangeCamera();
  }
  int CameraSwitchCount() const override {
    VehicleCamera* cam = VehicleCamera::Instance.get();
    return cam ? cam->cameraSwitchCount : 0;
  }
  void SetCameraSwitchCount(int n) override {
    if (VehicleCamera* cam = VehicleCamera::Instance.get()) cam->cameraSwitchCount = n;
  }

 private:
  // The block of the control layer, as the HUD and the scorer know it; the scene's otherwise.
  static VehicleDashboard* dashboard() {
    if (RCC* rcc = RCC::Instance.get(); rcc && rcc->Inputs) return rcc->Inputs.get();
    return VehicleDashboard::Instance.get();
  }
};

CarComponentLink gCarComponent;
// Not owned: whoever passed a link to Use() must pass null before destroying it, or Current()
// would return a dead object.
RaceCarLink* gUsed = nullptr;

}  // namespace

RaceCarLink& RaceCarLink::Current() { return gUsed ? *gUsed : gCarComponent; }
void RaceCarLink::Use(RaceCarLink* link) { gUsed = link; }

void RaceCarLink::SetRaceControls(engine::Component* controls) {
#ifdef CS_HAVE_CARS
  if (controls)
    CarManager::RaceControls = engine::Ref<engine::Component>(controls);
  else
    CarManager::RaceControls.reset();
#endif
}

void RaceCarLink::WatchHits(engine::Object* owner, std::function<void(bool&, float&)> onHit) {
#ifdef CS_HAVE_CARS
  // The callback receives references to the car's own fields, so what it writes changes the car's
  // lock-out. Hits of a disabled car are dropped.
  CarManager::OnCarHit.Add(owner, [onHit](CarManager& car) {
    if (car.enabled()) onHit(car.NoMinusDrift, car.dmt);
  });
#endif
}
