// The car-selection section: the car panel with browsing, buying and selecting (Menu_Buttons),
// the guard that puts the player's car back when the section closes (UiCarSelect) and the fixed
// five-slot car shop (Car_Buy_Manager).
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Image;
class Text;
}  // namespace engine

class CarManager;

// Opens an https address from content; anything else (or "") is refused and logged.
bool OpenLink(const std::string& url);

class Menu_Buttons : public engine::Component {
 public:
  static inline engine::Ref<Menu_Buttons> Instance;
  static constexpr float kShowCarDelay = 0.3f;  // s of game time before a tapped car appears

  int Control_Type = 1;  // 1 buttons, 2 tilt, 3 wheel, 4 gamepad
  engine::Ref<engine::GameObject> Buy_Car_B, Select_Car_B;
  engine::Ref<engine::Image> Car_Origin_Image;
  engine::Ref<engine::Image> OriginFlag;  // Car_Origin_Image, resolved at start
  std::string Car_Origin_Image_GB, Car_Origin_Image_GER, Car_Origin_Image_ITA, Car_Origin_Image_JAP,
      Car_Origin_Image_USA;  // flag pictures
  engine::Ref<engine::Text> Car_Cost, Car_Cost2;
  engine::Ref<engine::Text> Car_Era, Aspiration, Car_Multiplier_Text, Type;
  std::string Aspiration_Type, Type_text;  // the names last shown
  std::vector<engine::Ref<engine::GameObject>> SecretCars;  // prize-car tiles, shown once owned
  engine::Ref<engine::GameObject> Fadeout_Image;
  engine::Ref<engine::GameObject> LoadingScreen;  // template for Load_Track
  // The car's display name, by Car_ID (content), and where it is shown; absent or short: none.
  std::vector<std::string> Car_Names;
  engine::Ref<engine::Text> Car_Name;
  // Link addresses (https only; "" hides the button) and their buttons.
  std::string MoreGamesUrl, FacebookUrl, InstagramUrl, YouTubeUrl, VKUrl;
  engine::Ref<engine::GameObject> MoreGamesButton, FacebookButton, InstagramButton, YouTubeButton, VKButton;
  engine::Ref<engine::GameObject> TiltButton;  // the tilt scheme's button; phones and tablets only
  // The car tiles ("Car_<id>"); the displayed car's tile shows its child "Selected" (an outline).
  engine::Ref<engine::GameObject> Car_Tiles;

  void UpdateCarInfo();
  void Show_Car(int Id);
  void Buy_Car_Button();
  void Select_Car_Button();
  void Exit_With_Not_Your_Car();
  void MoreGames() { OpenLink(MoreGamesUrl); }
  void Facebook() { OpenLink(FacebookUrl); }
  void Instagram() { OpenLink(InstagramUrl); }
  void YouTube() { OpenLink(YouTubeUrl); }
  void VK() { OpenLink(VKUrl); }
  void Controller_Type_UI();
  void Controller_Type_Accel();
  void Load_Track(std::string ID);
  void Watch_Rewarded_AD() {}

  // Whether a tapped car is still on its way to the spawn point.
  bool ShowCarPending() const { return pending_ > 0; }
  // The displayed car, when the car registered last is the one on the spawn point; null while
  // a new one is still being set up.
  static CarManager* DisplayedCar();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Menu_Buttons>& d);

 private:
  engine::Routine ShowCarRoutine(int id);
  engine::Routine FadeOut();
  int pending_ = 0;
  engine::Ref<CarManager> filled_;  // the car the panel shows
};

// On the car-selection panel: leaving the panel by any route shows the selected car again.
class UiCarSelect : public engine::Component {
 public:
  bool quit = false;  // the application is quitting

  void OnDisable() override;
  void OnApplicationQuit() override { quit = true; }
  static void describe(engine::Describer<UiCarSelect>& d);
};

// A fixed five-slot car shop on its own spawn point.
class Car_Buy_Manager : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Current_Car;
  engine::Ref<engine::GameObject> Buy_Car_Button, Select_Car_Button;
  engine::Ref<engine::Text> Car_Cost_Text;
  engine::Ref<engine::GameObject> Buy_Car_Button_Object;  // its first child's text is the label
  engine::Ref<engine::GameObject> Spawn_Position;
  std::vector<engine::Ref<engine::GameObject>> Garage_Cars;  // car templates, one per slot
  engine::Ref<engine::GameObject> Previous_Car;
  int Shown_Car_ID = 0;
  int Selected_Car_ID = 0;
  engine::Ref<engine::Text> Shown_Car_ID_Text;

  void Exit_Car_Shop();
  void Selecet_Car_1() { ShowSlot(0); }
  void Selecet_Car_2() { ShowSlot(1); }
  void Selecet_Car_3() { ShowSlot(2); }
  void Selecet_Car_4() { ShowSlot(3); }
  void Selecet_Car_5() { ShowSlot(4); }

  void Awake() override;
  void Update() override;
  static void describe(engine::Describer<Car_Buy_Manager>& d);

 private:
  void SpawnSlot(int slot);
  void ShowSlot(int slot);
};
