/*
 * Lets the player drag the race controls to new places from a menu. Start shows the controls,
 * stops them from taking the pointer and lays a handle over each active one. A drag moves the real
 * control, reports it to RCC and puts the handle back on top. Close returns to the menu panel and
 * saves the layout, and OnDestroy gives the controls their pointer input back.
 */
#include "input/layout_editor.h"

#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"
#include "platform/vehicle/components/vehicle_touch_buttons.h"
#include "race/rcc.h"
#include "settings/pause_menus.h"

using engine::Ref;
using engine::RectTransform;

namespace {
// Puts `handle` exactly over `target`, whatever either's parent: the controls' rectangle may be
// laid out differently from the editor's.
void PlaceOver(RectTransform& handle, const RectTransform& target) {
  const engine::Transform* up = handle.parent();
  const RectTransform* editor = up ? up->gameObject()->rectTransform() : nullptr;
  if (!editor) return;
  const engine::Rect t = target.canvasRect(), e = editor->canvasRect();
  const engine::Vec3 s = editor->lossyScale();
  // A zero or negative scale counts as 1, which keeps the divisions below defined.
  const float sx = s.x > 0 ? s.x : 1.f, sy = s.y > 0 ? s.y : 1.f;
  handle.anchorMin = handle.anchorMax = {0, 0};
  handle.pivot = {0, 0};
  handle.localScale = {1, 1, 1};
  // Canvas units become the editor's own: with the target at x 300, the editor at 100 and a scale
  // of 2, the handle goes to (300 - 100) / 2 = 100. A width of 80 becomes 40.
  handle.anchoredPosition = {(t.x - e.x) / sx, (t.y - e.y) / sy};
  handle.sizeDelta = {t.width / sx, t.height / sy};
}
}  // namespace

void UIPositionSetting::Start() {
  transform().localPosition = {};
  RCC* rcc = RCC::Instance.get();
  engine::GameObject* ui = rcc ? rcc->CarControlUI.get() : nullptr;
  if (!ui) {
    engine::Log::Warning("Layout editor: no race controls to place");
    return;
  }
  // Needed before handles are made, because a handle destroys itself in Update when its control is
  // not visible.
  ui->SetActive(true);
  engine::CanvasGroup* group = ui->GetComponent<engine::CanvasGroup>();
  if (!group) group = ui->AddComponent<engine::CanvasGroup>();
  controlsGroup_ = engine::Ref<engine::CanvasGroup>(group);
  // The earlier value is kept for OnDestroy, since the group may have been set either way before
  // the editor opened.
  controlsBlocked_ = group->blocksRaycasts;
  // Lets the pointer through to the handles instead of pressing the pedals under them.
  group->blocksRaycasts = false;
  engine::GameObject* pref = UiPosControlPref.get();
  if (!pref) {
    engine::Log::Warning("Layout editor: no drag handle template (UiPosControlPref)");
    return;
  }
  for (RectTransform* r : rcc->Elements()) {
    engine::GameObject* element = r->gameObject();
    if (!element->activeSelf()) continue;
    RectTransform* moved = r;
    // With tilt steering the brake pedal is the button set's left button.
    if (RCC::Scheme() == 2 && element->name == "Brake")
      if (engine::VehicleTouchButtons* b = rcc->Buttons.get())
        if (engine::GameObject* left = b->leftButton.get(); left && left->rectTransform()) moved = left->rectTransform();
    engine::GameObject* handle = engine::Instantiate(pref, &transform());
    auto* control = handle->GetComponent<UIPosControl>();
    RectTransform* hr = handle->rectTransform();
    if (!control || !hr) continue;
    handle->name = element->name;
    PlaceOver(*hr, *moved);
    // UI is the listed element and UiPos the rectangle that moves. They differ for the tilt
    // scheme's brake, where UiPos is the left button.
    control->UI = Ref<engine::GameObject>(element);
    control->UiPos = Ref<RectTransform>(moved);
  }
}

void UIPositionSetting::Close() {
  // The code below still uses transform(), so this must stay the deferred Destroy and not
  // DestroyImmediate.
  engine::Destroy(gameObject());
  RCC* rcc = RCC::Instance.get();
  engine::GameObject* panel = nullptr;
  if (GamePause* pause = GamePause::Instance.get()) panel = pause->PausePanel.get();
  // The desktop menu has no field for it: its panel is the editor's sibling.
  if (engine::Transform* parent = transform().parent(); !panel && parent)
    if (engine::Transform* p = parent->Find("Panel")) panel = p->gameObject();
  if (panel) panel->SetActive(true);
  // Tested after the panel is shown, so the player gets the menu back even without race controls.
  if (!rcc) return;
  if (engine::GameObject* ui = rcc->CarControlUI.get()) ui->SetActive(false);
  rcc->SaveLayout();
}

void UIPositionSetting::OnDestroy() {
  // Done here and not in Close, so the controls respond again however the editor ends.
  if (engine::CanvasGroup* g = controlsGroup_.get()) g->blocksRaycasts = controlsBlocked_;
}

void UIPositionSetting::DefaultPos() { SetDefaultPos(); }

void UIPositionSetting::SetDefaultPos() {
  // No handle is touched: each one follows its control in its own Update.
  if (RCC* rcc = RCC::Instance.get()) rcc->ShowDesignedLayout();
}

void UIPositionSetting::SettingPos() {
  if (RCC* rcc = RCC::Instance.get()) rcc->RestoreLayout();
}

void UIPositionSetting::describe(engine::Describer<UIPositionSetting>& d) {
  d.field("UiPosControlPref", &UIPositionSetting::UiPosControlPref, "template of a drag handle");
  d.method("Close", &UIPositionSetting::Close);
  d.method("DefaultPos", &UIPositionSetting::DefaultPos);
}

void UIPosControl::OnDrag(engine::PointerEventData& e) {
  RectTransform* self = gameObject()->rectTransform();
  RectTransform* target = UiPos.get();
  if (!self || !target) return;
  // Pixels to the control's own units: the screen's scale and its parents'.
  const float ui = engine::Display::uiScale() > 0 ? engine::Display::uiScale() : 1.f;
  const engine::Transform* up = target->parent();
  const engine::Vec3 ps = up ? up->lossyScale() : engine::Vec3{1, 1, 1};
  // A drag of 30 pixels at a screen scale of 1.5 under a parent scale of 2 moves the control 30 /
  // 1.5 / 2 = 10 units.
  target->anchoredPosition.x += e.delta.x / ui / (ps.x > 0 ? ps.x : 1.f);
  target->anchoredPosition.y += e.delta.y / ui / (ps.y > 0 ? ps.y : 1.f);
  if (RCC* rcc = RCC::Instance.get())
    rcc->MoveElement(*target, {target->anchoredPosition.x, target->anchoredPosition.y, target->localPosition.z});
  // The handle is placed from the control and not moved by the drag itself, so the two cannot
  // drift apart.
  PlaceOver(*self, *target);
}

void UIPosControl::Update() {
  RectTransform* target = UiPos.get();
  engine::GameObject* ui = UI.get();
  // Either object being visible is enough, because the moved rectangle may belong to a different
  // object than the element.
  const bool shown = (target && target->gameObject()->activeInHierarchy()) || (ui && ui->activeInHierarchy());
  if (!shown) {
    engine::Destroy(gameObject());
    return;
  }
  if (target)
    if (RectTransform* self = gameObject()->rectTransform()) PlaceOver(*self, *target);
}

void UIPosControl::describe(engine::Describer<UIPosControl>& d) {
  d.field("UiPos", &UIPosControl::UiPos, "the control it moves");
  d.field("UI", &UIPosControl::UI, "the control element's object");
}
