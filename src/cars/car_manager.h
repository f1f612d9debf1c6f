// The car: its catalogue entry (classification, price, multiplier, pictures, sounds) and its
// behaviour in a scene (saved paint, wheels and ownership, name plate, brake lights, the
// collision-penalty lock-out). Every car is the template "Torvane_Cars/Car_ID_<id>"; there is no
// index file. Also here: painting and wheel fitting (CarSetup), the wheel catalogue entry, the
// challenge's car restriction, the race start marker and a plain list of cars.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "environment/car_classes.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/system/protected_value.h"

namespace engine {
template <class T>
class Describer;
class Material;
class Texture;
class AudioClip;
class VehicleController;
}  // namespace engine

// Engine layout and charging of a car; shown in its description only.
enum class EngineType : int { Any = 0, V6 = 1, V8 = 2, V12 = 3 };
enum class TurboType : int { Any = 0, NA = 1, Turbo = 2, Twin_Turbo = 3 };

// The resource path of a car: "Torvane_Cars/Car_ID_" + id.
std::string CarResourcePath(int carId);

class CarManager : public engine::Component {
 public:
  // The car that started last: the one on display in the garage, or the driven car in a race.
  static inline engine::Ref<CarManager> Instance;

  // --- catalogue and persisted choices --------------------------------------
  int Car_ID = 0;             // template "Torvane_Cars/Car_ID_<Car_ID>"; keys "Car_ID_<Car_ID>..."
  int Wheel_ID = 0;           // index into GameManager::WheelsList
  int Paint_ID = 0;           // index into GameManager::Car_Colors
  int Owned_State = 0;        // 0 buyable, 1 owned, 3 prize car (won only)
  int Default_Owned_State = 0;  // used while no value is stored
  int Default_Wheel_ID = 0;
  int Default_Paint_ID = 0;
  bool NotCustomize = false;  // the garage hides paint and wheel shopping for this car
  int Shopping_Wheel_ID = 0;  // previewed in the wheel shop
  int Shopping_Paint_ID = 0;  // previewed in the paint shop
  engine::ProtectedFloat Score_Multiplier = 1.f;  // factor on drift points, 1.0..2.0
  int Car_Price = 0;          // credits, shown by the car shop's fixed slots
  int Steam_Car_Price = 0;    // desktop-store price; data only
  int Google_Car_Price = 0;   // credits actually paid when buying (see Price)
  CarOrigin Car_Origin = CarOrigin::Any;
  EngineType Engine_Type = EngineType::Any;  // data only
  TurboType Turbo_Type = TurboType::Any;     // data only
  std::string Car_Info;       // description; data only
  Aspiration aspiration = Aspiration::Any;
  int car_era = 0;            // decade or period number; filters and the info panel
  CarType car_type = CarType::Any;  // drive layout
  std::string CarPic;         // catalogue picture name (garage tiles, online screens)

  // --- looks and sounds --------------------------------------------------------
  // Names the body materials: a created car's body materials are this name plus a suffix.
  std::shared_ptr<engine::Material> Car_Body_Material;
  std::shared_ptr<engine::Texture> Car_Body_Main_Texture;  // put on the body whatever the paint
  std::vector<std::shared_ptr<engine::Texture>> Car_Body_Textures;  // data only
  std::shared_ptr<engine::AudioClip> Select_Car_Sound;  // played when the car is selected
  engine::Ref<engine::GameObject> Wheel_Position_FL, Wheel_Position_FR, Wheel_Position_RL, Wheel_Position_RR;
  engine::Ref<engine::GameObject> AllSounds;  // the scene's "All Audio Sources", found at start
  engine::Ref<engine::GameObject> FrontLight;  // data only
  engine::Ref<engine::GameObject> StopLight;   // brake lights, shown while braking
  engine::Ref<engine::GameObject> NameObj;     // mount of the pilot's name plate
  // The vehicle controller on the same object, found when the car starts.
  engine::Ref<engine::VehicleController> RCCController;

  // --- collision penalty lock-out ------------------------------------------------
  float drt = 1;             // s, length of the lock-out
  float dmt = 0;             // s since the last penalty
  bool NoMinusDrift = false; // true while the lock-out runs
  engine::Ref<engine::Component> ns;  // the name plate renderer, made on first SetName

  int Price() const { return Google_Car_Price; }
  void Price(int value) { Google_Car_Price = value; }

  void Update_Car();
  void Update_Color();
  void Update_Shop_Color();
  void Update_Wheels();
  void Update_Shop_Wheels();
  void SetName(std::string Name);
  bool Light() const;
  bool Smoke() const;
  void MuteSound();

  // Whether the brake lights are lit for this drive direction (> 0 forward) and these inputs.
  static bool BrakeLightsOn(int direction, float brake, float handbrake);

  // --- what the layers above provide -----------------------------------------------
  // The race controls, registered by them while they exist: brake lights follow the pedals only
  // in a race.
  static inline engine::Ref<engine::Component> RaceControls;
  // Raised when the car's body starts touching a collider outside the lock-out; the drift scorer
  // subscribes and takes the penalty. Without a subscriber no lock-out starts.
  static inline engine::Event<CarManager&> OnCarHit;
  // The name plate renderer: `create` makes one showing on the text object's renderer and
  // returns it; `render` writes a name on it. Installed by the camera layer.
  struct NamePlateMaker {
    std::function<engine::Component*(engine::GameObject* textObj)> create;
    std::function<void(engine::Component* plate, const std::string& name)> render;
  };
  static inline NamePlateMaker NamePlate;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnDestroy() override;
  static void describe(engine::Describer<CarManager>& d);

 private:
  int CheckedPaint(int paintId) const;
  int CheckedWheel(int wheelId) const;
};

// Paint and wheel fitting shared by the car, the shops and the ghost car.
struct CarSetup {
  // Copies paint `paintID` of the game manager's catalogue into every body material under `Go`
  // (a material whose name is `carBody`'s name followed by a suffix) and puts `mainTexture` on it.
  static void Update_Color(engine::GameObject* Go, const std::shared_ptr<engine::Material>& carBody,
                           const std::shared_ptr<engine::Texture>& mainTexture, int paintID);
  // Replaces whatever hangs on each mount point by one copy of `wheel` at its origin.
  static void Update_Wheels(const engine::GameObject* wheel, const std::vector<engine::GameObject*>& WheelPos);
};

// One wheel set of the catalogue; its index in GameManager::WheelsList is its id.
struct Wheel {
  std::string Id;                       // the index in decimal; used in "Wheel_<Id>Hide"
  engine::Ref<engine::GameObject> Model;  // template fitted on each mount point
  std::string ShopPic;                  // wheel shop picture name
  int Price = 0;                        // credits in the wheel shop
  bool Hide = true;                     // a prize wheel: out of the shop until won

  // "Wheel_<Id>Hide" (default: 1 when Hide, else 0) equals 1.
  bool GetHide() const;
  void SetHide(bool val);

  static void describe(engine::Describer<Wheel>& d);
};

// The car restriction of the challenge being prepared. Any / negative era / empty list = no
// restriction.
struct CarFilter {
  static inline CarOrigin OriginFilter = CarOrigin::Any;
  static inline Aspiration AspirationFilter = Aspiration::Any;
  static inline CarType CarTypeFilter = CarType::Any;
  static inline int CarEraFilter = -1;
  static inline std::vector<int> CarIdFilters;
  static inline bool Use = false;  // the garage shows the restriction marks

  // Whether `car` meets the restriction held in the statics.
  static bool Admits(const CarManager& car);
  // The same rule for a restriction given in full (a race's own filter fields).
  static bool Admits(const CarManager& car, CarOrigin origin, Aspiration aspiration, CarType type, int era,
                     const std::vector<int>& ids);
  static void Reset();
};

// The start position of the driven car in a race scene. A newer one replaces an older one.
class CarSpawn : public engine::Component {
 public:
  static inline engine::Ref<CarSpawn> Instance;
  engine::GameObject* GetStartPosition() const { return gameObject(); }

  void Awake() override;
  void OnDestroy() override;
};

// A plain holder of car entries.
class CarList : public engine::Component {
 public:
  std::vector<engine::Ref<CarManager>> List;
  static void describe(engine::Describer<CarList>& d);
};
