// Over a lap of the mountain pass (barriers close to the road), in every view that follows
// the car, the camera stays out of the car's body and never has a wall between it and the car.
#include "race_fixture.h"

#include "cars/register_cars.h"
#include "platform/physics/components/physics.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/vehicle/components/vehicle_camera.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/autoplay.h"

namespace racetest {
namespace {

class CameraViewTest : public RaceTest {
 protected:
  void SetUp() override {
    RaceTest::SetUp();
    RaceCarLink::Use(nullptr);
    RegisterVehicleTypes();
    RegisterCarsTypes();
  }
};

TEST_F(CameraViewTest, TheCameraStaysOutOfTheCarAndInFrontOfWallsOverALap) {
  std::string error;
  ASSERT_TRUE(BeginFreePractice("track_2", true, error)) << error;
  VehicleCamera* cam = VehicleCamera::Instance.get();
  ASSERT_NE(cam, nullptr);
  cam->rig.castWhenHeadless = true;  // no window here, but the view is what a window would draw
  int checked = 0, views = 0;
  for (int frame = 0; frame < 60 * 60; ++frame) {
    // A different view every 15 s: behind, bonnet, wheel, then behind again.
    if (frame > 0 && frame % 900 == 0 && cam->rig.mode() != CameraMode::Wheel) {
      cam->ChangeCamera();
      ++views;
    }
    h.frame();
    if (!RaceEnvironment::isStart) continue;
    VehicleController* vc = FindObjectOfType<VehicleController>();
    ASSERT_NE(vc, nullptr);
    const ChaseCamera& rig = cam->rig;
    Vec3 p = cam->transform().position();
    Transform& car = vc->transform();
    // Out of the car's box.
    Vec3 local = car.rotation().inverse() * (p - car.position()) - rig.carCentre;
    Vec3 e = rig.carHalfExtents;
    bool inside = std::fabs(local.x) < e.x && std::fabs(local.y) < e.y && std::fabs(local.z) < e.z;
    ASSERT_FALSE(inside) << "frame " << frame << " view " << static_cast<int>(rig.mode());
    if (rig.mode() != CameraMode::Behind) continue;
    // Nothing but air between the point it looks at and the camera.
    Vec3 look = car.position() + Vec3::up() * rig.lookHeight;
    Vec3 ray = p - look;
    uint32_t notCar = kAllLayers & ~(1u << (vc->gameObject()->layer & 31));
    RaycastHit hit;
    bool blocked = ray.length() > 0.1f && Physics::Raycast(look, ray.normalized(), ray.length(), hit, notCar);
    ASSERT_FALSE(blocked) << "frame " << frame << ": a wall " << hit.distance << " m from the car hides it";
    ++checked;
  }
  EXPECT_GT(checked, 600);
  EXPECT_GE(views, 2);
}

}  // namespace
}  // namespace racetest
