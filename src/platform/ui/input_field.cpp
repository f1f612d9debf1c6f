/*
 * Edits one line of text from the keyboard and keeps a label and a placeholder in step with it.
 * Selection, a click or submit turns focus on; while focused, OnUpdateSelected turns the frame's
 * typed characters into AppendText and Backspace calls. Those build a candidate string and hand it
 * to Set, which filters it, stores it, refreshes the label and notifies listeners. Ending the edit
 * clears focus and raises onEndEdit.
 */
#include "platform/ui/input_field.h"

#include <cctype>

#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"

namespace engine {

namespace {
// Splits UTF-8 text into code points (a malformed byte counts as one).
std::vector<std::pair<uint32_t, std::string>> CodePoints(std::string_view s) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the sequence length: 0xC3 >> 5 is 6, so two bytes.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is taken as a single byte, which keeps the loop
    // below from reading past the end.
    if (i + n > s.size()) n = 1;
    // The mask drops the length bits. For C3 A9, 0xC3 & 0x1F is 3, and the next byte's low six
    // bits make it 0xE9.
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.emplace_back(cp, std::string(s.substr(i, n)));
    i += n;
  }
  return out;
}

size_t CountCodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(uint32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

// `before` is the text accepted so far, so position rules such as a leading minus hold for text
// appended at the end. Half-typed numbers such as "-" pass, so listeners must not assume the text
// parses.
bool InputField::Accepts(uint32_t c, const std::string& before) const {
  if (c < 0x20 || c == 0x7F) return false;  // control characters are keys, not text
  switch (contentType) {
    case ContentType::IntegerNumber:
      return IsDigit(c) || (c == '-' && before.empty());
    case ContentType::DecimalNumber:
      return IsDigit(c) || (c == '-' && before.empty()) || (c == '.' && before.find('.') == std::string::npos);
    case ContentType::Pin:
      return IsDigit(c);
    case ContentType::Alphanumeric:
      return IsDigit(c) || IsAsciiLetter(c);
    case ContentType::Name:
      // Letters of any script, single spaces, apostrophes and hyphens.
      if (c == ' ') return !before.empty() && before.back() != ' ';
      return c >= 0x80 || IsAsciiLetter(c) || c == '\'' || c == '-';
    case ContentType::EmailAddress:
      if (c == '@') return before.find('@') == std::string::npos;
      return IsDigit(c) || IsAsciiLetter(c) ||
             std::string_view("!#$%&'*+-/=?^_`{|}~.").find(static_cast<char>(c)) != std::string_view::npos;
    default:
      return true;
  }
}

std::string InputField::Filter(const std::string& t) const {
  std::string out;
  size_t count = 0;
  for (auto& [cp, bytes] : CodePoints(t)) {
    // Only accepted characters use up the limit: with a limit of 3, "a1b2c3d4" as an IntegerNumber
    // becomes "123".
    if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
    if (!Accepts(cp, out)) continue;
    out += bytes;
    ++count;
  }
  return out;
}

void InputField::Set(const std::string& t, bool notify) {
  std::string v = Filter(t);
  // Compared after filtering, so a rejected keystroke causes no event. It also ends the recursion
  // when a listener sets the same text again.
  if (v == text_) return;
  text_ = std::move(v);
  UpdateLabel();
  if (notify) onValueChanged.Invoke(text_);
}

void InputField::SetText(const std::string& t) { Set(t, true); }
void InputField::SetTextWithoutNotify(const std::string& t) { Set(t, false); }

void InputField::AppendText(std::string_view typed) {
  if (readOnly || typed.empty()) return;
  std::string next = text_;
  for (auto& [cp, bytes] : CodePoints(typed)) {
    // Counts code points, not bytes, so accented letters cost one each.
    if (characterLimit > 0 && CountCodePoints(next) >= static_cast<size_t>(characterLimit)) break;
    if (Accepts(cp, next)) next += bytes;
  }
  Set(next, true);
}

void InputField::Backspace() {
  if (readOnly || text_.empty()) return;
  std::string next = text_;
  // Steps back over UTF-8 continuation bytes to the lead byte, so a multi-byte character goes as a
  // whole.
  size_t i = next.size() - 1;
  while (i > 0 && (static_cast<unsigned char>(next[i]) & 0xC0) == 0x80) --i;
  next.erase(i);
  Set(next, true);
}

std::string InputField::displayText() const {
  // Masks the label alone; text_ and the events carry the real text.
  if (contentType == ContentType::Password || contentType == ContentType::Pin)
    return std::string(CountCodePoints(text_), '*');
  return text_;
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) t->text = displayText();
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  // Focus by itself reads no keys; that happens in OnUpdateSelected, which needs the field to be
  // selected as well.
  focused_ = true;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a later deselect, or a listener that calls back here, does not
  // raise onEndEdit twice for one edit.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::Awake() {
  Selectable::Awake();
  // The text from data passes the same filter as typed text.
  text_ = Filter(text_);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  UpdateLabel();
}

void InputField::OnDisable() {
  // Quietly: the objects that listen may be going away with this one.
  focused_ = false;
  Selectable::OnDisable();
}

void InputField::OnSelect(BaseEventData& e) {
  Selectable::OnSelect(e);
  ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
  DeactivateInputField();
  Selectable::OnDeselect(e);
}

void InputField::OnPointerClick(PointerEventData& e) {
  // After Enter the field can still be selected but unfocused; a click resumes typing.
  if (e.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
  if (!focused_) ActivateInputField();
}

void InputField::OnUpdateSelected(BaseEventData& e) {
  if (!focused_) return;
  // While typing, the keys are text: navigation and submit wait.
  e.Use();
  if (!readOnly) {
    bool backspaceTyped = false;
    std::string typed;
    for (auto& [cp, bytes] : CodePoints(Input::inputString())) {
      if (cp == '\b') {
        // Flushes what came before the backspace to keep the typing order: "ab\bc" in an empty
        // field goes "ab", "a", "ac".
        AppendText(typed);
        typed.clear();
        Backspace();
        backspaceTyped = true;
      } else if (cp == '\n' || cp == '\r') {
        AppendText(typed);
        DeactivateInputField();
        // Characters after the line break are dropped, since editing has ended.
        return;
      } else {
        typed += bytes;
      }
    }
    AppendText(typed);
    // Covers input that reports backspace as a key but not as a character; the flag prevents
    // deleting twice when both arrive.
    if (!backspaceTyped && Input::GetKeyDown(KeyCode::Backspace)) Backspace();
  }
  // Outside the readOnly test, so a read-only field can be left too. Escape keeps the edited text,
  // just as Return does.
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
      Input::GetKeyDown(KeyCode::Escape))
    DeactivateInputField();
}

void InputField::describe(Describer<InputField>& d) {
  d.field("text", &InputField::text_)
      .field("characterLimit", &InputField::characterLimit, "0: no limit")
      .field("contentType", &InputField::contentType, "Standard, IntegerNumber, ..., Password, Pin")
      .field("readOnly", &InputField::readOnly)
      .field("textComponent", &InputField::textComponent, "the Text showing the input")
      .field("placeholder", &InputField::placeholder, "shown while empty")
      .field("onValueChanged", &InputField::onValueChanged, "calls with the text (string)")
      .field("onEndEdit", &InputField::onEndEdit, "calls with the text when editing ends (string)");
  d.method("SetText", &InputField::SetText).method("ActivateInputField", &InputField::ActivateInputField);
}

}  // namespace engine
