#include "platform/automation/ui_adapter.h"

#include "platform/automation/ui_driver.h"
#include "platform/core/objects.h"
#include "platform/core/world.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/toggle.h"

namespace engine {

namespace {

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

  std::string dump() override {
    std::string out;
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
    if (auto* sel = g.GetComponent<Selectable>()) out += sel->IsInteractable() ? " (selectable)" : " (disabled)";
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
