// Automatic layout: horizontal and vertical layout groups place their active
// children in a row or a column, each frame in LateUpdate or at once with
// LayoutNow(). A LayoutElement overrides a child's sizes or keeps it out;
// a ContentSizeFitter sizes its rectangle to what it contains.
//
// Sizes: a controlled child gets its preferred size (LayoutElement, text
// extent, or a layout group's content) plus a share of the free space by its
// flexible weight (childForceExpand gives every child weight 1). An
// uncontrolled child keeps its size; with force-expand the free space goes
// into the gaps between children.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/graphic.h"

namespace engine {

template <class T>
class Describer;

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;  // canvas units
  static void describe(Describer<RectOffset>& d);
};

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  // Canvas units; negative: not given.
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;  // weights of the free space
  static void describe(Describer<LayoutElement>& d);
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  float spacing = 0;  // canvas units between children
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;

  // Places the children now.
  void LayoutNow();
  // Size the content asks for along axis 0 (x) or 1 (y), padding included.
  float preferredSize(int axis) const;
  float minSize(int axis) const;

  void LateUpdate() override;
  static void describe(Describer<LayoutGroup>& d);

 protected:
  int mainAxis_ = 0;  // 0 horizontal row, 1 vertical column
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() { mainAxis_ = 0; }
  static void describe(Describer<HorizontalLayoutGroup>& d) {}
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() { mainAxis_ = 1; }
  static void describe(Describer<VerticalLayoutGroup>& d) {}
};

class ContentSizeFitter : public Component {
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void FitNow();
  void LateUpdate() override;
  static void describe(Describer<ContentSizeFitter>& d);
};

// Layout sizes of any UI object, canvas units, axis 0 (x) or 1 (y).
float LayoutPreferredSize(const GameObject* go, int axis);
float LayoutMinSize(const GameObject* go, int axis);
float LayoutFlexibleSize(const GameObject* go, int axis);  // -1: none given

}  // namespace engine
