/*
 * Keeps a list of connected controllers and merges their buttons and axes into Input once per
 * frame. Connect and Disconnect change the list at once but only queue their events; the setters
 * write into one pad's own state, and Publish raises the events and then combines the pads.
 * Everything shares one Hub, and HubVirtualPad is a thin client that holds the id of the pad it
 * connected.
 */
#include "platform/input/gamepads.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/input.h"

namespace engine {

namespace {

// Indexed by PadButton value, so the order must follow the enum; the asserts below check only the
// lengths.
const char* const kButtonNames[] = {"a",          "b",          "x",    "y",      "leftshoulder",
                                    "rightshoulder", "back",    "start", "guide", "leftstick",
                                    "rightstick", "dpup",       "dpdown", "dpleft", "dpright"};
const char* const kAxisNames[] = {"leftx", "lefty", "lefttrigger", "rightx", "righty", "righttrigger"};
static_assert(std::size(kButtonNames) == static_cast<size_t>(PadButton::Count));
static_assert(std::size(kAxisNames) == static_cast<size_t>(PadAxis::Count));

struct Pad {
  int id = 0;
  std::string name;
  bool mapped = true;
  std::array<bool, Input::kJoystickButtons> buttons{};
  std::array<float, Input::kJoystickAxes> axes{};
};

struct Hub {
  std::vector<Pad> pads;
  std::vector<GamepadEvent> queued;
  int nextId = 1;
  // Stays true for one Publish after the last pad has left, so that call can write zeros over the
  // old state.
  bool published = false;  // whether Input's joystick state is the hub's
  Event<const GamepadEvent&> hotPlug;
};
// Built on first use, so static initialisers elsewhere may call in early.
Hub& hub() {
  static Hub h;
  return h;
}
// The pointer lasts only until the pad list next changes.
Pad* find(int id) {
  for (Pad& p : hub().pads)
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kButtonNames); ++i)
    if (name == kButtonNames[i]) return static_cast<PadButton>(i);
  return std::nullopt;
}
std::optional<PadAxis> PadAxisFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kAxisNames); ++i)
    if (name == kAxisNames[i]) return static_cast<PadAxis>(i);
  return std::nullopt;
}
const char* PadButtonName(PadButton b) {
  auto i = static_cast<size_t>(b);
  return i < std::size(kButtonNames) ? kButtonNames[i] : "";
}
const char* PadAxisName(PadAxis a) {
  auto i = static_cast<size_t>(a);
  return i < std::size(kAxisNames) ? kAxisNames[i] : "";
}

int Gamepads::Connect(const std::string& name, bool mapped) {
  Hub& h = hub();
  Pad p;
  // Ids start at 1 and are not reused, so an id kept after its pad has left matches no other pad.
  p.id = h.nextId++;
  p.name = name;
  p.mapped = mapped;
  h.pads.push_back(p);
  h.queued.push_back({p.id, name, true});
  Log::Info("Gamepad connected: {0}", name);
  return p.id;
}

void Gamepads::Disconnect(int id) {
  Hub& h = hub();
  for (size_t i = 0; i < h.pads.size(); ++i)
    if (h.pads[i].id == id) {
      Log::Info("Gamepad disconnected: {0}", h.pads[i].name);
      // Queued before the erase, because the name is read from the pad being removed.
      h.queued.push_back({id, h.pads[i].name, false});
      h.pads.erase(h.pads.begin() + static_cast<long>(i));
      return;
    }
}

bool Gamepads::IsConnected(int id) { return find(id) != nullptr; }

void Gamepads::SetButton(int id, PadButton b, bool down) { SetRawButton(id, static_cast<int>(b), down); }
void Gamepads::SetAxis(int id, PadAxis a, float value) {
  float lo = IsTrigger(a) ? 0.f : -1.f;
  // Raw axes count from 1, so LeftX (0) goes to axis 1. A trigger value of -0.3 is raised to 0.
  // NaN passes through clamp and is dropped by SetRawAxis.
  SetRawAxis(id, static_cast<int>(a) + 1, std::clamp(value, lo, 1.f));
}
void Gamepads::SetRawButton(int id, int button, bool down) {
  if (Pad* p = find(id); p && button >= 0 && button < Input::kJoystickButtons)
    p->buttons[static_cast<size_t>(button)] = down;
}
void Gamepads::SetRawAxis(int id, int axis, float value) {
  if (Pad* p = find(id); p && axis >= 1 && axis < Input::kJoystickAxes && std::isfinite(value))
    p->axes[static_cast<size_t>(axis)] = std::clamp(value, -1.f, 1.f);
}

void Gamepads::Publish() {
  Hub& h = hub();
  // Handlers may connect or remove pads (a test, a menu): they wait for the next frame.
  std::vector<GamepadEvent> events;
  events.swap(h.queued);
  // Names are updated before the handlers run, so a handler that asks Input sees the new list.
  if (!events.empty()) Input::SetJoystickNames(Names());
  for (const GamepadEvent& e : events) h.hotPlug.Invoke(e);
  if (h.pads.empty() && !h.published) return;
  std::array<bool, Input::kJoystickButtons> buttons{};
  std::array<float, Input::kJoystickAxes> axes{};
  auto axis = [&](int a, float v) {
    // The value furthest from zero wins: -0.8 on one pad beats 0.5 on another, and a tie keeps the
    // earlier pad.
    if (std::fabs(v) > std::fabs(axes[static_cast<size_t>(a)])) axes[static_cast<size_t>(a)] = v;
  };
  for (const Pad& p : h.pads) {
    for (int b = 0; b < Input::kJoystickButtons; ++b) buttons[static_cast<size_t>(b)] |= p.buttons[static_cast<size_t>(b)];
    for (int a = 1; a < Input::kJoystickAxes; ++a) axis(a, p.axes[static_cast<size_t>(a)]);
    if (p.mapped) {
      auto down = [&](PadButton b) { return p.buttons[static_cast<size_t>(b)] ? 1.f : 0.f; };
      // The d-pad also drives axes 7 and 8: left alone gives -1, left and right together give 0.
      axis(7, down(PadButton::DpadRight) - down(PadButton::DpadLeft));
      axis(8, down(PadButton::DpadUp) - down(PadButton::DpadDown));
    }
  }
  for (int b = 0; b < Input::kJoystickButtons; ++b) Input::SetJoystickButton(b, buttons[static_cast<size_t>(b)]);
  for (int a = 1; a < Input::kJoystickAxes; ++a) Input::SetJoystickAxis(a, axes[static_cast<size_t>(a)]);
  // One more publish after the last pad leaves writes the released state.
  h.published = !h.pads.empty();
}

std::vector<std::string> Gamepads::Names() {
  std::vector<std::string> out;
  for (const Pad& p : hub().pads) out.push_back(p.name);
  return out;
}

Event<const GamepadEvent&>& Gamepads::hotPlug() { return hub().hotPlug; }

// nextId is kept, so ids from before the reset stay invalid. With published false, an empty hub
// writes nothing to Input.
void Gamepads::Reset() {
  Hub& h = hub();
  h.pads.clear();
  h.queued.clear();
  h.published = false;
  h.hotPlug.Clear();
}

bool HubVirtualPad::connect(const std::string& name, std::string& error) {
  // connected() asks the hub too, so a pad dropped there by Reset can be connected again despite
  // its old id_.
  if (connected()) {
    error = "a virtual pad is already connected";
    return false;
  }
  id_ = Gamepads::Connect(name);
  return true;
}

bool HubVirtualPad::disconnect(std::string& error) {
  if (!connected()) {
    error = "no virtual pad is connected";
    return false;
  }
  Gamepads::Disconnect(id_);
  id_ = 0;
  return true;
}

}  // namespace engine
