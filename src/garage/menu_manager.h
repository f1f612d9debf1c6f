// The garage's sections: which overlay shows, where the menu camera heads, the sliding page
// strip of the main menu and the quit dialog (Menu_Manager); the race pages sharing the
// main-menu area (Main_Menu_Controller_New); the strip's back button (HideMMBtn); the gamepad
// focus pointer (PointFocus) and the plain two-car showroom (Main_Menu_Controller).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Button;
class RectTransform;
}  // namespace engine

class Menu_Manager : public engine::Component {
 public:
  static inline engine::Ref<Menu_Manager> Instance;

  // Menu_ID values: the section shown, which also picks the camera viewpoint.
  enum : int { kMainMenu = 0, kCarSelection = 1, kWheels = 2, kPaint = 3, kTuning = 4, kTracks = 5 };
  static constexpr float kSlideSeconds = 0.3f;

  engine::Ref<engine::GameObject> Car_Selection_Menu, Wheel_Selection_Menu, Paint_Selection_Menu,
      Tuning_Section_Menu, Track_Section_Menu, Options_Menu;
  engine::Ref<engine::GameObject> New_Menu;  // the main menu overlay
  // Paint pages of the paint section; the scene switches them, no operation does.
  engine::Ref<engine::GameObject> Paint_Usual, Paint_Chrome, Paint_Matte, Paint_Special;
  // The camera object moved and the viewpoint objects (their transforms count); absent camera:
  // the camera is left alone (photo mode holds it).
  engine::Ref<engine::GameObject> Menu_Camera_Transform;
  engine::Ref<engine::GameObject> Target_Main_Menu, Target_Car_Selection, Target_Wheel_Selection,
      Target_Paint_Selection, Target_Tuning_Section, Target_Track_Section;
  engine::Vec3 targetPosition;  // the viewpoint position chosen this frame
  float Smooth_Factor = 3;      // camera approach rate, 1/s
  int Menu_ID = kMainMenu;
  engine::Ref<engine::RectTransform> MainMenuObj;  // the main-menu page strip
  bool sld = false;  // a page slide is running
  // Back buttons of the pages; Escape presses the first one shown (active and on screen). With
  // none shown on the main page, Escape asks whether to quit.
  std::vector<engine::Ref<engine::Button>> Back_Buttons;
  std::string FashionGearUrl;  // https address of the merchandise shop; "" hides its button
  engine::Ref<engine::GameObject> FashionGearButton;
  // Photo mode, which the camera layer adds to the garage: the main page's camera button that
  // enters it, and what is hidden meanwhile (hidden objects come back only if they were showing).
  engine::Ref<engine::GameObject> Photo_Button;
  std::vector<engine::Ref<engine::GameObject>> Photo_Hide;

  void To_Car_Selection_Menu();
  void To_Wheel_Selection_Menu();
  void To_Paint_Selection_Menu();
  void To_Tuning_Section();
  void To_Track_Section();
  void To_Challenge_Screen();
  void To_Options_Screen();
  void To_Main_Menu_Screen();
  void To_Main_Menu_Screen_From_Tuning_Shop() { To_Main_Menu_Screen(); }
  void To_Main_Menu_Screen_From_Car_Shop() { To_Main_Menu_Screen(); }

  // Without a distance: the strip to the career page (x = -1900); with one: `dist` further left.
  void SlideCarrer(std::optional<float> dist = std::nullopt);
  void SlideEvents();
  // The strip back to its home page (x = 0): the strip's one way back from any page.
  void SlideHome();
  void SlideOnlineEvents();
  void SlideOnSpecialEvents();
  void SlideLeft(engine::GameObject* obj);
  void SlideRight(engine::GameObject* obj);

  void FocusObj(engine::GameObject* go);
  void Quit_Game();
  void ToFashionGear();

  // The viewpoint of a Menu_ID; null for an unknown one.
  engine::Transform* Viewpoint(int menuId) const;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Menu_Manager>& d);

 private:
  struct Panels {
    int wheel, paint, car, tuning, track, options, main;  // 1 on, 0 off, -1 untouched
  };
  void Switch(int menuId, const Panels& p);
  void Slide(engine::RectTransform* obj, float endX);
  engine::Routine SlideRoutine(engine::Ref<engine::RectTransform> obj, engine::Vec2 end, float dt);
  void HandleCancel();

  engine::Ref<engine::RectTransform> slideObj_;  // the slide in progress, for the snap on deactivation
  engine::Vec2 slideEnd_;
};

class Main_Menu_Controller_New : public engine::Component {
 public:
  static inline engine::Ref<Main_Menu_Controller_New> Instance;

  engine::Ref<engine::GameObject> Main_Menu, Career_Beginner, Career_Amateur, Career_Professional, Career_Special;
  engine::Ref<engine::GameObject> Special_Events;  // may be absent

  // The button form plays the exit sound; To_Main_Menu(true) is silent.
  void To_Main_Menu(std::optional<bool> noSound = std::nullopt);
  void To_Career_Beginner() { ShowCareer(Career_Beginner); }
  void To_Career_Amateur() { ShowCareer(Career_Amateur); }
  void To_Career_Professional() { ShowCareer(Career_Professional); }
  void To_Career_Special() { ShowCareer(Career_Special); }
  void To_SpecialEvents();

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Main_Menu_Controller_New>& d);

 private:
  void ShowCareer(const engine::Ref<engine::GameObject>& page);
  void SetAll(bool main, engine::GameObject* show);
};

// Shows `HideObj` (the strip's way back) once the page strip has left its home position.
class HideMMBtn : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> Obj;
  engine::Vec2 pos;  // the strip's home anchored position
  engine::Ref<engine::GameObject> HideObj;

  void Update() override;
  static void describe(engine::Describer<HideMMBtn>& d);
};

// The gamepad focus pointer: a graphic that sits on the selected widget while the controls are
// not the touch ones. One for the whole process.
class PointFocus : public engine::Component {
 public:
  static inline engine::Ref<PointFocus> Instance;
  engine::Ref<engine::RectTransform> Pointer;  // the clone in use
  engine::Ref<engine::GameObject> pref;        // the template it is cloned from

  void Hide();
  void Show();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<PointFocus>& d);

 private:
  void MakePointer();
  bool hidden_ = false;
};

// The plain showroom of two cars (Car_ID 0 and 1) on "Car_Spawn_Position".
class Main_Menu_Controller : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Spawn_Position;
  engine::Ref<engine::GameObject> Spawned_Car;
  int Shown_Car_ID = 0;

  void Change_Color();
  void Show_Car_ID_0() { ShowCar(0); }
  void Show_Car_ID_1() { ShowCar(1); }

  void Awake() override;
  static void describe(engine::Describer<Main_Menu_Controller>& d);

 private:
  void ShowCar(int id);
};
