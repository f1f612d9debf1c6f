// What automation needs from the UI module, so scripts and tests can drive
// widgets by object path without knowing every widget type.
#pragma once

#include <optional>
#include <string>

namespace engine {

class GameObject;

class UiDriver {
 public:
  virtual ~UiDriver() = default;
  // Performs the click a pointer would; false with a reason when it can't.
  virtual bool click(GameObject& target, std::string& error) = 0;
  // Selects an input field, types `text` into it (replacing its content) and ends the edit.
  virtual bool type(GameObject& target, const std::string& text, std::string& error) = 0;
  // The text shown by the object (a text, an input field, a button's label).
  virtual std::optional<std::string> text(GameObject& target) = 0;
  // One line per UI object: indented path, active flag, widget and text.
  virtual std::string dump() = 0;

  static UiDriver* current();
  static void Set(UiDriver* driver);
};

}  // namespace engine
