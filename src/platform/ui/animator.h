// Animator: named boolean parameters that show or hide objects. Each
// parameter drives one target (default: the animator's object) in one way:
//   Active    the target is activated at once when the parameter turns on,
//             and deactivated `duration` seconds after it turns off;
//   Alpha     a CanvasGroup on the target fades 0 -> 1 (added if missing);
//   Scale     the local scale moves between hiddenScale and shownScale;
//   Position  the anchored position moves between hiddenPosition and shownPosition.
// Tweens take `duration` seconds (eased), in real time unless
// unscaledTime is false; a parameter flipped mid-way turns back from where
// it is. The target is activated when showing starts and, with
// deactivateWhenHidden, deactivated when hiding ends. A CanvasGroup-faded
// target stops catching pointers while it hides.
//
//   {"type": "Animator", "parameters": [
//     {"name": "show", "value": true, "kind": "Scale", "duration": 0.25}]}
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace engine {

template <class T>
class Describer;

struct AnimatorParameter {
  enum class Kind { Active, Alpha, Scale, Position };
  std::string name;
  bool value = false;  // initial value; the target starts in its state
  Ref<GameObject> target;
  Kind kind = Kind::Active;
  float duration = 0.25f;  // s
  bool unscaledTime = true;
  bool deactivateWhenHidden = true;
  // Each time the animator is enabled with the parameter on, the show plays from hidden.
  bool playOnEnable = false;
  Vec3 shownScale{1, 1, 1};
  Vec3 hiddenScale{0, 0, 0};
  Vec2 shownPosition;  // canvas units (anchored position)
  Vec2 hiddenPosition;
  static void describe(Describer<AnimatorParameter>& d);
};

class Animator : public Component {
 public:
  std::vector<AnimatorParameter> parameters;
  float speed = 1;  // multiplies every duration's progress

  // An unknown name is logged once and ignored (GetBool gives false).
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  // Whether any parameter is still moving its target.
  bool isAnimating() const;
  // Bindable from data: a button can show or hide by name.
  void SetBoolTrue(const std::string& name) { SetBool(name, true); }
  void SetBoolFalse(const std::string& name) { SetBool(name, false); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  static void describe(Describer<Animator>& d);

 private:
  struct Track {
    float progress = 0;  // 0 hidden .. 1 shown
    bool on = false;
  };
  AnimatorParameter* find(const std::string& name, size_t* index);
  const AnimatorParameter* find(const std::string& name) const;
  void Begin(size_t i);
  void Apply(size_t i);
  GameObject* targetOf(const AnimatorParameter& p) const;
  std::vector<Track> tracks_;
};

}  // namespace engine
