#include "platform/automation/ui_adapter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <variant>

#include "platform/automation/ui_driver.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/system/screen.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace engine {

namespace {

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A constant argument as a script writes it: 12, 0.5, true, "text", an object's path.
std::string ArgText(const CallArg& a) {
  struct V {
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return Number(f); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(const Ref<GameObject>& g) const { return g.get() ? g->path() : "null"; }
  };
  return std::visit(V{}, a);
}

std::string CallText(const PersistentCall& c) {
  std::string out = c.typeName + "." + c.method;
  if (!std::holds_alternative<std::monostate>(c.arg)) out += "(" + ArgText(c.arg) + ")";
  return out;
}

// Whether a script's ARG names the call's constant argument. Numbers compare
// by value (3 matches 3.0), text with or without its quotes, objects by path or name.
bool ArgMatches(const CallArg& a, const std::string& want) {
  if (std::holds_alternative<std::monostate>(a)) return false;
  if (ArgText(a) == want) return true;
  auto number = [](const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0';
  };
  double w = 0;
  if (auto* i = std::get_if<int>(&a)) return number(want, w) && w == *i;
  if (auto* f = std::get_if<float>(&a)) return number(want, w) && std::fabs(w - *f) <= 1e-6 * std::max(1.0, std::fabs(w));
  if (auto* s = std::get_if<std::string>(&a)) return *s == want;
  if (auto* g = std::get_if<Ref<GameObject>>(&a)) return g->get() && g->get()->name == want;
  return false;
}

// The events of a widget that scripts reach, with the word dump-ui shows for each.
struct WidgetEvent {
  const char* kind;
  const BoundEvent* event;
};
std::vector<WidgetEvent> EventsOf(GameObject& g) {
  std::vector<WidgetEvent> out;
  if (auto* b = g.GetComponent<Button>()) out.push_back({"click", &b->onClick});
  if (auto* t = g.GetComponent<Toggle>()) out.push_back({"change", &t->onValueChanged});
  if (auto* s = g.GetComponent<Slider>()) out.push_back({"change", &s->onValueChanged});
  if (auto* d = g.GetComponent<Dropdown>()) out.push_back({"change", &d->onValueChanged});
  if (auto* f = g.GetComponent<InputField>()) {
    out.push_back({"change", &f->onValueChanged});
    out.push_back({"end-edit", &f->onEndEdit});
  }
  return out;
}

class WidgetDriver : public UiDriver {
 public:
  bool click(GameObject& target, std::string& error) override {
    std::string why;
    if (EventSystem::Click(&target, &why)) return true;
    error = why.empty() ? "nothing took the click" : why;
    return false;
  }

  bool type(GameObject& target, const std::string& text, std::string& error) override {
    auto* field = target.GetComponent<InputField>();
    if (!field) {
      error = "the object has no InputField";
      return false;
    }
    if (!target.activeInHierarchy() || !field->isActiveAndEnabled()) {
      error = "the input field is inactive";
      return false;
    }
    if (!field->IsInteractable() || field->readOnly) {
      error = "the input field does not take text";
      return false;
    }
    field->ActivateInputField();
    field->SetText(text);
    field->DeactivateInputField();
    return true;
  }

  std::optional<std::string> text(GameObject& target) override {
    if (auto* f = target.GetComponent<InputField>()) return f->text();
    if (auto* t = target.GetComponent<Text>()) return t->text;
    if (auto* d = target.GetComponent<Dropdown>()) {
      if (Text* cap = d->captionText.get()) return cap->text;
    }
    // A button or panel: the first text below it.
    if (auto* t = target.GetComponentInChildren<Text>(true)) return t->text;
    return std::nullopt;
  }

  std::vector<BoundWidget> boundTo(const std::string& operation, const std::optional<std::string>& arg) override {
    std::vector<BoundWidget> out;
    for (Selectable* sel : FindObjectsOfType<Selectable>(true)) {
      // Only what a click operates: a slider or a field is moved or typed into.
      if (!dynamic_cast<Button*>(sel) && !dynamic_cast<Toggle*>(sel)) continue;
      GameObject& g = *sel->gameObject();
      bool calls = false;
      for (const WidgetEvent& e : EventsOf(g))
        for (const PersistentCall& c : e.event->calls)
          calls |= c.typeName + "." + c.method == operation && (!arg || ArgMatches(c.arg, *arg));
      if (calls) out.push_back({&g, g.activeInHierarchy() && sel->IsInteractable()});
    }
    return out;
  }

  GameObject* objectAt(Vec2 screenPixel) override {
    std::vector<RaycastResult> hits = EventSystem::RaycastAll(screenPixel);
    return hits.empty() ? nullptr : hits.front().gameObject;
  }

  std::string dump() override {
    std::string out = "timeScale=" + Number(Time::timeScale) + "\n";
    // Where the view is and whether the pointer shows, so a script can check that a screen that
    // borrowed them (photo mode) gave them back.
    if (GameObject* cam = FindWithTag("MainCamera")) {
      const Vec3 p = cam->transform().position(), e = cam->transform().eulerAngles();
      // Degrees in [0, 360) as printed: a roll a hair below 360 reads as 0.00, not 360.00.
      auto deg = [](float a) { return a >= 359.995f ? 0.f : a; };
      char buf[160];
      std::snprintf(buf, sizeof buf, " position=%.3f,%.3f,%.3f euler=%.2f,%.2f,%.2f\n", p.x, p.y, p.z, deg(e.x), deg(e.y),
                    deg(e.z));
      out += "camera=" + cam->path() + buf;
    } else {
      out += "camera=none\n";
    }
    out += std::string("cursor=") + (GetScreen().cursorVisible() ? "shown" : "hidden") + "\n";
    for (Scene* s : World::get().loadedScenes())
      for (GameObject* r : s->GetRootGameObjects()) dumpTree(*r, 0, out);
    for (GameObject* r : World::get().dontDestroyScene().GetRootGameObjects()) dumpTree(*r, 0, out);
    return out;
  }

 private:
  static void dumpTree(GameObject& g, int depth, std::string& out) {
    if (!g.rectTransform()) {
      // Only UI trees are listed, but UI may hang below a plain object.
      for (Transform* c : g.transform().children()) dumpTree(*c->gameObject(), depth, out);
      return;
    }
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += g.path();
    out += g.activeInHierarchy() ? "" : " (inactive)";
    if (auto* t = g.GetComponent<Text>()) out += " text=\"" + t->text + "\"";
    if (auto* f = g.GetComponent<InputField>()) out += " input=\"" + f->displayText() + "\"";
    if (auto* tg = g.GetComponent<Toggle>()) out += tg->isOn() ? " [on]" : " [off]";
    if (auto* sel = g.GetComponent<Selectable>()) {
      out += sel->IsInteractable() ? " (selectable)" : " (disabled)";
      // What the keys and the pad act on: scripts that navigate check where they are.
      if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &g) out += " (selected)";
      for (const WidgetEvent& e : EventsOf(g)) {
        if (e.event->calls.empty()) continue;
        out += std::string(" ") + e.kind + "=";
        for (size_t i = 0; i < e.event->calls.size(); ++i) out += (i ? "," : "") + CallText(e.event->calls[i]);
      }
    }
    out += '\n';
    for (Transform* c : g.transform().children()) dumpTree(*c->gameObject(), depth + 1, out);
  }
};

}  // namespace

void InstallUiDriver() {
  static WidgetDriver driver;
  UiDriver::Set(&driver);
}

}  // namespace engine
