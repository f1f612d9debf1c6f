// Marks on tiles and buttons (the red new-item dot and the green "meets the race's
// restriction" mark), the pop-up announcing a won car or wheel, and the gamepad scrolling of
// tile lists.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/ui/events.h"

namespace engine {
template <class T>
class Describer;
class Image;
class ScrollRect;
}  // namespace engine

class UI_Pnl_NewCar : public engine::Component {
 public:
  static constexpr const char* kRedDot = "New_car";
  static constexpr const char* kGreenDot = "filter_car";

  // Key prefix: "Car_ID_<n>", "Wheel_ID_<n>", "MainMenu", "MainMenu_Custom" or "Custom_Wheel".
  std::string Id;
  engine::Ref<engine::GameObject> ActivateObj;  // the red mark
  bool FilterCar = false;                       // a car tile taking part in restriction marking
  engine::Ref<engine::GameObject> FilterObj;    // the green mark
  static inline engine::Ref<engine::GameObject> RedDot, GreenDot;  // the templates

  void Mark();
  void Refresh();
  // Whether car_ID is in the restriction's car list.
  static bool CheckCarID(int car_ID);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<UI_Pnl_NewCar>& d);

 private:
  engine::Subscription click_;
};

class NewItemShow : public engine::Component, public engine::IPointerClickHandler {
 public:
  static constexpr const char* kCarTemplate = "ShowNewCar";
  static constexpr const char* kWheelTemplate = "ShowNewWheel";
  engine::Ref<engine::Image> Pic;

  // `txt` is accepted and not shown; `img` is the item's picture name.
  static NewItemShow* ShowCar(const std::string& txt, const std::string& img);
  static NewItemShow* ShowWheel(const std::string& txt, const std::string& img);

  void Close();
  bool closing() const { return closing_; }
  void OnPointerClick(engine::PointerEventData&) override { Close(); }
  void Update() override;
  static void describe(engine::Describer<NewItemShow>& d);

 private:
  static NewItemShow* Create(const char* pref, const std::string& img);
  engine::Routine DestroyAfterRealSecond();
  bool closing_ = false;
};

class ScrollFocused : public engine::Component {
 public:
  engine::Ref<engine::ScrollRect> Scroll;  // may be absent
  bool DeltaScreen = false;    // scroll by whole view widths instead of centring
  bool FocusOnEnable = false;  // this item takes the gamepad focus
  static inline engine::Ref<ScrollFocused> current;  // the item that last moved the list

  // The content's new world x for this item in view, by the list arithmetic; false when the
  // list need not (or cannot) move.
  bool TargetX(float& x) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  static void describe(engine::Describer<ScrollFocused>& d);

 private:
  engine::Routine SelectSoon();
  void BringIntoView();
  engine::Subscription connectSelect_, connectClear_;
};
