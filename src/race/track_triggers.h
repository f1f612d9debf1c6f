// Track-side pieces of a drive: the lap counter on the finish line, objects switched by
// identifier or by zones, and cones that hop away when hit and come back when nobody looks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class SoundPlayer;

// On the finish-line trigger ("Finish").
class LapCounter : public engine::Component {
 public:
  static inline engine::Ref<LapCounter> Instance;

  engine::Ref<engine::Text> LapCounerText;
  int MaxLap = 0;  // laps to drive; the race's Laps in a race
  int lap = 0;     // crossings forward minus backward, never below 0
  int CurrentLap() const { return lap > 1 ? lap : 1; }

  // A crossing by `car` moving at `velocity` (m/s, world). Counts only the player's car.
  void Crossed(engine::GameObject* car, engine::Vec3 velocity);
  void ShowLaps();

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void OnTriggerExit(engine::Collider& other) override;
  static void describe(engine::Describer<LapCounter>& d);

 private:
  engine::Routine Bind();
};

// An object switched by identifier.
class TriggerObject : public engine::Component {
 public:
  static inline engine::Event<std::string, bool> SetActive;
  static inline engine::Event<std::string> SwitchActive;

  std::string Id;

  void setActive(std::string id, bool active);
  void switchActive(std::string id);

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<TriggerObject>& d);
};

class TriggerActivator : public engine::Component {
 public:
  struct TriggerAction {
    enum class Type { Activate = 0, Deactivate = 1, Switch = 2 };
    std::string ID;
    Type AType = Type::Activate;
    static void describe(engine::Describer<TriggerAction>& d);
  };
  std::vector<TriggerAction> OnStart;

  void Start() override;
  static void describe(engine::Describer<TriggerActivator>& d);
};

// A zone that switches objects when the player's car drives into it.
class BlockActivator : public engine::Component {
 public:
  // Every object any zone has switched on; null until first used and after a zone is destroyed.
  static inline std::shared_ptr<std::vector<engine::Ref<engine::GameObject>>> ObjList;

  std::vector<engine::Ref<engine::GameObject>> ActivateList, DeActivateList;
  float t = 0;              // s of game time when the zone became active
  float ArmDelay = 10;      // s after activation before the zone reacts

  static void DeActivate();
  void Entered(engine::GameObject* other);

  void OnEnable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnDestroy() override;
  static void describe(engine::Describer<BlockActivator>& d);
};

// On a cone's root.
class ConusBlocker : public engine::Component {
 public:
  float BampMaxSpeed = 5;           // N*s, cap of the push
  engine::Ref<SoundPlayer> Crash;
  engine::Ref<engine::GameObject> rb;  // the object carrying the cone's rigid body (this one)

  // The impulse a hit gives the cone: (n.x, 1, n.z) x min(2 j, BampMaxSpeed).
  engine::Vec3 PushFor(engine::Vec3 normal, float impulse) const;
  void Hit(engine::GameObject* other, engine::Vec3 normal, float impulse);

  void Start() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  static void describe(engine::Describer<ConusBlocker>& d);
};

// Added at run time to each rendered part of a cone.
class ConusVis : public engine::Component {
 public:
  engine::Ref<engine::GameObject> parent;  // the cone root
  engine::Ref<engine::GameObject> pos;     // marker at the home pose
  bool backOn = false;                     // a return is pending
  float ReturnDelay = 20;                  // s of game time from out of sight to home

  void Start() override;
  void OnBecameInvisible() override;
  void OnDestroy() override;
  static void describe(engine::Describer<ConusVis>& d);

 private:
  void GoHome();
};
