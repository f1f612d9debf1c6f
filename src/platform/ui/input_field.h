// InputField: a one-line text box. Selecting it (click, navigation or
// submit) focuses it; while focused, the text typed each frame
// (Input::inputString) is added and Backspace removes the last character;
// Return (or Escape) ends the edit and raises onEndEdit, as does selecting
// something else. Password and Pin fields show '*' for each character.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/selectable.h"

namespace engine {

class Text;

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
 public:
  enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom
  };

  int characterLimit = 0;  // characters (code points); 0: no limit
  ContentType contentType = ContentType::Standard;
  bool readOnly = false;
  Ref<Text> textComponent;    // shows the (masked) text
  Ref<Graphic> placeholder;   // enabled only while the text is empty
  BoundEvent onValueChanged;  // passes the new text (string)
  BoundEvent onEndEdit;       // passes the text when editing ends (string)

  const std::string& text() const { return text_; }
  // Replaces the text (filtered by the content type, cut at the limit);
  // raises onValueChanged when it changed.
  void SetText(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  // Adds typed text at the end, as the keyboard would.
  void AppendText(std::string_view typed);
  void Backspace();
  // What the text component shows: the text, or one '*' per character when masked.
  std::string displayText() const;
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  // Ends the edit: focus off, onEndEdit raised.
  void DeactivateInputField();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSelect(BaseEventData& e) override;
  void OnDeselect(BaseEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSubmit(BaseEventData& e) override;
  void OnUpdateSelected(BaseEventData& e) override;

  static void describe(Describer<InputField>& d);

 private:
  bool Accepts(uint32_t codePoint, const std::string& before) const;
  std::string Filter(const std::string& t) const;
  void Set(const std::string& t, bool notify);
  void UpdateLabel();
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine
