#include "platform/backend/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"

namespace engine {

KeyCode MapKey(SDL_Keycode k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_RETURN: return KeyCode::Return;
    case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_BACKQUOTE: return KeyCode::BackQuote;
    case SDLK_MINUS: return KeyCode::Minus;
    case SDLK_EQUALS: return KeyCode::Equals;
    case SDLK_COMMA: return KeyCode::Comma;
    case SDLK_PERIOD: return KeyCode::Period;
    case SDLK_SLASH: return KeyCode::Slash;
    default: return KeyCode::None;
  }
}

// --- gamepads ------------------------------------------------------------------------

std::string Gamepads::MappingFilePath() {
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    return {};
  return base + "/countersteer/gamecontrollerdb.txt";
}

void Gamepads::init() {
  std::string path = MappingFilePath();
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
    int n = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (n < 0)
      Log::Warning("Gamepad mappings {0}: {1}", path, SDL_GetError());
    else
      Log::Info("Gamepad mappings: {0} from {1}", n, path);
  }
  // Devices present at start arrive as device-added events too.
}

void Gamepads::shutdown() {
  for (Device& d : devices_) {
    if (d.pad) SDL_GameControllerClose(d.pad);
    else if (d.joy) SDL_JoystickClose(d.joy);
  }
  devices_.clear();
  Input::SetJoystickNames({});
}

void Gamepads::open(int index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  for (Device& d : devices_)
    if (d.id == id) return;
  Device d;
  d.id = id;
  if (SDL_IsGameController(index)) {
    d.pad = SDL_GameControllerOpen(index);
    if (d.pad) {
      d.joy = SDL_GameControllerGetJoystick(d.pad);
      const char* n = SDL_GameControllerName(d.pad);
      d.name = n ? n : "Controller";
    }
  }
  if (!d.pad) {
    d.joy = SDL_JoystickOpen(index);
    if (!d.joy) return;
    const char* n = SDL_JoystickName(d.joy);
    d.name = n ? n : "Joystick";
  }
  Log::Info("Gamepad connected: {0}", d.name);
  devices_.push_back(d);
  Input::SetJoystickNames(names());
}

void Gamepads::close(SDL_JoystickID id) {
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].id == id) {
      Log::Info("Gamepad disconnected: {0}", devices_[i].name);
      if (devices_[i].pad) SDL_GameControllerClose(devices_[i].pad);
      else SDL_JoystickClose(devices_[i].joy);
      devices_.erase(devices_.begin() + static_cast<long>(i));
      Input::SetJoystickNames(names());
      return;
    }
}

bool Gamepads::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(e.cdevice.which);
      return true;
    case SDL_JOYDEVICEADDED:
      // Controllers also announce themselves as joysticks; open() keeps one entry per device.
      open(e.jdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(e.cdevice.which);
      return true;
    case SDL_JOYDEVICEREMOVED:
      close(e.jdevice.which);
      return true;
    default:
      return false;
  }
}

std::vector<std::string> Gamepads::names() const {
  std::vector<std::string> out;
  for (const Device& d : devices_) out.push_back(d.name);
  return out;
}

void Gamepads::publish() {
  bool buttons[Input::kJoystickButtons] = {};
  float axes[Input::kJoystickAxes] = {};
  auto axis = [&](int a, float v) {
    if (a >= 1 && a < Input::kJoystickAxes && std::fabs(v) > std::fabs(axes[a])) axes[a] = v;
  };
  for (const Device& d : devices_) {
    if (d.pad) {
      static const SDL_GameControllerButton order[] = {
          SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
          SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSTICK,
          SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
          SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
      for (int b = 0; b < 15; ++b) buttons[b] |= SDL_GameControllerGetButton(d.pad, order[b]) != 0;
      auto ax = [&](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(d.pad, a) / 32767.f; };
      axis(1, ax(SDL_CONTROLLER_AXIS_LEFTX));
      axis(2, ax(SDL_CONTROLLER_AXIS_LEFTY));
      axis(3, ax(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
      axis(4, ax(SDL_CONTROLLER_AXIS_RIGHTX));
      axis(5, ax(SDL_CONTROLLER_AXIS_RIGHTY));
      axis(6, ax(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
      axis(7, static_cast<float>(buttons[14]) - static_cast<float>(buttons[13]));
      axis(8, static_cast<float>(buttons[11]) - static_cast<float>(buttons[12]));
    } else if (d.joy) {
      int nb = std::min(SDL_JoystickNumButtons(d.joy), Input::kJoystickButtons);
      for (int b = 0; b < nb; ++b) buttons[b] |= SDL_JoystickGetButton(d.joy, b) != 0;
      int na = std::min(SDL_JoystickNumAxes(d.joy), Input::kJoystickAxes - 1);
      for (int a = 0; a < na; ++a) axis(a + 1, SDL_JoystickGetAxis(d.joy, a) / 32767.f);
    }
  }
  for (int b = 0; b < Input::kJoystickButtons; ++b) Input::SetJoystickButton(b, buttons[b]);
  for (int a = 1; a < Input::kJoystickAxes; ++a) Input::SetJoystickAxis(a, std::clamp(axes[a], -1.f, 1.f));
}

// --- touches ---------------------------------------------------------------------------

void Touches::beginFrame() {
  list_.erase(std::remove_if(list_.begin(), list_.end(),
                             [](const Slot& s) {
                               return s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Canceled;
                             }),
              list_.end());
  for (Slot& s : list_) {
    s.touch.phase = TouchPhase::Stationary;
    s.touch.deltaPosition = {};
  }
}

void Touches::handle(const SDL_TouchFingerEvent& f, int w, int h) {
  // SDL gives 0..1 from the top-left; Input wants pixels from the lower-left.
  Vec2 p{f.x * w, (1.f - f.y) * h};
  Slot* slot = nullptr;
  for (Slot& s : list_)
    if (s.finger == f.fingerId) slot = &s;
  if (f.type == SDL_FINGERDOWN) {
    if (!slot) {
      // Finger ids are the lowest free number, as touch code expects.
      int id = 0;
      for (bool used = true; used; ++id) {
        used = false;
        for (const Slot& s : list_) used |= s.touch.fingerId == id;
        if (!used) break;
      }
      list_.push_back({f.fingerId, Touch{id, p, {}, TouchPhase::Began}});
    }
    return;
  }
  if (!slot) return;
  if (f.type == SDL_FINGERMOTION) {
    slot->touch.deltaPosition += p - slot->touch.position;
    slot->touch.position = p;
    if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
  } else if (f.type == SDL_FINGERUP) {
    slot->touch.deltaPosition += p - slot->touch.position;
    slot->touch.position = p;
    slot->touch.phase = TouchPhase::Ended;
  }
  (void)nextId_;
}

void Touches::publish() {
  std::vector<Touch> out;
  out.reserve(list_.size());
  for (const Slot& s : list_) out.push_back(s.touch);
  Input::SetTouches(std::move(out));
}

}  // namespace engine
