/*
 * Shows and clears the marks on tiles, runs the won-item pop-up and scrolls tile lists to the
 * focused item. A mark's visibility is recomputed by Refresh from the stored show state and the
 * current car filter, so enabling a tile or clicking it ends in the same call. The pop-up is built
 * from a named template and removes itself after a closing animation. Focused items share one
 * static `current`, which lets each move its list once when it gains focus instead of on each
 * frame.
 */
#include "garage/item_marks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "cars/car_manager.h"
#include "environment/game_environment.h"
#include "environment/gamepad_events.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/vehicle/components/vehicle_settings.h"

using engine::GameObject;
using engine::Ref;

namespace {
bool TouchControls() {
  return engine::DriveSettings::controllerType == engine::DriveSettings::ControllerType::Mobile;
}

GameObject* MarkFrom(const Ref<GameObject>& pref, engine::Transform* parent) {
  // No template gives no mark, and Refresh copes with a null one.
  if (!pref) return nullptr;
  GameObject* m = engine::Instantiate(pref.get(), parent);
  // Set after parenting, so the mark is sized by its tile alone and not by a scale left in the
  // template.
  m->transform().localScale = {1, 1, 1};
  // The template says where on the tile the mark sits (its corner); a plain one is centred.
  return m;
}
}  // namespace

// --- UI_Pnl_NewCar -------------------------------------------------------------------------------

void UI_Pnl_NewCar::Awake() {
  // The templates are static: the first tile to wake loads them and later ones reuse them.
  if (!RedDot) RedDot = Ref<GameObject>(engine::Resources::Load(kRedDot));
  if (!GreenDot) GreenDot = Ref<GameObject>(engine::Resources::Load(kGreenDot));
  if (auto* b = GetComponent<engine::Button>())
    click_ = b->onClick.listeners.Add(this, [this](const engine::CallArg&) { Mark(); });
  // Marks already assigned in content are kept; only absent ones are made, and the green one only
  // for tiles that take part in filtering.
  if (FilterCar && !FilterObj) FilterObj = Ref<GameObject>(MarkFrom(GreenDot, &transform()));
  if (!ActivateObj) ActivateObj = Ref<GameObject>(MarkFrom(RedDot, &transform()));
  Refresh();
}

// The stored state or the filter may have changed while the tile was hidden.
void UI_Pnl_NewCar::OnEnable() { Refresh(); }

void UI_Pnl_NewCar::OnDestroy() {
  // The listener captures this, so it must not outlive the component.
  if (auto* b = GetComponent<engine::Button>()) b->onClick.listeners.Remove(click_);
}

void UI_Pnl_NewCar::Mark() {
  // Only the red mark depends on this key; the green one follows the filter and survives a click.
  MyPlayerPrefs::SetInt(PrefKeys::ShowState(Id), 0);
  Refresh();
}

bool UI_Pnl_NewCar::CheckCarID(int car_ID) {
  const auto& ids = CarFilter::CarIdFilters;
  return std::find(ids.begin(), ids.end(), car_ID) != ids.end();
}

void UI_Pnl_NewCar::Refresh() {
  if (GameObject* red = ActivateObj.get()) red->SetActive(MyPlayerPrefs::GetInt(PrefKeys::ShowState(Id), 0) == 1);
  GameObject* green = FilterObj.get();
  if (!FilterCar || !green) return;
  // Hidden first, so each early return below leaves the tile unmarked.
  green->SetActive(false);
  if (!CarFilter::Use) return;
  static constexpr size_t kPrefix = 7;  // "Car_ID_"
  // Only the length is tested here; the number parse rejects other kinds of Id. "Car_ID_12" leaves
  // "12" and gives 12, while "Wheel_ID_3" leaves "D_3" and fails.
  if (Id.size() <= kPrefix) return;
  int carId = 0;
  const char* b = Id.data() + kPrefix;
  const char* e = Id.data() + Id.size();
  auto [end, ec] = std::from_chars(b, e, carId);
  // Refuses text that is not a number, one too large for int, and trailing characters as in "12x".
  if (ec != std::errc() || end != e) return;
  const CarManager* car = GameEnvironment::GetCarByIdx(carId);
  if (car && CarFilter::Admits(*car)) green->SetActive(true);
}

void UI_Pnl_NewCar::describe(engine::Describer<UI_Pnl_NewCar>& d) {
  d.field("Id", &UI_Pnl_NewCar::Id, "key prefix of \"<Id>_Show_State\"")
      .field("ActivateObj", &UI_Pnl_NewCar::ActivateObj, "the red mark; made from \"New_car\" when absent")
      .field("FilterCar", &UI_Pnl_NewCar::FilterCar, "a car tile marked when it meets the restriction")
      .field("FilterObj", &UI_Pnl_NewCar::FilterObj, "the green mark; made from \"filter_car\" when absent");
  d.method("Mark", &UI_Pnl_NewCar::Mark).method("Refresh", &UI_Pnl_NewCar::Refresh);
}

// --- NewItemShow ---------------------------------------------------------------------------------

NewItemShow* NewItemShow::Create(const char* pref, const std::string& img) {
  // Returns null when the template is missing or carries no NewItemShow, so callers must check the
  // result.
  GameObject* t = engine::Resources::Load(pref);
  if (!t) {
    engine::Log::Error("No pop-up template \"{0}\"", pref);
    return nullptr;
  }
  GameObject* go = engine::Instantiate(t);
  NewItemShow* s = go->GetComponentInChildren<NewItemShow>(true);
  if (s && s->Pic) s->Pic->SetSprite(img);
  return s;
}

NewItemShow* NewItemShow::ShowCar(const std::string&, const std::string& img) { return Create(kCarTemplate, img); }
NewItemShow* NewItemShow::ShowWheel(const std::string&, const std::string& img) {
  return Create(kWheelTemplate, img);
}

void NewItemShow::Close() {
  if (closing_) return;  // a held key or a second tap closes it once
  closing_ = true;
  // The animator may sit below or above this component, so both directions are told to hide.
  if (auto* a = GetComponentInChildren<engine::Animator>(true)) a->SetBool("show", false);
  if (auto* a = GetComponentInParent<engine::Animator>()) a->SetBool("show", false);
  // The picture stops catching taps while it fades, so they can reach what lies behind it.
  if (engine::Image* p = Pic.get()) p->raycastTarget = false;
  StartRoutine(DestroyAfterRealSecond());
}

engine::Routine NewItemShow::DestroyAfterRealSecond() {
  // Real time, so the pop-up also goes away while game time is stopped.
  co_await engine::WaitForSecondsRealtime(1.f);
  engine::Destroy(gameObject());
}

void NewItemShow::Update() {
  if (engine::Input::GetAxisRaw("Submit") > 0 || engine::Input::GetAxisRaw("Cancel") > 0) Close();
}

void NewItemShow::describe(engine::Describer<NewItemShow>& d) {
  d.field("Pic", &NewItemShow::Pic, "the item's picture");
  d.method("Close", &NewItemShow::Close);
}

// --- ScrollFocused ---------------------------------------------------------------------------------

void ScrollFocused::OnEnable() {
  if (!FocusOnEnable) return;
  // On a gamepad connection one listener clears the selection and the other selects this item.
  // SelectSoon waits a frame first, so the selection comes after the clearing whichever listener
  // runs first.
  connectSelect_ = GamePadEvents::OnGamePadConnect.Add(this, [this] { StartRoutine(SelectSoon()); });
  connectClear_ = GamePadEvents::OnGamePadConnect.Add(this, [] {
    if (engine::EventSystem* es = engine::EventSystem::current()) es->SetSelectedGameObject(nullptr);
  });
  StartRoutine(SelectSoon());
}

void ScrollFocused::OnDisable() {
  GamePadEvents::OnGamePadConnect.Remove(connectSelect_);
  GamePadEvents::OnGamePadConnect.Remove(connectClear_);
  // Giving up `current` lets this item scroll into view again the next time it is shown and
  // focused.
  if (current.get() == this) current.reset();
}

engine::Routine ScrollFocused::SelectSoon() {
  co_await engine::NextFrame();
  // Checked after the wait, so the scheme in force at that moment decides.
  if (TouchControls()) co_return;
  while (!engine::EventSystem::current()) co_await engine::NextFrame();
  engine::EventSystem::current()->SetSelectedGameObject(gameObject());
}

void ScrollFocused::Update() {
  if (TouchControls()) return;
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return;
  // Takes the focus back whenever nothing is selected, but does not steal it from another item.
  if (FocusOnEnable && !es->currentSelectedGameObject()) es->SetSelectedGameObject(gameObject());
  if (es->currentSelectedGameObject() == gameObject()) BringIntoView();
}

bool ScrollFocused::TargetX(float& target) const {
  engine::ScrollRect* sr = Scroll.get();
  engine::RectTransform* item = gameObject()->rectTransform();
  engine::RectTransform* content = sr ? sr->content.get() : nullptr;
  engine::RectTransform* view = sr ? (sr->viewport ? sr->viewport.get() : sr->gameObject()->rectTransform()) : nullptr;
  if (!item || !content || !view) return false;
  engine::Canvas* canvas = GetComponentInParent<engine::Canvas>();
  // Sizes are in canvas units and positions in screen units; s converts the former into the
  // latter.
  const float s = canvas ? canvas->scaleFactor() : 1.f;
  const float w = item->size().x;
  const float V = view->size().x;
  const float C = content->size().x;
  if (s <= 0 || V <= 0 || V >= C) return false;  // nothing to scroll, or no width to scroll by
  const float x = engine::UiScreenPosition(*item).x + s * (w * 0.5f);
  const float cx = engine::UiScreenPosition(*content).x;
  // The view's left edge on the screen (the list arithmetic is written for an edge at 0).
  const float left = view->screenRect().x;
  if (DeltaScreen) {
    // Whole view widths to the left of the item's middle. With s = 1, V = 800, left = 0, cx = 0
    // and x = 1100, k is 1 and the content moves to -800.
    const float k = std::trunc((x - cx) / (s * V));
    target = left - s * V * k;
  } else {
    // The half width in x cancels out, so the item's own position lands on the view's middle. With
    // s = 1, V = 800, w = 200, left = 0, cx = 0 and the item at 1000, x is 1100 and the target
    // -600, which puts the item at 400.
    target = cx - (x - s * (V + w) * 0.5f - left);
  }
  // Keeps the content covering the view at both ends. The bounds are in order because V < C and s
  // > 0 were ensured above.
  target = std::clamp(target, left - s * (C - V), left);
  return true;
}

void ScrollFocused::BringIntoView() {
  if (TouchControls() || !Scroll || current.get() == this) return;
  // Claimed before the calculation, so an item whose list cannot move is not worked out again each
  // frame, and the player can scroll away while it stays selected.
  current = Ref<ScrollFocused>(this);
  float target = 0;
  if (!TargetX(target)) return;
  engine::RectTransform* content = Scroll->content.get();
  const engine::Vec2 p = engine::UiScreenPosition(*content);
  // Only x changes; the content keeps its height on the screen.
  engine::SetUiScreenPosition(*content, {target, p.y});
}

void ScrollFocused::describe(engine::Describer<ScrollFocused>& d) {
  d.field("Scroll", &ScrollFocused::Scroll, "the scroll view; absent = no scrolling")
      .field("DeltaScreen", &ScrollFocused::DeltaScreen, "page by page instead of centring")
      .field("FocusOnEnable", &ScrollFocused::FocusOnEnable, "take the gamepad focus");
}
