// The car-control layer of a track scene (on-screen controls put where the player placed them)
// and small race pieces: crash sound, damage prop, race starter by id, a simple points counter.
#pragma once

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
class Canvas;
class RectTransform;
class InputField;
class AudioSource;
class VehicleDashboard;
class VehicleTouchButtons;
}  // namespace engine

class SoundPlayer;

class RCC : public engine::Component {
 public:
  static inline engine::Ref<RCC> Instance;

  engine::Ref<engine::GameObject> CarControlUI;  // each child is one control, known by name
  engine::Ref<engine::Canvas> UICanvas;          // the canvas on this object
  // The vehicle package's dashboard block (speed, gear direction, rev needle) and touch buttons;
  // the ones on this object when unset.
  engine::Ref<engine::VehicleDashboard> Inputs;
  engine::Ref<engine::VehicleTouchButtons> Buttons;

  // "{0},{1},{2}" with each coordinate truncated to an integer.
  static std::string VectorToStr(engine::Vec3 p);
  // Three comma-separated numbers; empty or malformed text gives (0, 0, 0).
  static engine::Vec3 StrToVector(const std::string& s);
  // The scheme whose layout is in use: "Control_Type" (1 buttons .. 4 gamepad).
  static int Scheme();
  // Exactly three finite comma-separated numbers.
  static bool ParsePos(const std::string& s, engine::Vec3& out);
  // Canvas scale factor, 1 when the canvas reports none.
  float Scale() const;
  std::vector<engine::RectTransform*> Elements() const;
  engine::Vec3 PositionOf(const engine::RectTransform& r) const;  // layout units
  // Places an element, kept inside the controls' rectangle.
  void MoveElement(engine::RectTransform& r, engine::Vec3 layoutPos) const;
  // "<element>_defPOS" from where the elements stand now (the designed places).
  void WriteDesignedLayout();
  // The designed place of `element`, or `current` when none is stored.
  static engine::Vec3 DesignedPos(const std::string& element, engine::Vec3 current);
  // Every element to the scheme's stored place, or to its designed place.
  void RestoreLayout();
  // Every element to its designed place (nothing is written).
  void ShowDesignedLayout();
  // "Control <c>-<element>_setPOS" from where the elements stand now.
  void SaveLayout();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RCC>& d);
};

class CollisionSound : public engine::Component {
 public:
  engine::Ref<SoundPlayer> Crash;
  void Touched(engine::GameObject* other);
  void OnCollisionEnter(const engine::Collision& collision) override;
  static void describe(engine::Describer<CollisionSound>& d);
};

class Gta_Damage : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Part_Normal, Part_Damaged;
  void Damage();
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  static void describe(engine::Describer<Gta_Damage>& d);
};

class Race_Start_Manager : public engine::Component {
 public:
  // Raised by Go with the race id; the special-events menu starts that race.
  static inline engine::Event<int> OnStartRace;
  engine::Ref<engine::InputField> Id;
  void Go();
  static void describe(engine::Describer<Race_Start_Manager>& d);
};

class Player_Game_Manager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Player_Car;
  int Player_Car_ID = 0;
  int Level_ID = 0;  // data only
  int Drift_Score = 0;  // points
  engine::Ref<engine::AudioSource> Score_Sound;
  engine::Ref<engine::Text> Drift_Score_Text, Current_Drift_Angle, Mileage_Text;
  int Final_Drift_Score_Int = 0;

  // Adds the points of one frame at slip `a` (rad, signed) and sets the sound.
  void Accrue(float a);
  void CopyScore();

  void Start() override;
  void Update() override;
  static void describe(engine::Describer<Player_Game_Manager>& d);
};
