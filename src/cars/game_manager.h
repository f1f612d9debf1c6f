// The one long-lived game state: the player's credits, the selected car and the car on display,
// the control scheme, car spawning (garage display and race start), buying and selecting cars,
// saving, the wheel and paint catalogues and the interface sounds. Created with the first scene
// that has it (the garage) and kept across scene loads; later copies remove themselves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cars/car_manager.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/system/protected_value.h"

namespace engine {
class AudioSource;
class AudioListener;
class Scene;
enum class LoadSceneMode;
}  // namespace engine

class GameManager : public engine::Component {
 public:
  static inline engine::Ref<GameManager> Instance;

  // Control_Type values, as stored under "Control_Type".
  enum : int { kControlsUI = 1, kControlsTilt = 2, kControlsWheel = 3, kControlsGamePad = 4 };

  engine::ProtectedInt player_Money = 0;  // credits; use Player_Money()
  int Default_Player_Money = 5000;        // credits of a fresh install
  // Car_ID of the selected car; the scene's value is the starting car of a fresh install.
  engine::ProtectedInt Selected_Car_ID = 0;
  // The stored selection ("Selected_Car_ID"), or 0 (logged) when it names no car.
  int StoredSelectedCar() const;
  int Shown_Car_ID = 0;     // the car the garage wants to display
  int Control_Type = kControlsUI;
  engine::Ref<engine::GameObject> Current_Shown_Car;     // on display, or driven in a race
  engine::Ref<engine::GameObject> Current_Selected_Car;  // the selected car's object
  std::vector<Wheel> WheelsList;  // the wheel catalogue; Wheel_ID indexes it
  std::vector<std::shared_ptr<engine::Material>> Car_Colors;  // the paint catalogue; Paint_ID indexes it
  engine::Ref<engine::GameObject> Spawn_Position;  // where garage cars appear
  std::string Selected_Car_String;  // resource path of the car spawned last
  engine::Ref<engine::AudioSource> GUISound;  // plays the interface sounds
  std::shared_ptr<engine::AudioClip> GUIExit, GUIReject, GUIui;
  engine::Ref<engine::AudioListener> AL;  // on only in the garage (build index 1)
  bool pm = false;  // false until Player_Money is first set: that first set does not animate

  // Raised by Save_Game after the store is flushed; the pilot panel uploads the profile.
  static inline engine::Event<> OnGameSaved;

  int Player_Money() const { return player_Money; }
  // Changes the credits; every change after the first one is counted on the balance label.
  // Does not save.
  void Player_Money(int value);

  void Save_Game();
  void Buy_Car();
  void Select_Car();
  void OpenShop();
  void Controls_UI();
  void Controls_Accelerometer();
  void Controls_Wheel();
  void Controls_GamePad();
  void OnGPConnect();
  void OnGPDisconnect();
  void Main_Menu_1st_Car_Spawn();
  void Main_Menu_Car_Spawn();
  void Spawn_Shown_Car();
  // Creates the selected car for driving at the race start, `shift` metres in the start
  // point's own axes (x right, y up, z forward) away from it.
  void Active_Car_Spawn(engine::Vec3 shift);
  void PlaySound(std::shared_ptr<engine::AudioClip> clip);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<GameManager>& d);

 private:
  void ApplyControls(int type);
  // The car template of `carId` created at `position`/`rotation`; null (logged) when none.
  engine::GameObject* SpawnCar(int carId, const engine::Vec3& position, const engine::Quat& rotation);
  void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
  engine::Subscription sceneLoaded_;
};

// Shows the selected car on the garage's spawn point when the showroom starts, unless the garage
// menu already put one there.
class Showroom_Start : public engine::Component {
 public:
  void Start() override;
};
