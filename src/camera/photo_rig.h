// The photo rig: a root the player turns round the car (CameraController, Swipe), and below it
// the object that borrows the scene's main camera (ScreenShotCamera) and gives it back when the
// rig goes away.
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Camera;
class Slider;
}  // namespace engine

class ScreenShotCamera : public engine::Component {
 public:
  // Raised with true when a rig takes the main camera and false when it gives it back, so a
  // screen that moves the camera itself (the garage's showroom) stands still meanwhile.
  static inline engine::Event<bool> OnCameraBorrowed;

  engine::Ref<engine::GameObject> cam;  // the borrowed camera object
  engine::Ref<engine::GameObject> par;  // its former parent (empty: a scene root)
  engine::Vec3 pos;                     // its former world position, m
  engine::Quat rot;                     // its former world rotation
  float Fov = 60;                       // its former field of view, degrees

  // Puts the camera back where it was (once); the rig calls it before it is destroyed.
  void GiveBack();

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<ScreenShotCamera>& d) {}

 private:
  bool hadRaceCamera_ = false, hadRoll_ = false, givenBack_ = false, hadParent_ = false;
  engine::Ref<engine::GameObject> menuCamera_;  // the showroom's camera transform, held meanwhile
};

class Swipe;

class CameraController : public engine::Component {
 public:
  engine::Camera* m_Camera = nullptr;           // the main camera, found at start
  engine::Ref<engine::GameObject> Target;       // turned by the swipe (empty: this object)
  engine::Ref<engine::GameObject> DollyObj;     // moved by the dolly (empty: the camera's parent)
  bool m_UseRollSlider = true;
  engine::Ref<engine::Slider> m_RollSlider;
  float m_RotationSpeed = 90;       // degrees for a drag across the whole screen
  float m_SwipeRotationTime = 1;    // s of swipe spin before the recoil share
  float m_Recoil = 0.3f;            // share of the spin time taken off
  float m_MaxRollAngle = 45;        // degrees each way on the slider
  float m_MaxUpAngle = 45;          // degrees of pitch, camera above the car
  float m_MaxDownAngle = 0;         // degrees of pitch, lowest
  float MinFov = 10, MaxFov = 120;  // degrees
  float mZoomSmoosh = 1.5f;         // degrees of field of view per unit of wheel movement
  float DollyNear = -3, DollyFar = -15;  // m: local z range of the dolly

  bool m_InDrag = false, m_InZoom = false, m_InDolly = false, m_InSlider = false;
  engine::Vec2 m_DragStart, m_DollyStart, lt;
  float m_ZoomDelta = 0, delta = 0, m_ZoomFov = 60;
  engine::Vec2 dir0;
  float Angle = 0;   // degrees, roll step of this frame
  float m_Roll = 0;  // degrees, from the slider
  bool ShowCursor = true;

  void SetRoll(float roll);
  void OnEnterSlider() { m_InSlider = true; }
  void OnExitSlider() { m_InSlider = false; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<CameraController>& d);

 private:
  void Drag(engine::Vec2 pointer);
  void ZoomMouse();
  void ZoomTouch(engine::Vec2 a, engine::Vec2 b);
  void Dolly(engine::Vec2 pointer);
  void ApplyZoom(float px, float py);
  bool overUi(engine::Vec2 pointer) const;
  bool started_ = false;
};

class Swipe : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Target;  // turned (empty: this object)
  float fingerStartTime = 0;               // s of game time
  engine::Vec2 fingerStartPos;
  bool isSwipe = false;
  float minSwipeDist = 50;   // pixels
  float maxSwipeTime = 0.5f; // s
  float m_RotSpeed = 0;      // degrees per second
  float m_RotDump = 0;       // degrees per second squared
  float m_RotTime = 1;       // s the spin lasts
  float m_Recoil = 0;
  bool m_SwipeRight = false;

  void DoSwipe(bool right, float t, float dist);
  void SetRotationTimeAndRecoil(float time, float recoil);

  void Update() override;
  static void describe(engine::Describer<Swipe>& d);
};
