/*
 * Holds the current keyboard, mouse, touch and joystick state and answers queries about it by key
 * code, button index or name. Setters write into one shared State, and the Down and Up queries
 * compare it with the copy taken by BeginFrame. BeginFrame must therefore run before a frame's new
 * writes, including those replayed by ApplyQueued, or their edges are lost. Named queries go
 * through ButtonNow and AxisNow, which resolve built-in names, raw joystick names, overrides and
 * "a|b" alternatives.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

namespace engine {

namespace {
// Sizes the key arrays, which are indexed directly by KeyCode.
constexpr int kKeys = static_cast<int>(KeyCode::Count);

// The Prev members hold the state as it was at the last BeginFrame. Transparent comparison
// (std::less<>) lets the maps be searched with a string_view without building a string.
struct State {
  std::array<bool, kKeys> key{}, keyPrev{};
  std::array<bool, 3> mouse{}, mousePrev{};
  std::array<bool, Input::kJoystickButtons> joy{}, joyPrev{};
  std::array<float, Input::kJoystickAxes> axis{};
  std::map<std::string, float, std::less<>> overrides;
  // Only names once asked for through GetButtonDown or GetButtonUp have entries here.
  std::map<std::string, bool, std::less<>> buttonPrev, buttonNow;
  Vec2 mousePos, scroll, mousePrevPos;
  bool mousePresent = false;  // see Input::mousePresent
  std::vector<Touch> touches;
  Vec3 accel{0, 0, -1};
  std::vector<std::string> joysticks;
  std::string text;
  // Key and mouse writes from automation, applied at the next input sampling like a real
  // keyboard's and mouse's.
  struct Queued {
    // Selects which of the fields below are meaningful; the others keep fillers.
    enum Kind { Key, Button, Position } kind;
    KeyCode key = KeyCode::None;
    int button = 0;
    bool down = false;
    Vec2 position;
  };
  std::vector<Queued> queued;
};
State& st() {
  static State s;
  return s;
}

struct NameEntry {
  const char* name;
  KeyCode code;
};
// KeyFromName lowercases its input before searching this table, so an entry with a capital letter
// would never match.
const NameEntry kNames[] = {
    {"space", KeyCode::Space},          {"return", KeyCode::Return},       {"enter", KeyCode::KeypadEnter},
    {"escape", KeyCode::Escape},        {"backspace", KeyCode::Backspace}, {"tab", KeyCode::Tab},
    {"delete", KeyCode::Delete},        {"left shift", KeyCode::LeftShift}, {"right shift", KeyCode::RightShift},
    {"left ctrl", KeyCode::LeftControl}, {"right ctrl", KeyCode::RightControl}, {"left alt", KeyCode::LeftAlt},
    {"right alt", KeyCode::RightAlt},   {"up", KeyCode::UpArrow},          {"down", KeyCode::DownArrow},
    {"left", KeyCode::LeftArrow},       {"right", KeyCode::RightArrow},    {"`", KeyCode::BackQuote},
    {"-", KeyCode::Minus},              {"=", KeyCode::Equals},            {",", KeyCode::Comma},
    {".", KeyCode::Period},             {"/", KeyCode::Slash},             {"mouse 0", KeyCode::Mouse0},
    {"mouse 1", KeyCode::Mouse1},       {"mouse 2", KeyCode::Mouse2},
};

std::string Lower(std::string_view s) {
  std::string o(s);
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

float Key(KeyCode k) { return st().key[static_cast<size_t>(k)] ? 1.f : 0.f; }

// Raw joystick names: "Key3" (button), "Axis2" or "-Axis2".
bool ParseRaw(std::string_view name, bool& isAxis, int& index, bool& negated) {
  // The sign is taken off first so that both prefixes are matched on the bare name. Only axes
  // accept it: "-Key3" fails.
  negated = !name.empty() && name[0] == '-';
  if (negated) name.remove_prefix(1);
  // Gives the number after the prefix, or -1 if the prefix is missing, nothing follows it, a
  // non-digit appears or the number exceeds max. "Axis12" builds 1, then 1 * 10 + 2 = 12.
  auto num = [&](std::string_view prefix, int max) {
    if (name.substr(0, prefix.size()) != prefix || name.size() == prefix.size()) return -1;
    int v = 0;
    for (char c : name.substr(prefix.size())) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
      v = v * 10 + (c - '0');
    }
    return v <= max ? v : -1;
  };
  if (int b = num("Key", Input::kJoystickButtons - 1); b >= 0 && !negated) {
    isAxis = false;
    index = b;
    return true;
  }
  // Axis numbers start at 1, so "Axis0" is refused along with the -1 failures.
  if (int a = num("Axis", Input::kJoystickAxes - 1); a >= 1) {
    isAxis = true;
    index = a;
    return true;
  }
  return false;
}

// Declared early because Input::GetAxis calls it before the body, which sits in a later block of
// this same unnamed namespace.
float AxisNow(std::string_view name);

// Tries alternatives, built-in names, raw joystick names, overrides and finally key names; the
// first kind that matches decides. An unknown name reads as not pressed.
bool ButtonNow(std::string_view name) {
  State& s = st();
  // Splits at the first bar and recurses on the rest, so "a|b|c" is a, or else "b|c".
  if (size_t bar = name.find('|'); bar != std::string_view::npos)
    return ButtonNow(name.substr(0, bar)) || ButtonNow(name.substr(bar + 1));
  if (name == "KeyboardSubmit")
    return s.key[static_cast<size_t>(KeyCode::Return)] || s.key[static_cast<size_t>(KeyCode::KeypadEnter)];
  if (name == "KeyboardCancel") return s.key[static_cast<size_t>(KeyCode::Escape)];
  if (name == "Submit")
    return s.key[static_cast<size_t>(KeyCode::Return)] || s.key[static_cast<size_t>(KeyCode::KeypadEnter)] || s.joy[0];
  if (name == "Cancel") return s.key[static_cast<size_t>(KeyCode::Escape)] || s.joy[1];
  if (name == "Fire1") return s.mouse[0] || s.key[static_cast<size_t>(KeyCode::LeftControl)];
  if (name == "Jump") return s.key[static_cast<size_t>(KeyCode::Space)];
  bool isAxis = false, neg = false;
  int idx = 0;
  if (ParseRaw(name, isAxis, idx, neg)) {
    if (!isAxis) return s.joy[static_cast<size_t>(idx)];
    // An axis acts as a button in one direction only: at -0.8, "-Axis2" gives 0.8 and is pressed,
    // while "Axis2" is not.
    float v = s.axis[static_cast<size_t>(idx)] * (neg ? -1.f : 1.f);
    return v > 0.5f;
  }
  // Either sign presses here, so an override of -0.8 counts as down.
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return std::fabs(it->second) > 0.5f;
  KeyCode k = KeyFromName(name);
  return k != KeyCode::None && s.key[static_cast<size_t>(k)];
}
}  // namespace

// Matching ignores case and accepts both the short spellings ("left shift") and those of KeyName
// ("LeftShift"). Returns KeyCode::None if nothing fits.
KeyCode KeyFromName(std::string_view name) {
  std::string l = Lower(name);
  // Relies on the letter codes being consecutive: "c" is A + 2. The digits below work the same
  // way.
  if (l.size() == 1 && l[0] >= 'a' && l[0] <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (l[0] - 'a'));
  if (l.size() == 1 && l[0] >= '0' && l[0] <= '9')
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (l[0] - '0'));
  // A lone "f" has already been taken as the letter. "f5" gives F1 + 5 - 1, and "f13" falls
  // through to the later lookups.
  if (l.size() >= 2 && l[0] == 'f' && std::isdigit(static_cast<unsigned char>(l[1]))) {
    int n = std::atoi(l.c_str() + 1);
    if (n >= 1 && n <= 12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + n - 1);
  }
  for (auto& e : kNames)
    if (l == e.name) return e.code;
  if (l.rfind("joystick button ", 0) == 0) {
    // 16 is the length of "joystick button ", so atoi starts at the number.
    int n = std::atoi(l.c_str() + 16);
    if (n >= 0 && n < 20) return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n);
  }
  // Slowest path, kept last: compares the name with KeyName of every code from 1 up.
  for (int i = 1; i < kKeys; ++i)
    if (Lower(KeyName(static_cast<KeyCode>(i))) == l) return static_cast<KeyCode>(i);
  return KeyCode::None;
}

// Returns static strings that the caller must not free. KeyFromName searches these names, so
// changing one also changes what it accepts.
const char* KeyName(KeyCode k) {
  static const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                  "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
  static const char* digits[] = {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4",
                                 "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9"};
  static const char* fkeys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
  static const char* joy[] = {"JoystickButton0",  "JoystickButton1",  "JoystickButton2",  "JoystickButton3",
                              "JoystickButton4",  "JoystickButton5",  "JoystickButton6",  "JoystickButton7",
                              "JoystickButton8",  "JoystickButton9",  "JoystickButton10", "JoystickButton11",
                              "JoystickButton12", "JoystickButton13", "JoystickButton14", "JoystickButton15",
                              "JoystickButton16", "JoystickButton17", "JoystickButton18", "JoystickButton19"};
  int i = static_cast<int>(k);
  // The range checks keep the table index in bounds; each table must list its names in enum order
  // without gaps.
  if (k >= KeyCode::A && k <= KeyCode::Z) return letters[i - static_cast<int>(KeyCode::A)];
  if (k >= KeyCode::Alpha0 && k <= KeyCode::Alpha9) return digits[i - static_cast<int>(KeyCode::Alpha0)];
  if (k >= KeyCode::F1 && k <= KeyCode::F12) return fkeys[i - static_cast<int>(KeyCode::F1)];
  if (k >= KeyCode::JoystickButton0 && k <= KeyCode::JoystickButton19)
    return joy[i - static_cast<int>(KeyCode::JoystickButton0)];
  switch (k) {
    case KeyCode::Space: return "Space";
    case KeyCode::Return: return "Return";
    case KeyCode::KeypadEnter: return "KeypadEnter";
    case KeyCode::Escape: return "Escape";
    case KeyCode::Backspace: return "Backspace";
    case KeyCode::Tab: return "Tab";
    case KeyCode::Delete: return "Delete";
    case KeyCode::LeftShift: return "LeftShift";
    case KeyCode::RightShift: return "RightShift";
    case KeyCode::LeftControl: return "LeftControl";
    case KeyCode::RightControl: return "RightControl";
    case KeyCode::LeftAlt: return "LeftAlt";
    case KeyCode::RightAlt: return "RightAlt";
    case KeyCode::UpArrow: return "UpArrow";
    case KeyCode::DownArrow: return "DownArrow";
    case KeyCode::LeftArrow: return "LeftArrow";
    case KeyCode::RightArrow: return "RightArrow";
    case KeyCode::BackQuote: return "BackQuote";
    case KeyCode::Minus: return "Minus";
    case KeyCode::Equals: return "Equals";
    case KeyCode::Comma: return "Comma";
    case KeyCode::Period: return "Period";
    case KeyCode::Slash: return "Slash";
    case KeyCode::Mouse0: return "Mouse0";
    case KeyCode::Mouse1: return "Mouse1";
    case KeyCode::Mouse2: return "Mouse2";
    // Covers KeyCode::None and every code without a name of its own.
    default: return "None";
  }
}

// The code indexes the array directly, so it must lie below KeyCode::Count.
bool Input::GetKey(KeyCode k) { return k != KeyCode::None && st().key[static_cast<size_t>(k)]; }
// True from the press until the next BeginFrame copies the held state into keyPrev.
bool Input::GetKeyDown(KeyCode k) {
  auto i = static_cast<size_t>(k);
  return k != KeyCode::None && st().key[i] && !st().keyPrev[i];
}
bool Input::GetKeyUp(KeyCode k) {
  auto i = static_cast<size_t>(k);
  return k != KeyCode::None && !st().key[i] && st().keyPrev[i];
}
// Joystick buttons count as well, since SetJoystickButton mirrors them into the key array.
bool Input::anyKey() {
  for (bool b : st().key) if (b) return true;
  for (bool b : st().mouse) if (b) return true;
  return false;
}
bool Input::anyKeyDown() {
  // Starts at 1 because GetKeyDown would reject None anyway.
  for (int i = 1; i < kKeys; ++i) if (GetKeyDown(static_cast<KeyCode>(i))) return true;
  for (int b = 0; b < 3; ++b) if (GetMouseButtonDown(b)) return true;
  return false;
}
// Refers to the shared text, which grows with AddText and is emptied by BeginFrame; copy it to
// keep it longer.
const std::string& Input::inputString() { return st().text; }

float Input::GetAxis(std::string_view name) { return AxisNow(name); }

namespace {
// Overrides come first, are returned unclamped and match the whole name, so one set for "a|b" wins
// before the name is split.
float AxisNow(std::string_view name) {
  State& s = st();
  if (auto it = s.overrides.find(name); it != s.overrides.end()) return it->second;
  auto clamp = [](float v) { return std::clamp(v, -1.f, 1.f); };
  if (size_t bar = name.find('|'); bar != std::string_view::npos) {
    // The stronger of two sources, so the keyboard and a pad's own input can share a menu.
    float a = AxisNow(name.substr(0, bar)), b = AxisNow(name.substr(bar + 1));
    // Strength ignores the sign: -0.8 beats 0.5 and keeps its sign. A tie goes to the left name.
    return std::fabs(a) >= std::fabs(b) ? a : b;
  }
  if (name == "KeyboardHorizontal")
    return Key(KeyCode::RightArrow) + Key(KeyCode::D) - Key(KeyCode::LeftArrow) - Key(KeyCode::A);
  if (name == "KeyboardVertical")
    return Key(KeyCode::UpArrow) + Key(KeyCode::W) - Key(KeyCode::DownArrow) - Key(KeyCode::S);
  if (name == "Horizontal") {
    // Opposite keys cancel. Right and D together give 2, which the clamp below brings back to 1.
    float k = Key(KeyCode::RightArrow) + Key(KeyCode::D) - Key(KeyCode::LeftArrow) - Key(KeyCode::A);
    // A stick at 0.15 reads 0, while 0.2 passes through unscaled.
    float j = std::fabs(s.axis[1]) > 0.19f ? s.axis[1] : 0.f;  // stick dead zone
    return clamp(std::fabs(k) > std::fabs(j) ? k : j);
  }
  if (name == "Vertical") {
    float k = Key(KeyCode::UpArrow) + Key(KeyCode::W) - Key(KeyCode::DownArrow) - Key(KeyCode::S);
    // Negated so that up is positive, as on the keyboard: a stick at -0.7 reads 0.7.
    float j = std::fabs(s.axis[2]) > 0.19f ? -s.axis[2] : 0.f;  // stick y grows downwards
    return clamp(std::fabs(k) > std::fabs(j) ? k : j);
  }
  // Movement since the last BeginFrame, scaled by 0.1: 30 pixels to the right read 3.
  if (name == "Mouse X") return (s.mousePos.x - s.mousePrevPos.x) * 0.1f;
  if (name == "Mouse Y") return (s.mousePos.y - s.mousePrevPos.y) * 0.1f;
  if (name == "Mouse ScrollWheel") return s.scroll.y * 0.1f;
  bool isAxis = false, neg = false;
  int idx = 0;
  if (ParseRaw(name, isAxis, idx, neg)) {
    if (!isAxis) return s.joy[static_cast<size_t>(idx)] ? 1.f : 0.f;
    // Raw axes skip the dead zone that "Horizontal" and "Vertical" apply.
    return s.axis[static_cast<size_t>(idx)] * (neg ? -1.f : 1.f);
  }
  if (name == "Submit" || name == "Cancel" || name == "KeyboardSubmit" || name == "KeyboardCancel")
    return ButtonNow(name) ? 1.f : 0.f;
  return 0.f;
}
}  // namespace

bool Input::GetButton(std::string_view name) { return ButtonNow(name); }
// Compares with the state BeginFrame stored for this name. On the first request nothing is stored
// yet, so a button already held counts as just pressed.
bool Input::GetButtonDown(std::string_view name) {
  State& s = st();
  auto it = s.buttonPrev.find(name);
  bool prev = it != s.buttonPrev.end() && it->second;
  // Registers the name; BeginFrame refreshes only registered names, so without this the next frame
  // would have no previous state to compare.
  s.buttonNow[std::string(name)] = ButtonNow(name);
  return ButtonNow(name) && !prev;
}
// Needs an earlier GetButtonDown or GetButtonUp on the same name before a frame change; otherwise
// there is no stored press and the release goes unreported.
bool Input::GetButtonUp(std::string_view name) {
  State& s = st();
  auto it = s.buttonPrev.find(name);
  bool prev = it != s.buttonPrev.end() && it->second;
  s.buttonNow[std::string(name)] = ButtonNow(name);
  return !ButtonNow(name) && prev;
}

Vec2 Input::mousePosition() { return st().mousePos; }
Vec2 Input::mouseScrollDelta() { return st().scroll; }
// Button numbers outside 0 to 2 read as not pressed, here and in the two edge queries.
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && st().mouse[static_cast<size_t>(b)]; }
bool Input::GetMouseButtonDown(int b) {
  return b >= 0 && b < 3 && st().mouse[static_cast<size_t>(b)] && !st().mousePrev[static_cast<size_t>(b)];
}
bool Input::GetMouseButtonUp(int b) {
  return b >= 0 && b < 3 && !st().mouse[static_cast<size_t>(b)] && st().mousePrev[static_cast<size_t>(b)];
}
bool Input::mousePresent() { return st().mousePresent; }

int Input::touchCount() { return static_cast<int>(st().touches.size()); }
// An index out of range yields a default Touch instead of failing.
Touch Input::GetTouch(int i) {
  auto& t = st().touches;
  return i >= 0 && i < static_cast<int>(t.size()) ? t[static_cast<size_t>(i)] : Touch{};
}
Vec3 Input::acceleration() { return st().accel; }

std::vector<std::string> Input::GetJoystickNames() { return st().joysticks; }
bool Input::GetJoystickButton(int b) { return b >= 0 && b < kJoystickButtons && st().joy[static_cast<size_t>(b)]; }
bool Input::GetJoystickButtonDown(int b) {
  return b >= 0 && b < kJoystickButtons && st().joy[static_cast<size_t>(b)] && !st().joyPrev[static_cast<size_t>(b)];
}
// Axis 0 is unused and reads 0, as does any number out of range.
float Input::GetJoystickAxis(int a) { return a >= 1 && a < kJoystickAxes ? st().axis[static_cast<size_t>(a)] : 0.f; }

void Input::BeginFrame() {
  State& s = st();
  // Copies the old state before new input arrives. Run after the frame's writes, these copies
  // would equal the current state and no edge would show.
  s.keyPrev = s.key;
  s.mousePrev = s.mouse;
  s.joyPrev = s.joy;
  s.mousePrevPos = s.mousePos;
  // Scroll and text add up within a frame, so they must start each one empty.
  s.scroll = {};
  s.text.clear();
  // Buttons polled last frame remember their state for the edges of this one.
  for (auto& [k, v] : s.buttonNow) v = ButtonNow(k);
  // The loop above has just re-read every registered name from last frame's state, so this copy is
  // right even for a button that changed after it was polled.
  s.buttonPrev = s.buttonNow;
  // Touches that ended are gone; the rest stand still until moved.
  auto& t = s.touches;
  t.erase(std::remove_if(t.begin(), t.end(),
                         [](const Touch& x) { return x.phase == TouchPhase::Ended || x.phase == TouchPhase::Canceled; }),
          t.end());
  // Without this, a touch that gets no update would keep reporting its last movement.
  for (auto& x : t) {
    x.phase = TouchPhase::Stationary;
    x.deltaPosition = {};
  }
}

void Input::SetKey(KeyCode k, bool down) {
  // Count is refused because it is one past the end of the array.
  if (k != KeyCode::None && k != KeyCode::Count) st().key[static_cast<size_t>(k)] = down;
  // Keeps the joystick array in step, so GetJoystickButton and raw "KeyN" names see the change
  // too.
  if (k >= KeyCode::JoystickButton0 && k <= KeyCode::JoystickButton19)
    st().joy[static_cast<size_t>(static_cast<int>(k) - static_cast<int>(KeyCode::JoystickButton0))] = down;
}
// Nothing changes for queries until ApplyQueued runs.
void Input::QueueKey(KeyCode k, bool down) { st().queued.push_back({State::Queued::Key, k, 0, down, {}}); }
void Input::QueueMouseButton(int b, bool down) {
  st().queued.push_back({State::Queued::Button, KeyCode::None, b, down, {}});
}
void Input::QueueMousePosition(Vec2 pixels) {
  st().queued.push_back({State::Queued::Position, KeyCode::None, 0, false, pixels});
}
void Input::ApplyQueued() {
  State& s = st();
  std::vector<State::Queued> q;
  // Empties the shared queue before replaying, so the same writes cannot be applied twice.
  q.swap(s.queued);
  // Writes are replayed in the order queued and the last one for a key wins. A press and release
  // in one batch leave the key up with no edge, so queue them for separate samplings.
  for (const State::Queued& w : q) {
    if (w.kind == State::Queued::Key) SetKey(w.key, w.down);
    else if (w.kind == State::Queued::Button) SetMouseButton(w.button, w.down);
    else SetMousePosition(w.position);
  }
}
bool Input::HasQueued() { return !st().queued.empty(); }
void Input::AddText(std::string_view utf8) { st().text += utf8; }
// NaN removes the override; 0 is a real value that holds the axis at rest.
void Input::SetAxisOverride(std::string_view name, float value) {
  if (std::isnan(value)) st().overrides.erase(std::string(name));
  else st().overrides[std::string(name)] = value;
}
void Input::ClearOverrides() { st().overrides.clear(); }
void Input::SetMousePosition(Vec2 p) { st().mousePos = p; }
void Input::SetMouseButton(int b, bool down) {
  if (b >= 0 && b < 3) {
    st().mouse[static_cast<size_t>(b)] = down;
    // Mirrors the button as a key code, which needs Mouse0 to Mouse2 to be consecutive.
    st().key[static_cast<size_t>(KeyCode::Mouse0) + static_cast<size_t>(b)] = down;
  }
}
// Adds up, so several wheel events in one frame all count.
void Input::AddScroll(Vec2 d) { st().scroll += d; }
void Input::SetMousePresent(bool p) { st().mousePresent = p; }
// Replaces the whole list; the caller supplies phases and deltas.
void Input::SetTouches(std::vector<Touch> t) { st().touches = std::move(t); }
void Input::SetAcceleration(Vec3 g) { st().accel = g; }
void Input::SetJoystickNames(std::vector<std::string> n) { st().joysticks = std::move(n); }
void Input::SetJoystickButton(int b, bool down) {
  if (b >= 0 && b < kJoystickButtons) {
    st().joy[static_cast<size_t>(b)] = down;
    // The counterpart of the mirroring in SetKey: both arrays must agree whichever setter is used.
    st().key[static_cast<size_t>(KeyCode::JoystickButton0) + static_cast<size_t>(b)] = down;
  }
}
// Stores the value without clamping and ignores axis 0.
void Input::SetJoystickAxis(int a, float v) {
  if (a >= 1 && a < kJoystickAxes) st().axis[static_cast<size_t>(a)] = v;
}
// Also drops overrides, queued writes and the previous-frame copies, so keys held at this point
// produce no release edge.
void Input::Reset() { st() = State{}; }

}  // namespace engine
