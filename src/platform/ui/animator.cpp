/*
 * Runs named show and hide switches, each moving a target between a hidden and a shown pose.
 * parameters holds the settings and tracks_ the running state at the same index, where on is the
 * state asked for and progress goes from 0, hidden, to 1, shown. SetBool changes on and calls
 * Begin, Update moves progress towards on at an even rate, and Apply turns progress into the eased
 * pose on the target. Awake has to size the tracks before Update has anything to move.
 */
#include "platform/ui/animator.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"

namespace engine {

void AnimatorParameter::describe(Describer<AnimatorParameter>& d) {
  d.field("name", &AnimatorParameter::name)
      .field("value", &AnimatorParameter::value, "initial value")
      .field("target", &AnimatorParameter::target, "object shown and hidden; default the animator's")
      .field("kind", &AnimatorParameter::kind, "Active, Alpha, Scale or Position")
      .field("duration", &AnimatorParameter::duration, "s")
      .field("unscaledTime", &AnimatorParameter::unscaledTime, "runs while the game clock is stopped")
      .field("deactivateWhenHidden", &AnimatorParameter::deactivateWhenHidden)
      .field("playOnEnable", &AnimatorParameter::playOnEnable, "show plays from hidden on each enable")
      .field("shownScale", &AnimatorParameter::shownScale)
      .field("hiddenScale", &AnimatorParameter::hiddenScale)
      .field("shownPosition", &AnimatorParameter::shownPosition, "anchored position, canvas units")
      .field("hiddenPosition", &AnimatorParameter::hiddenPosition);
}

GameObject* Animator::targetOf(const AnimatorParameter& p) const {
  GameObject* t = p.target.get();
  return t ? t : gameObject();
}

// Grows tracks_ to the length of parameters, so the index is valid in both even if parameters were
// added after Awake. When names repeat the first match wins, and *index is left alone when there
// is none.
AnimatorParameter* Animator::find(const std::string& name, size_t* index) {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) {
      if (tracks_.size() != parameters.size()) tracks_.resize(parameters.size());
      *index = i;
      return &parameters[i];
    }
  return nullptr;
}

const AnimatorParameter* Animator::find(const std::string& name) const {
  for (auto& p : parameters)
    if (p.name == name) return &p;
  return nullptr;
}

bool Animator::HasParameter(const std::string& name) const { return find(name) != nullptr; }

bool Animator::GetBool(const std::string& name) const {
  // This const lookup cannot grow tracks_, so a parameter without a track answers with its initial
  // value.
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return i < tracks_.size() ? tracks_[i].on : parameters[i].value;
  Log::ErrorOnce("animator-get:" + name,
                 Format("Animator on '{0}' has no parameter \"{1}\"", gameObject()->path(), name));
  return false;
}

void Animator::SetBool(const std::string& name, bool value) {
  size_t i = 0;
  if (!find(name, &i)) {
    Log::ErrorOnce("animator-set:" + name,
                   Format("Animator on '{0}' has no parameter \"{1}\"", gameObject()->path(), name));
    return;
  }
  // Asking for the current state again changes nothing, so a running transition is not restarted.
  if (tracks_[i].on == value) return;
  // Begin reads on to learn the direction, so it is set first. progress is kept: a hide requested
  // at 0.4 runs from 0.4 down to 0.
  tracks_[i].on = value;
  Begin(i);
  // An animator that cannot tick (it sits on a hidden object) finishes at once.
  if (!isActiveAndEnabled()) {
    tracks_[i].progress = value ? 1.f : 0.f;
    Apply(i);
  }
}

bool Animator::isAnimating() const {
  for (auto& t : tracks_)
    if (t.progress != (t.on ? 1.f : 0.f)) return true;
  return false;
}

// The start of a transition: showing activates the target at once.
void Animator::Begin(size_t i) {
  const AnimatorParameter& p = parameters[i];
  GameObject* t = targetOf(p);
  if (!t) return;
  if (tracks_[i].on) {
    if (!t->activeSelf()) {
      // Shown from the hidden pose, not from wherever it was left.
      tracks_[i].progress = 0;
      // The hidden pose is written while the target is still inactive, so it becomes active
      // already in that pose.
      Apply(i);
      t->SetActive(true);
    }
    // Raycast blocking switches when the fade begins, so a group that is fading out stops catching
    // input at once instead of at the end.
    if (p.kind == AnimatorParameter::Kind::Alpha)
      if (auto* g = t->GetComponent<CanvasGroup>()) g->blocksRaycasts = true;
  } else if (p.kind == AnimatorParameter::Kind::Alpha) {
    if (auto* g = t->GetComponent<CanvasGroup>()) g->blocksRaycasts = false;
  }
  // Without this, a transition with no duration would stay unfinished until the next Update.
  if (p.duration <= 0) {
    tracks_[i].progress = tracks_[i].on ? 1.f : 0.f;
    Apply(i);
  }
}

void Animator::Apply(size_t i) {
  const AnimatorParameter& p = parameters[i];
  GameObject* t = targetOf(p);
  if (!t) return;
  // The easing is applied to the pose only: progress 0.25 gives k = 0.15625, and 0.5 gives 0.5.
  float k = Mathf::SmoothStep(0, 1, tracks_[i].progress);
  using K = AnimatorParameter::Kind;
  switch (p.kind) {
    // There is no pose to blend. Begin switches the target on and the test after the switch turns
    // it off at progress 0, so a duration here delays the hiding.
    case K::Active:
      break;
    case K::Alpha: {
      auto* g = t->GetComponent<CanvasGroup>();
      if (!g) g = t->AddComponent<CanvasGroup>();
      g->alpha = k;
      break;
    }
    case K::Scale:
      t->transform().localScale = p.hiddenScale + (p.shownScale - p.hiddenScale) * k;
      break;
    case K::Position:
      // A target without a RectTransform does not move, but its progress still runs and it can
      // still be deactivated at the end.
      if (RectTransform* rt = t->rectTransform())
        rt->anchoredPosition = p.hiddenPosition + (p.shownPosition - p.hiddenPosition) * k;
      break;
  }
  // Waiting for progress 0 lets the hide play to its end. Testing on as well matters because Begin
  // and OnEnable apply progress 0 to a target that is being shown, which must not be switched off.
  bool hiddenNow = !tracks_[i].on && tracks_[i].progress <= 0;
  if (hiddenNow && t->activeSelf() && (p.kind == K::Active || p.deactivateWhenHidden)) t->SetActive(false);
}

void Animator::Awake() {
  tracks_.assign(parameters.size(), {});
  // Targets start in the state of their parameter's initial value.
  for (size_t i = 0; i < parameters.size(); ++i) {
    tracks_[i].on = parameters[i].value;
    tracks_[i].progress = parameters[i].value ? 1.f : 0.f;
    GameObject* t = targetOf(parameters[i]);
    // Apply can deactivate a target but never activates one, so a separate target that starts
    // shown is activated here.
    if (t && parameters[i].value && t != gameObject()) t->SetActive(true);
    Apply(i);
  }
}

void Animator::OnEnable() {
  for (size_t i = 0; i < parameters.size() && i < tracks_.size(); ++i)
    if (parameters[i].playOnEnable && tracks_[i].on) {
      // on stays true, so Apply poses the target as hidden without deactivating it, and Update
      // then plays the show.
      tracks_[i].progress = 0;
      Apply(i);
    }
}

void Animator::Update() {
  // The second bound covers parameters added since tracks_ was last sized; they are skipped until
  // find gives them a track.
  for (size_t i = 0; i < parameters.size() && i < tracks_.size(); ++i) {
    Track& tr = tracks_[i];
    float goal = tr.on ? 1.f : 0.f;
    // The exact comparison relies on MoveTowards landing on the goal itself and not merely near
    // it.
    if (tr.progress == goal) continue;
    const AnimatorParameter& p = parameters[i];
    float dt = p.unscaledTime ? Time::unscaledDeltaTime : Time::deltaTime;
    // With dt 0.02, speed 2 and duration 0.4 the step is 0.1, so a full transition takes about ten
    // frames. Without a positive duration, one step covers the whole range and the division is
    // avoided.
    float step = p.duration > 0 ? dt * speed / p.duration : 1.f;
    tr.progress = Mathf::MoveTowards(tr.progress, goal, step);
    Apply(i);
  }
}

void Animator::describe(Describer<Animator>& d) {
  d.field("parameters", &Animator::parameters, "[{name, value, target, kind, duration, ...}]")
      .field("speed", &Animator::speed, "multiplies the progress of every transition");
  d.method("SetBoolTrue", &Animator::SetBoolTrue).method("SetBoolFalse", &Animator::SetBoolFalse);
}

}  // namespace engine
