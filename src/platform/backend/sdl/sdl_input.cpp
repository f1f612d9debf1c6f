/*
 * Turns SDL keys, controllers, joysticks and touches into the engine's own input state. Device
 * events open or close entries in a table keyed by SDL's instance id; publish then polls the open
 * devices and hands their state to the Gamepads hub. The virtual pad attaches a device to SDL
 * itself, so its state comes back through that same table. Touches keep their own list, which
 * needs beginFrame before the frame's finger events and publish after them, because phases and
 * deltas describe one frame.
 */
#include "platform/backend/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/core/log.h"

namespace engine {

// Letters, digits and function keys are mapped by their distance from the first of the run, so
// KeyCode must keep each of these runs contiguous and in order: SDLK_c is two past SDLK_a and
// becomes A + 2. A key with no entry becomes None.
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

std::string SdlPads::MappingFilePath() {
  // An unset or empty XDG_CONFIG_HOME falls back to .config under HOME. With neither, the path is
  // empty, which init takes as no file.
  std::string base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.config";
  else
    return {};
  return base + "/countersteer/gamecontrollerdb.txt";
}

void SdlPads::init() {
  std::string path = MappingFilePath();
  std::error_code ec;
  // The error_code overload reports a failed lookup as false instead of throwing, so an unreadable
  // folder only means no extra mappings.
  if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
    int n = SDL_GameControllerAddMappingsFromFile(path.c_str());
    if (n < 0)
      Log::Warning("Gamepad mappings {0}: {1}", path, SDL_GetError());
    else
      Log::Info("Gamepad mappings: {0} from {1}", n, path);
  }
  // Devices present at start arrive as device-added events too.
}

void SdlPads::shutdown() {
  // A controller owns the joystick handle read from it, so only the pad is closed when there is
  // one; joy is closed by itself only for plain joysticks.
  for (Device& d : devices_) {
    Gamepads::Disconnect(d.hubId);
    if (d.pad) SDL_GameControllerClose(d.pad);
    else if (d.joy) SDL_JoystickClose(d.joy);
  }
  devices_.clear();
  // Publishing once more passes the disconnections on, since no device is left to poll.
  Gamepads::Publish();
}

// The index is only a position in SDL's current device list and can shift as devices come and go.
// The instance id stays with the device while it is attached, so it is what identifies an entry
// and stops the second arrival event from opening it again.
void SdlPads::open(int index) {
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
  // This also catches a controller that SDL recognised but could not open; it is then tried as a
  // plain joystick, and dropped if that fails too.
  if (!d.pad) {
    d.joy = SDL_JoystickOpen(index);
    if (!d.joy) return;
    const char* n = SDL_JoystickName(d.joy);
    d.name = n ? n : "Joystick";
  }
  d.hubId = Gamepads::Connect(d.name, d.pad != nullptr);
  devices_.push_back(d);
}

// Removal can be announced twice, once as a controller and once as a joystick. The second call
// finds no entry and does nothing.
void SdlPads::close(SDL_JoystickID id) {
  for (size_t i = 0; i < devices_.size(); ++i)
    if (devices_[i].id == id) {
      Gamepads::Disconnect(devices_[i].hubId);
      if (devices_[i].pad) SDL_GameControllerClose(devices_[i].pad);
      else SDL_JoystickClose(devices_[i].joy);
      devices_.erase(devices_.begin() + static_cast<long>(i));
      return;
    }
}

bool SdlPads::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // In arrival events, which is a device index; in the removal events below it is an instance
      // id. That is why open and close take different arguments.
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

namespace {
// The hub's layout in SDL's terms.
const SDL_GameControllerButton kSdlButton[] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// Position in the table is the hub's axis number, so the order must follow PadAxis. The asserts
// below compare only the sizes and would not notice two swapped entries.
const SDL_GameControllerAxis kSdlAxis[] = {SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
                                           SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_RIGHTX,
                                           SDL_CONTROLLER_AXIS_RIGHTY,      SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
static_assert(std::size(kSdlButton) == static_cast<size_t>(PadButton::Count));
static_assert(std::size(kSdlAxis) == static_cast<size_t>(PadAxis::Count));
}  // namespace

// A mapped controller is written in the hub's named layout, a plain joystick by raw number. Axis
// values are divided by 32767, so full positive deflection reads as exactly 1.
void SdlPads::publish() {
  for (const Device& d : devices_) {
    if (d.pad) {
      for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        Gamepads::SetButton(d.hubId, static_cast<PadButton>(b),
                            SDL_GameControllerGetButton(d.pad, kSdlButton[b]) != 0);
      for (int a = 0; a < static_cast<int>(PadAxis::Count); ++a)
        Gamepads::SetAxis(d.hubId, static_cast<PadAxis>(a), SDL_GameControllerGetAxis(d.pad, kSdlAxis[a]) / 32767.f);
    } else if (d.joy) {
      int nb = std::min(SDL_JoystickNumButtons(d.joy), Input::kJoystickButtons);
      for (int b = 0; b < nb; ++b) Gamepads::SetRawButton(d.hubId, b, SDL_JoystickGetButton(d.joy, b) != 0);
      // Raw axes are stored one place up, SDL's axis 0 as 1, so the limit is one less than the
      // slot count to keep a + 1 inside it.
      int na = std::min(SDL_JoystickNumAxes(d.joy), Input::kJoystickAxes - 1);
      for (int a = 0; a < na; ++a) Gamepads::SetRawAxis(d.hubId, a + 1, SDL_JoystickGetAxis(d.joy, a) / 32767.f);
    }
  }
  Gamepads::Publish();
}

// --- the virtual pad -------------------------------------------------------------------

SdlVirtualPad::~SdlVirtualPad() {
  // The destructor has nobody to report to, so the message is discarded.
  std::string ignored;
  if (joy_) disconnect(ignored);
}

bool SdlVirtualPad::connect(const std::string& name, std::string& error) {
  if (joy_) {
    error = "a virtual pad is already connected";
    return false;
  }
  name_ = name;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // Sized for SDL's own axis numbering, because setAxis writes through kSdlAxis, which holds SDL's
  // numbers.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = static_cast<Uint16>(PadButton::Count);
  desc.name = name_.c_str();
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    error = std::string("SDL could not add a virtual controller: ") + SDL_GetError();
    return false;
  }
  // Our own handle writes its state; the device-added event opens it for reading like any other.
  joy_ = SDL_JoystickOpen(index);
  if (!joy_) {
    error = std::string("SDL could not open the virtual controller: ") + SDL_GetError();
    // Without the detach, a device nobody holds a handle to would stay in SDL's list.
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  // SDL reads a virtual trigger across the whole raw range; its raw 0 would be half pressed.
  setAxis(PadAxis::LeftTrigger, 0);
  setAxis(PadAxis::RightTrigger, 0);
  return true;
}

bool SdlVirtualPad::disconnect(std::string& error) {
  if (!joy_) {
    error = "no virtual pad is connected";
    return false;
  }
  // The id has to be read before the handle is closed. Detaching needs a device index, which may
  // have shifted since connect, so the list is searched for the id afterwards.
  SDL_JoystickID id = SDL_JoystickInstanceID(joy_);
  SDL_JoystickClose(joy_);
  joy_ = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      return true;
    }
  error = "SDL no longer lists the virtual controller";
  return false;
}

void SdlVirtualPad::setButton(PadButton b, bool down) {
  if (joy_ && b < PadButton::Count)
    SDL_JoystickSetVirtualButton(joy_, kSdlButton[static_cast<int>(b)], down ? SDL_PRESSED : SDL_RELEASED);
}

void SdlVirtualPad::setAxis(PadAxis a, float value) {
  if (!joy_ || a >= PadAxis::Count) return;
  // Triggers are limited to 0..1 and sticks to -1..1. A trigger at 0 is then sent as -32767, at
  // 0.5 as 0 and at 1 as 32767.
  float v = std::clamp(value, IsTrigger(a) ? 0.f : -1.f, 1.f);
  if (IsTrigger(a)) v = v * 2 - 1;  // raw -32767..32767 reads as 0..1
  SDL_JoystickSetVirtualAxis(joy_, kSdlAxis[static_cast<int>(a)], static_cast<Sint16>(std::lround(v * 32767)));
}

// --- touches ---------------------------------------------------------------------------

void Touches::beginFrame() {
  // Finished touches are removed a frame late, so the publish in between still reports their last
  // phase.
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
    // A repeated down event for a finger already listed changes nothing.
    if (!slot) {
      // Finger ids are the lowest free number, as touch code expects.
      int id = 0;
      // Each number is tested against the whole list, and the count stops at the first free one:
      // with 0 and 2 taken, the new touch gets 1.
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
    // Several motions can arrive in one frame; adding the steps makes the delta cover the whole
    // frame's movement.
    slot->touch.deltaPosition += p - slot->touch.position;
    slot->touch.position = p;
    // A touch that began this frame keeps that phase even if it moves, so its start is not lost.
    if (slot->touch.phase != TouchPhase::Began) slot->touch.phase = TouchPhase::Moved;
  } else if (f.type == SDL_FINGERUP) {
    slot->touch.deltaPosition += p - slot->touch.position;
    slot->touch.position = p;
    slot->touch.phase = TouchPhase::Ended;
  }
  (void)nextId_;
}

void Touches::publish() {
  // A copy is handed over because list_ must carry the touches into the next frame.
  std::vector<Touch> out;
  out.reserve(list_.size());
  for (const Slot& s : list_) out.push_back(s.touch);
  Input::SetTouches(std::move(out));
}

}  // namespace engine
