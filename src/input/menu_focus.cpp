#include "input/menu_focus.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "race/game_gui.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/selectable.h"

using engine::Input;
using engine::KeyCode;
using engine::Selectable;

namespace menu_focus {
namespace {

engine::Vec2 Centre(const Selectable* s) {
  const engine::RectTransform* r = s->gameObject()->rectTransform();
  return r ? r->screenRect().center() : engine::Vec2{-1, -1};
}

// Topmost at its centre: nothing else covers it there (a dialog, another page).
bool OnTop(const Selectable* s) {
  const std::vector<engine::RaycastResult> hits = engine::EventSystem::RaycastAll(Centre(s));
  if (hits.empty() || !hits.front().gameObject) return false;
  return hits.front().gameObject->GetComponentInParent<Selectable>() == s;
}

std::vector<Selectable*> Visible() {
  std::vector<Selectable*> all, top;
  for (Selectable* s : engine::FindObjectsOfType<Selectable>())
    if (Usable(s)) all.push_back(s);
  for (Selectable* s : all)
    if (OnTop(s)) top.push_back(s);
  std::vector<Selectable*>& out = top.empty() ? all : top;
  // Reading order, rows 20 px apart counting as one.
  std::stable_sort(out.begin(), out.end(), [](const Selectable* a, const Selectable* b) {
    const engine::Vec2 ca = Centre(a), cb = Centre(b);
    if (std::fabs(ca.y - cb.y) > 20) return ca.y > cb.y;
    return ca.x < cb.x;
  });
  return out;
}

bool NavigationHeld(const engine::EventSystem& es) {
  return std::fabs(Input::GetAxisRaw(es.horizontalAxis)) > 0.5f || std::fabs(Input::GetAxisRaw(es.verticalAxis)) > 0.5f;
}

}  // namespace

Selectable* First() {
  // Nearest the top-left corner, where a menu's first entry sits (a column of sections, a grid
  // of cards), rather than whatever happens to be highest on the screen (a top bar).
  Selectable* best = nullptr;
  float bestDistance = 0;
  for (Selectable* s : Visible()) {
    const engine::Vec2 c = Centre(s);
    const float dx = c.x, dy = static_cast<float>(engine::Display::height) - c.y;
    const float d = dx * dx + dy * dy;
    if (!best || d < bestDistance) {
      best = s;
      bestDistance = d;
    }
  }
  return best;
}

bool Usable(const Selectable* s) {
  if (!s || !s->gameObject()->activeInHierarchy() || !s->IsInteractable()) return false;
  const engine::Vec2 c = Centre(s);
  return c.x >= 0 && c.y >= 0 && c.x <= engine::Display::width && c.y <= engine::Display::height;
}

Selectable* Step(const Selectable* from, int step) {
  const std::vector<Selectable*> v = Visible();
  if (v.empty()) return nullptr;
  auto it = std::find(v.begin(), v.end(), from);
  if (it == v.end()) return v.front();
  const long n = static_cast<long>(v.size());
  const long i = ((it - v.begin()) + step % n + n) % n;
  return v[static_cast<size_t>(i)];
}

void Update() {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!es) return;
  engine::GameObject* sel = es->currentSelectedGameObject();
  // While the car is driven the keys and the pad drive it: a HUD button kept selected would be
  // clicked by the confirm button, which is the pad's handbrake too.
  if (GameGUI::Instance && engine::Time::timeScale > 0) {
    if (sel) es->SetSelectedGameObject(nullptr);
    return;
  }
  Selectable* current = sel ? sel->GetComponent<Selectable>() : nullptr;
  if (sel && !Usable(current)) {
    es->SetSelectedGameObject(nullptr);
    current = nullptr;
  }
  if (Input::GetKeyDown(KeyCode::Tab)) {
    const bool back = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    if (Selectable* next = Step(current, back ? -1 : 1)) es->SetSelectedGameObject(next->gameObject());
    return;
  }
  if (!current && NavigationHeld(*es))
    if (Selectable* first = First()) es->SetSelectedGameObject(first->gameObject());
}

}  // namespace menu_focus
