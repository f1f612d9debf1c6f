// Keeps a UI rectangle at an aspect ratio, sizes a row to its children, or hides it by aspect.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class RectTransform;
class HorizontalLayoutGroup;
}  // namespace engine

class RatioFitter : public engine::Component {
 public:
  enum class FitType : int { ChangeWidth = 0, ChangeHeight = 1, HideIfLess = 2, HideIfMore = 3, CalcContentWidth = 4 };

  float ratio = 0;  // width / height; 0 = the rectangle's own aspect when it becomes active
  FitType Type = FitType::ChangeWidth;
  float MinWidth = -1;  // canvas units; ChangeWidth never goes narrower when > 0
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::HorizontalLayoutGroup> Horizontal;  // may be absent
  float CalcRatio = 0;  // the last aspect handled; drifts under 0.1 are ignored

  void OnEnable() override;
  void Update() override;
  static void describe(engine::Describer<RatioFitter>& d);

 private:
  void SetWidth(float w);
  void SetHeight(float h);
  engine::Routine ContentWidthNextFrame();
};
