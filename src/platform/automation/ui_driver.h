// What automation needs from the UI module, so scripts and tests can drive
// widgets by object path without knowing every widget type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class GameObject;

// A button or toggle whose click or value-change event calls an operation.
struct BoundWidget {
  GameObject* object = nullptr;
  bool usable = false;  // active in the hierarchy and interactable
};

class UiDriver {
 public:
  virtual ~UiDriver() = default;
  // Performs the click a pointer would; false with a reason when it can't.
  virtual bool click(GameObject& target, std::string& error) = 0;
  // Selects an input field, types `text` into it (replacing its content) and ends the edit.
  virtual bool type(GameObject& target, const std::string& text, std::string& error) = 0;
  // The text shown by the object (a text, an input field, a button's label).
  virtual std::optional<std::string> text(GameObject& target) = 0;
  // Every button and toggle (active or not) whose click or value-change
  // event calls `operation` ("Type.Method"); with `arg`, only calls whose
  // constant argument reads as `arg`.
  virtual std::vector<BoundWidget> boundTo(const std::string& operation, const std::optional<std::string>& arg) = 0;
  // The topmost UI object a pointer at `screenPixel` (origin lower-left) hits, or null.
  virtual GameObject* objectAt(Vec2 screenPixel) = 0;
  // The time scale, then one line per UI object: indented path, active
  // flag, widget, text and the operations its events call.
  virtual std::string dump() = 0;

  static UiDriver* current();
  static void Set(UiDriver* driver);
};

}  // namespace engine
