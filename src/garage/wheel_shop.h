// The wheel section: the list of wheel sets on sale (prize sets once won), a preview on the
// displayed car, the price of the previewed set and Buy; and the hiding of the customisation
// entries for cars that cannot be customised.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
}  // namespace engine

class Wheel_Buttons : public engine::Component {
 public:
  static inline engine::Ref<Wheel_Buttons> Instance;
  static constexpr float kPreviewDelay = 0.3f;  // s of game time before a tapped set is fitted

  int Wheel_Price = 0;  // credits for the previewed set
  engine::Ref<engine::Text> Wheel_Price_Text;
  engine::Ref<engine::GameObject> Wheel_Buy_Button;
  engine::Ref<engine::GameObject> BtnPref;  // the list item template inside the list
  // The list items built, by wheel index (null for a set kept out of the list).
  std::vector<engine::Ref<engine::GameObject>> Items;

  void BtnSelectWheel(int Id);
  void UpdateInfo();
  void Purchase_Wheels();
  void Exit_Without_Buying();

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  static void describe(engine::Describer<Wheel_Buttons>& d);

 private:
  void BuildList();
  engine::Routine PreviewRoutine(int id);
  int previewCarId_ = -1;  // the car the preview (and Wheel_Price) belongs to
};

// Shows the customisation entry buttons only for a selected car that may be customised.
class HideCustomization : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> Btn;

  void OnEnable() override;
  static void describe(engine::Describer<HideCustomization>& d);
};
