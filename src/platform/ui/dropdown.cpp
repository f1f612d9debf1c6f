/*
 * Keeps a clamped choice among text options and opens a list of toggles to change it. Show copies
 * the template's item once per option and ties each copy's toggle to Choose, which closes the
 * list, selects the dropdown and then sets the value. Hide destroys the copies and switches the
 * template off again; cancelling, disabling and a press elsewhere all end there. SetValue goes
 * through SetValueWithoutNotify, so clamping and the caption are handled in one place.
 */
#include "platform/ui/dropdown.h"

#include <algorithm>

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/toggle.h"

namespace engine {

// Sits on each item of an open list: Cancel on an item closes the list.
class DropdownItem : public Component, public ICancelHandler {
 public:
  Ref<Dropdown> owner;
  void OnCancel(BaseEventData&) override {
    if (Dropdown* d = owner.get()) {
      d->Hide();
      d->Select();
    }
  }
};

namespace {
// An object counts as being under itself, and a null `go` is under nothing.
bool IsUnder(const GameObject* go, const GameObject* root) {
  for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

// "a/b" from `from` down to `to`, or "" when `to` is `from` or not below it.
std::string RelativePath(const GameObject* from, const GameObject* to) {
  // Grows from the bottom up: for Row/Label below the item it is first "Label", then "Row/Label",
  // and is returned on reaching `from`.
  std::string path;
  for (const Transform* t = &to->transform(); t; t = t->parent()) {
    if (t->gameObject() == from) return path;
    path = path.empty() ? t->gameObject()->name : t->gameObject()->name + "/" + path;
  }
  return "";
}
}  // namespace

void Dropdown::Awake() {
  Selectable::Awake();
  if (GameObject* t = listTemplate ? listTemplate->gameObject() : nullptr) t->SetActive(false);
  // Loaded data writes value_ directly, so it may be out of range until it is clamped here; no
  // event is raised.
  value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
}

void Dropdown::Start() { RefreshShownValue(); }

void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::SetValueWithoutNotify(int v) {
  // The empty case is kept apart because clamp needs a lower bound no greater than the upper one,
  // and here that would be 0 and -1. With three options, 7 becomes 2.
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  value_ = v;
  RefreshShownValue();
}

void Dropdown::SetValue(int v) {
  int before = value_;
  SetValueWithoutNotify(v);
  // Compares after clamping: with three options and 2 chosen, SetValue(9) stores 2 again and
  // raises nothing.
  if (value_ != before) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.get())
    t->text = value_ >= 0 && value_ < static_cast<int>(options.size()) ? options[static_cast<size_t>(value_)] : "";
}

void Dropdown::Show() {
  if (expanded_ || !isActiveAndEnabled() || !IsInteractable() || options.empty()) return;
  RectTransform* tmpl = listTemplate.get();
  if (!tmpl) return;
  GameObject* list = tmpl->gameObject();
  // The item is the toggle carrying the item label (or the first toggle of the list).
  GameObject* item = nullptr;
  if (Text* label = itemText.get())
    if (auto* tg = label->GetComponentInParent<Toggle>(); tg && IsUnder(tg->gameObject(), list))
      item = tg->gameObject();
  if (!item)
    if (auto* tg = list->GetComponentInChildren<Toggle>(true)) item = tg->gameObject();
  // The item must lie below the list. Otherwise switching the item off would hide the list too,
  // and the copies would land beside it.
  if (!item || item == list) return;
  list->SetActive(true);
  expanded_ = true;
  openedFrame_ = Time::frameCount;
  // The original serves only as a pattern and stays off while the list is open; each copy is
  // switched on once its place, label and state are set.
  item->SetActive(false);
  std::string labelPath = itemText ? RelativePath(item, itemText->gameObject()) : "";
  RectTransform* itemRt = item->rectTransform();
  float step = itemRt ? itemRt->size().y : 0;
  GameObject* selectedItem = nullptr;
  for (size_t i = 0; i < options.size(); ++i) {
    GameObject* copy = Instantiate(item, item->transform().parent());
    copy->name = "Item " + std::to_string(i) + ": " + options[i];
    // Stacks the copies downwards by the item's height: with a height of 30 and a first y of -5,
    // they sit at -5, -35 and -65.
    if (RectTransform* r = copy->rectTransform(); r && itemRt)
      r->anchoredPosition = {itemRt->anchoredPosition.x, itemRt->anchoredPosition.y - step * static_cast<float>(i)};
    Text* label = nullptr;
    if (Transform* lt = labelPath.empty() ? nullptr : copy->transform().Find(labelPath))
      label = lt->gameObject()->GetComponent<Text>();
    if (!label) label = copy->GetComponentInChildren<Text>(true);
    if (label) label->text = options[i];
    copy->SetActive(true);
    auto* tg = copy->GetComponent<Toggle>();
    tg->SetIsOnWithoutNotify(static_cast<int>(i) == value_);
    int index = static_cast<int>(i);
    // The listener ignores the toggle's new state, so clicking the option already chosen, which
    // turns its toggle off, also closes the list; SetValue then sees no change. It is added after
    // the initial state is set, so building the list chooses nothing.
    tg->onValueChanged.AddListener(this, [this, index] { Choose(index); });
    copy->AddComponent<DropdownItem>()->owner = this;
    items_.emplace_back(copy);
    if (index == value_) selectedItem = copy;
  }
  if (EventSystem* es = EventSystem::current(); es && selectedItem) es->SetSelectedGameObject(selectedItem);
}

// Does nothing when closed, so callers need not check first. Copies that are already gone come
// back null from their Ref and are skipped.
void Dropdown::Hide() {
  if (!expanded_) return;
  expanded_ = false;
  for (auto& r : items_)
    if (GameObject* g = r.get()) Destroy(g);
  items_.clear();
  if (RectTransform* tmpl = listTemplate.get()) tmpl->gameObject()->SetActive(false);
}

void Dropdown::Choose(int index) {
  // Hide first: the value's listeners may close the whole screen.
  Hide();
  Select();
  SetValue(index);
}

void Dropdown::LateUpdate() {
  Selectable::LateUpdate();
  // Input from the frame that opened the list must not close it again.
  if (!expanded_ || openedFrame_ == Time::frameCount) return;
  // A press anywhere outside the dropdown and its list closes the list.
  bool pressed = Input::GetMouseButtonDown(0);
  Vec2 at = Input::mousePosition();
  for (int i = 0; i < Input::touchCount() && !pressed; ++i)
    if (Input::GetTouch(i).phase == TouchPhase::Began) {
      pressed = true;
      at = Input::GetTouch(i).position;
    }
  if (!pressed) return;
  auto hits = EventSystem::RaycastAll(at);
  GameObject* top = hits.empty() ? nullptr : hits.front().gameObject;
  GameObject* list = listTemplate ? listTemplate->gameObject() : nullptr;
  // A press on the dropdown itself is left to OnPointerClick: closing here would make the click
  // that follows open the list again. Only the topmost hit counts, so a press on something
  // covering the list closes it.
  if (!top || (!IsUnder(top, gameObject()) && !IsUnder(top, list))) Hide();
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  expanded_ ? Hide() : Show();
}

void Dropdown::OnSubmit(BaseEventData&) { Show(); }

void Dropdown::OnCancel(BaseEventData&) { Hide(); }

void Dropdown::describe(Describer<Dropdown>& d) {
  d.field("options", &Dropdown::options, "texts of the choices")
      .field("value", &Dropdown::value_, "index of the chosen option")
      .field("captionText", &Dropdown::captionText, "shows the chosen option")
      .field("template", &Dropdown::listTemplate, "the list, inactive; holds one item (a Toggle)")
      .field("itemText", &Dropdown::itemText, "the item's label")
      .field("onValueChanged", &Dropdown::onValueChanged, "calls with the new index (int)");
  d.method("SetValue", &Dropdown::SetValue).method("Show", &Dropdown::Show).method("Hide", &Dropdown::Hide);
}

}  // namespace engine
