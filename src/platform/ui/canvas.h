// Canvases, canvas groups and clipping, and the draw list that the window
// backend paints and the event system raycasts against.
//
// A Canvas sits on a root UI object whose rectangle covers the screen; the
// layout is in canvas units of a 1920x1080 reference screen, scaled to the
// real screen by Display::uiScale().
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace engine {

template <class T>
class Describer;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay };

class Canvas : public Component {
 public:
  // Canvases with a higher order are drawn later, on top; equal orders keep
  // scene order (DontDestroyOnLoad objects last).
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // the only mode: drawn over the 3D view

  static constexpr Vec2 referenceResolution() { return {1920, 1080}; }
  // Screen pixels per canvas unit.
  float scaleFactor() const;
  // The outermost canvas this one sits in (itself for a root canvas).
  Canvas* rootCanvas();

  // Canvases enabled on active objects, in no particular order.
  static const std::vector<Canvas*>& live();

  void OnEnable() override;
  void OnDisable() override;
  ~Canvas() override;
  static void describe(Describer<Canvas>& d);
};

// Fades a whole subtree and switches its interaction off, without touching
// the widgets' own settings.
class CanvasGroup : public Component {
 public:
  float alpha = 1;             // 0..1, multiplies every graphic below
  bool interactable = true;    // false: selectables below act as disabled
  bool blocksRaycasts = true;  // false: pointers pass through everything below
  bool ignoreParentGroups = false;

  void SetAlpha(float a) { alpha = a; }

  // Products and conjunctions over the groups from `go` up (enabled groups only).
  static float EffectiveAlpha(const GameObject* go);
  static bool AllowsInteraction(const GameObject* go);
  static bool AllowsRaycasts(const GameObject* go);

  static void describe(Describer<CanvasGroup>& d);

  // How many groups exist (0 when none).
  static int liveCount() { return Census::live; }

  // AllowsInteraction for one object asked again and again (a button each frame): the groups
  // on it and above it are remembered, so a question walks the parents but not their
  // components. They are found again once a group is made or destroyed anywhere, or the chain
  // of parents differs; their fields are read afresh every time.
  class Above {
   public:
    bool AllowsInteraction(const GameObject* go);

   private:
    std::vector<const GameObject*> chain_;                   // the object, then each parent
    std::vector<std::pair<uint32_t, CanvasGroup*>> groups_;  // level in chain_, group there
    uint64_t epoch_ = 0;                                     // Census::epoch when found
  };

 private:
  // Counts the groups in existence: with none, the questions above have their neutral answers
  // without a walk up the hierarchy, which every selectable asks each frame.
  struct Census {
    Census() { ++live, ++epoch; }
    Census(const Census&) { ++live, ++epoch; }
    Census& operator=(const Census&) { return *this; }
    ~Census() { --live, ++epoch; }
    static inline int live = 0;
    static inline uint64_t epoch = 1;  // changes with every group made or destroyed
  };
  Census census_;
};

// Clips drawing and pointer hits below it to its own rectangle (scroll views).
class RectMask2D : public Component {
 public:
  static void describe(Describer<RectMask2D>& d) {}
};

// The same clipping; the graphic on the mask's object itself may be hidden.
class Mask : public RectMask2D {
 public:
  bool showMaskGraphic = true;
  static void describe(Describer<Mask>& d);
};

// One graphic to paint, in order: back to front.
struct DrawItem {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // root canvas
  Rect clip;                 // screen pixels; meaningful when `clipped`
  bool clipped = false;
  bool blocksRaycasts = true;  // no CanvasGroup above turns pointer hits off
  bool hidden = false;         // the graphic of a Mask with showMaskGraphic off
};
// Every active, enabled graphic under a canvas in the loaded scenes: by the
// root canvas's sorting order, then tree order (parents before children,
// earlier siblings first).
std::vector<DrawItem> CollectDrawList();

// Where a UI object "is" on the screen: its pivot in screen pixels. Game
// code that stores or compares UI positions in pixels uses these.
Vec2 UiScreenPosition(const RectTransform& rt);
// Moves the rectangle (its anchored position) so its pivot lands on `pixels`.
void SetUiScreenPosition(RectTransform& rt, Vec2 pixels);
// Canvas units per unit of `rt`'s own anchored-position space (the parent's
// scale chain); 1 for an unscaled tree.
Vec2 LocalToCanvasScale(const RectTransform& rt);

}  // namespace engine
