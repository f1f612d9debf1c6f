/*
 * Measures UI objects and places the children of a layout group in a row or a column. The size
 * functions and the groups call each other: a group asks for its children's sizes, and a child
 * that is itself a group adds up its own children, so nested groups are measured from the inside
 * out. LayoutNow then shares out the rectangle along the main axis and aligns each child across
 * it. ContentSizeFitter sizes its own rectangle from the same measurements.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <vector>

#include "platform/scene/describe.h"

namespace engine {

namespace {
float& At(Vec2& v, int a) { return a == 0 ? v.x : v.y; }
float At(const Vec2& v, int a) { return a == 0 ? v.x : v.y; }

// A disabled element counts as absent, so neither its sizes nor its ignoreLayout flag has an
// effect.
const LayoutElement* ElementOf(const GameObject* go) {
  auto* e = go->GetComponent<LayoutElement>();
  return e && e->isActiveAndEnabled() ? e : nullptr;
}

// Measuring and placing both use this list, so an object skipped here takes no space and gets no
// spacing. The transform's child order is the order in the row or column.
std::vector<RectTransform*> LaidOutChildren(const GameObject* go) {
  std::vector<RectTransform*> out;
  for (Transform* t : go->transform().children()) {
    GameObject* c = t->gameObject();
    if (!c->activeInHierarchy() || !c->rectTransform()) continue;
    if (const LayoutElement* e = ElementOf(c); e && e->ignoreLayout) continue;
    out.push_back(c->rectTransform());
  }
  return out;
}

float PaddingStart(const RectOffset& p, int a) { return static_cast<float>(a == 0 ? p.left : p.top); }
float PaddingTotal(const RectOffset& p, int a) {
  return static_cast<float>(a == 0 ? p.left + p.right : p.top + p.bottom);
}
}  // namespace

// --- sizes of any object -----------------------------------------------------------

float LayoutMinSize(const GameObject* go, int axis) {
  if (const LayoutElement* e = ElementOf(go)) {
    float m = axis == 0 ? e->minWidth : e->minHeight;
    // Zero is a given minimum and ends the search; a negative value falls through to the group's
    // content.
    if (m >= 0) return m;
  }
  if (auto* g = go->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) return g->minSize(axis);
  return 0;
}

float LayoutPreferredSize(const GameObject* go, int axis) {
  // The minimum is a floor for whichever source answers: preferred width 50 with minimum 80 gives
  // 80. Sources are tried in the order element, layout group, text.
  float minimum = LayoutMinSize(go, axis);
  if (const LayoutElement* e = ElementOf(go)) {
    float p = axis == 0 ? e->preferredWidth : e->preferredHeight;
    if (p >= 0) return std::max(p, minimum);
  }
  if (auto* g = go->GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled())
    return std::max(g->preferredSize(axis), minimum);
  if (auto* t = go->GetComponent<Text>(); t && t->isActiveAndEnabled())
    return std::max(axis == 0 ? t->preferredWidth() : t->preferredHeight(), minimum);
  return minimum;
}

float LayoutFlexibleSize(const GameObject* go, int axis) {
  if (const LayoutElement* e = ElementOf(go)) return axis == 0 ? e->flexibleWidth : e->flexibleHeight;
  return -1;
}

// --- LayoutGroup ---------------------------------------------------------------------

void RectOffset::describe(Describer<RectOffset>& d) {
  d.field("left", &RectOffset::left)
      .field("right", &RectOffset::right)
      .field("top", &RectOffset::top)
      .field("bottom", &RectOffset::bottom);
}

// Adds the sizes along the main axis and takes the largest across it. A row with widths 30 and 50,
// spacing 10 and padding 5 on each side gives 30 + 50 + 10 + 10 = 100. With no children only the
// padding is left.
float LayoutGroup::preferredSize(int axis) const {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  auto kids = LaidOutChildren(gameObject());
  float total = 0;
  for (RectTransform* k : kids) {
    float s = control ? LayoutPreferredSize(k->gameObject(), axis) : At(k->size(), axis);
    total = axis == mainAxis_ ? total + s : std::max(total, s);
  }
  if (axis == mainAxis_ && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
  return total + PaddingTotal(padding, axis);
}

float LayoutGroup::minSize(int axis) const {
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  auto kids = LaidOutChildren(gameObject());
  float total = 0;
  for (RectTransform* k : kids) {
    float s = control ? LayoutMinSize(k->gameObject(), axis) : At(k->size(), axis);
    total = axis == mainAxis_ ? total + s : std::max(total, s);
  }
  if (axis == mainAxis_ && kids.size() > 1) total += spacing * static_cast<float>(kids.size() - 1);
  return total + PaddingTotal(padding, axis);
}

void LayoutGroup::LayoutNow() {
  RectTransform* self = gameObject()->rectTransform();
  if (!self) return;
  auto kids = LaidOutChildren(gameObject());
  // Also keeps the unsigned n - 1 below from wrapping around.
  if (kids.empty()) return;
  Vec2 box = self->size();
  Vec2 align = AnchorFraction(childAlignment);
  // Layout runs from the top edge down, so the vertical fraction is taken from the top.
  float alignFrom[2] = {align.x, 1 - align.y};
  size_t n = kids.size();

  for (int axis = 0; axis < 2; ++axis) {
    bool control = axis == 0 ? childControlWidth : childControlHeight;
    bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float inner = At(box, axis) - PaddingTotal(padding, axis);
    std::vector<float> size(n), cell(n);

    if (axis == mainAxis_) {
      std::vector<float> flex(n);
      float used = spacing * static_cast<float>(n - 1), flexTotal = 0;
      for (size_t i = 0; i < n; ++i) {
        GameObject* g = kids[i]->gameObject();
        size[i] = control ? LayoutPreferredSize(g, axis) : At(kids[i]->size(), axis);
        float f = LayoutFlexibleSize(g, axis);
        // Force-expand raises a missing or smaller weight to 1 but keeps a larger one; without it,
        // -1 becomes 0 and earns no share.
        flex[i] = expand ? std::max(f, 1.f) : std::max(f, 0.f);
        used += size[i];
        flexTotal += flex[i];
      }
      // With inner 200, two children of 50 and spacing 10, spare is 90; weights 1 and 2 split it
      // into 30 and 60, so the cells are 80 and 110. If the children need more than inner, spare
      // is 0 and they keep their sizes and overflow.
      float spare = std::max(0.f, inner - used);
      for (size_t i = 0; i < n; ++i) {
        float share = flexTotal > 0 ? spare * flex[i] / flexTotal : 0;
        cell[i] = size[i] + share;
        if (control) size[i] = cell[i];
      }
      float total = spacing * static_cast<float>(n - 1);
      for (float c : cell) total += c;
      // Room is left over here only when no child has a weight; the whole run is then aligned as
      // one block.
      float pos = PaddingStart(padding, axis) + std::max(0.f, inner - total) * alignFrom[axis];
      for (size_t i = 0; i < n; ++i) {
        float inCell = (cell[i] - size[i]) * alignFrom[axis];
        RectTransform* k = kids[i];
        // Read before the anchors change: bringing them together drops any size that came from
        // stretching with the parent. sizeDelta is then the whole size, so both axes are written
        // back.
        Vec2 sizeNow = k->size();
        if (control) At(sizeNow, axis) = size[i];
        // Anchored to the parent's top-left corner: x grows right, y grows down.
        k->anchorMin = k->anchorMax = {0, 1};
        At(k->sizeDelta, axis) = At(sizeNow, axis);
        At(k->sizeDelta, 1 - axis) = At(sizeNow, 1 - axis);
        float start = pos + inCell;
        // anchoredPosition locates the pivot, not the edge: start 10, size 40 and pivot 0.5 give x
        // = 30. Vertically, 1 - pivot.y is the distance from the top.
        if (axis == 0)
          k->anchoredPosition.x = start + size[i] * k->pivot.x;
        else
          k->anchoredPosition.y = -(start + size[i] * (1 - k->pivot.y));
        pos += cell[i] + spacing;
      }
    } else {
      for (size_t i = 0; i < n; ++i) {
        RectTransform* k = kids[i];
        GameObject* g = k->gameObject();
        Vec2 sizeNow = k->size();
        float s = At(sizeNow, axis);
        if (control) {
          float f = LayoutFlexibleSize(g, axis);
          // A filling child ignores its preferred size and may exceed inner only through its
          // minimum; otherwise the preferred size holds even when it is larger than inner.
          s = (expand || f > 0) ? std::max(inner, LayoutMinSize(g, axis)) : LayoutPreferredSize(g, axis);
        }
        // Not clamped as on the main axis: a centred child of 140 in an inner size of 100 starts
        // 20 before the padding edge and spills over evenly.
        float start = PaddingStart(padding, axis) + (inner - s) * alignFrom[axis];
        k->anchorMin = k->anchorMax = {0, 1};
        At(sizeNow, axis) = s;
        k->sizeDelta = sizeNow;
        if (axis == 0)
          k->anchoredPosition.x = start + s * k->pivot.x;
        else
          k->anchoredPosition.y = -(start + s * (1 - k->pivot.y));
      }
    }
  }
}

void LayoutGroup::LateUpdate() {
  // Fitting first: the children are placed inside the size the fitter chose.
  if (auto* f = GetComponent<ContentSizeFitter>(); f && f->isActiveAndEnabled()) f->FitNow();
  LayoutNow();
}

void LayoutGroup::describe(Describer<LayoutGroup>& d) {
  d.field("padding", &LayoutGroup::padding, "{left, right, top, bottom} canvas units")
      .field("spacing", &LayoutGroup::spacing, "canvas units between children")
      .field("childAlignment", &LayoutGroup::childAlignment, "UpperLeft .. LowerRight")
      .field("childControlWidth", &LayoutGroup::childControlWidth)
      .field("childControlHeight", &LayoutGroup::childControlHeight)
      .field("childForceExpandWidth", &LayoutGroup::childForceExpandWidth)
      .field("childForceExpandHeight", &LayoutGroup::childForceExpandHeight);
}

void LayoutElement::describe(Describer<LayoutElement>& d) {
  d.field("ignoreLayout", &LayoutElement::ignoreLayout)
      .field("minWidth", &LayoutElement::minWidth, "canvas units, -1 none")
      .field("minHeight", &LayoutElement::minHeight)
      .field("preferredWidth", &LayoutElement::preferredWidth)
      .field("preferredHeight", &LayoutElement::preferredHeight)
      .field("flexibleWidth", &LayoutElement::flexibleWidth, "weight of the free space, -1 none")
      .field("flexibleHeight", &LayoutElement::flexibleHeight);
}

// --- ContentSizeFitter -------------------------------------------------------------------

void ContentSizeFitter::FitNow() {
  RectTransform* rt = gameObject()->rectTransform();
  if (!rt) return;
  auto* parent = dynamic_cast<RectTransform*>(rt->parent());
  Vec2 parentSize = parent ? parent->size() : RectTransform::RootSize();
  for (int axis = 0; axis < 2; ++axis) {
    FitMode m = axis == 0 ? horizontalFit : verticalFit;
    if (m == FitMode::Unconstrained) continue;
    float want = m == FitMode::MinSize ? LayoutMinSize(gameObject(), axis) : LayoutPreferredSize(gameObject(), axis);
    // Anchors that are apart already give the object part of its parent's size, and sizeDelta adds
    // to that. Anchors 0 and 1 in a parent 400 wide make span 400, so a wanted width of 300 needs
    // sizeDelta -100; with the anchors together, span is 0.
    float span = (At(rt->anchorMax, axis) - At(rt->anchorMin, axis)) * At(parentSize, axis);
    At(rt->sizeDelta, axis) = want - span;
  }
}

void ContentSizeFitter::LateUpdate() {
  // With a layout group on the same object, the group fits before it lays out.
  if (auto* g = GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled()) return;
  FitNow();
}

void ContentSizeFitter::describe(Describer<ContentSizeFitter>& d) {
  d.field("horizontalFit", &ContentSizeFitter::horizontalFit, "Unconstrained, MinSize or PreferredSize")
      .field("verticalFit", &ContentSizeFitter::verticalFit);
}

}  // namespace engine
