// Dropdown: picks one of a list of text options. The caption shows the
// chosen one; a click opens the list built from the (inactive) template,
// one copy of its item per option; choosing an item or Cancel closes it.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/selectable.h"

namespace engine {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler, public ISubmitHandler, public ICancelHandler {
 public:
  std::vector<std::string> options;
  Ref<Text> captionText;            // shows the chosen option
  Ref<RectTransform> listTemplate;  // "template": the list, kept inactive in data
  Ref<Text> itemText;               // the label inside the template's item (a Toggle)
  BoundEvent onValueChanged;        // passes the new index (int)

  int value() const { return value_; }
  // Clamps to the options; raises onValueChanged when it changed.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void AddOptions(const std::vector<std::string>& more);
  void AddOption(const std::string& option) { AddOptions({option}); }
  // Removes every option; the value returns to 0.
  void ClearOptions();
  // The caption shows options[value] ("" without options).
  void RefreshShownValue();
  void Show();
  void Hide();
  bool expanded() const { return expanded_; }

  void Awake() override;
  void Start() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnCancel(BaseEventData& e) override;

  static void describe(Describer<Dropdown>& d);

 private:
  friend class DropdownItem;
  void Choose(int index);
  int value_ = 0;
  bool expanded_ = false;
  int openedFrame_ = -1;
  std::vector<Ref<GameObject>> items_;
};

}  // namespace engine
