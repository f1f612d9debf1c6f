/*
 * Keeps the raw input of each action as a string and converts the whole mapping to and from one
 * saved line. GetGamePad builds it in two layers: PlatformDefault fills the fields from a
 * resource, then Load replaces them all if the saved line parses. SetAxis changes one action and
 * saves at once. Loops reach the fields through field() with an index, so the enum, the name table
 * and the source list in PlatformDefault must keep the same order.
 */
#include "input/game_pad.h"

#include <cctype>
#include <set>

#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/system/platform_info.h"

using engine::Log;

namespace {

bool Number(std::string_view digits, int lo, int hi) {
  // One or two digits with no leading zero, so a number has a single spelling: "7" passes and "07"
  // fails. "12" builds up as 1, then 1 * 10 + 2 = 12, before the inclusive range check.
  if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0')) return false;
  int v = 0;
  for (char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  return v >= lo && v <= hi;
}
}  // namespace

std::string GamePad::DeviceKey(const std::string& name) {
  std::string s = name;
  // The cast matters for names with non-ASCII bytes: toupper is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string& GamePad::field(Axes a) {
  switch (a) {
    case Axes::Submit: return Submit;
    case Axes::Cancel: return Cancel;
    case Axes::Accel: return Accel;
    case Axes::Brake: return Brake;
    case Axes::HandBrake: return HandBrake;
    case Axes::Nitro: return Nitro;
    case Axes::Pause: return Pause;
    case Axes::Photo: return Photo;
    case Axes::ChangeView: return ChangeView;
    case Axes::Vertical: return Vertical;
    // Horizontal also answers for values outside the list, Count included, so a reference can be
    // returned in every case.
    default: return Horizontal;
  }
}
const std::string& GamePad::field(Axes a) const { return const_cast<GamePad*>(this)->field(a); }

const char* GamePad::AxesName(Axes a) {
  static const char* names[] = {"Submit", "Cancel", "Accel", "Brake", "HandBrake", "Nitro",
                                "Pause", "Photo", "ChangeView", "Vertical", "Horizontal"};
  // A negative value turns into a huge size_t, so the one comparison below covers both ends of the
  // range.
  auto i = static_cast<size_t>(a);
  return i < std::size(names) ? names[i] : "";
}

bool GamePad::IsInputName(std::string_view name) {
  // Empty is valid and means that the action is unassigned.
  if (name.empty()) return true;
  if (name.substr(0, 3) == "Key") return Number(name.substr(3), 0, engine::Input::kJoystickButtons - 1);
  // The sign is removed after the "Key" test, so "-Axis2" passes while "-Key3" becomes "Key3" and
  // fails the "Axis" test.
  if (name[0] == '-') name.remove_prefix(1);
  return name.substr(0, 4) == "Axis" && Number(name.substr(4), 1, engine::Input::kJoystickAxes - 1);
}

// Fields are written as they are read, so after a false result `out` may be partly filled and must
// not be used.
bool GamePad::ParseStored(std::string_view s, std::array<std::string, kFields>& out) {
  size_t start = 0;
  for (int i = 0; i < kFields; ++i) {
    size_t bar = s.find('|', start);
    const bool last = i == kFields - 1;
    // Fields 0 to 9 must be followed by a bar and field 10 must not, so a valid string holds
    // exactly ten bars.
    if (last != (bar == std::string_view::npos)) return false;  // too few or too many fields
    std::string_view part = s.substr(start, last ? std::string_view::npos : bar - start);
    if (!IsInputName(part)) return false;
    out[static_cast<size_t>(i)] = std::string(part);
    // In the last round bar is npos and this wraps to 0, but the loop ends before start is read
    // again.
    start = bar + 1;
  }
  return true;
}

std::string GamePad::ToStoredString() const {
  std::string s;
  // Empty fields keep their bars, so ParseStored reads the string back field for field.
  for (int i = 0; i < kFields; ++i) s += (i ? "|" : "") + field(static_cast<Axes>(i));
  return s;
}

void GamePad::Load(const std::string& nm) {
  DeviceName = nm;
  // Set before the early returns below, which leave the default mapping in place and the pad
  // marked as not remapped.
  NeedRemap = true;
  const std::string key = PrefKeys::GamePad(nm);
  const std::string stored = MyPlayerPrefs::GetString(key, "");
  if (stored.empty()) return;
  std::array<std::string, kFields> parts;
  if (!ParseStored(stored, parts)) {
    // Someone else's value or a damaged save: keep it for them, drive with the default.
    static std::set<std::string> warned;
    // Keyed by name and value, so a bad value is reported once per run and a different bad value
    // is reported again.
    if (warned.insert(key + "=" + stored).second)
      Log::Warning("Gamepad mapping \"{0}\" = \"{1}\" is not eleven input names; the default is used", key, stored);
    return;
  }
  // Copied after the whole string has parsed, so a saved mapping is never mixed with the default.
  for (int i = 0; i < kFields; ++i) field(static_cast<Axes>(i)) = parts[static_cast<size_t>(i)];
  NeedRemap = false;
}

void GamePad::Save() const { MyPlayerPrefs::SetString(PrefKeys::GamePad(DeviceName), ToStoredString()); }

void GamePad::SetAxis(Axes key, const std::string& k) {
  // Without a confirm and a back input the pad could not leave the menus.
  if (k.empty() && (key == Axes::Submit || key == Axes::Cancel)) return;
  // Submit and Cancel keep their input, so a menu button may share it with a driving action.
  for (Axes a : {Axes::Horizontal, Axes::Vertical, Axes::Accel, Axes::Brake, Axes::HandBrake, Axes::Nitro,
                 Axes::Pause, Axes::Photo, Axes::ChangeView})
    if (field(a) == k) field(a).clear();
  // Must follow the loop, which clears this same action if it already held k. Example: with Nitro
  // on "Key3", giving "Key3" to Brake empties Nitro and then sets Brake.
  field(key) = k;
  Save();
}

std::string GamePad::DefaultPath() {
  using engine::RuntimePlatform;
  switch (engine::GetRuntimePlatform()) {
    case RuntimePlatform::WindowsEditor: return "GamePads/EDITOR";
    case RuntimePlatform::IPhonePlayer: return "GamePads/IPhone/CUSTOM";
    case RuntimePlatform::Android: return "GamePads/Android/CUSTOM";
    // Every other build reads pads through SDL's standard controller layout.
    default: return "GamePads/Linux/CUSTOM";
  }
}

GamePad GamePad::PlatformDefault() {
  GamePad gp;
  const std::string path = DefaultPath();
  engine::GameObject* t = engine::Resources::Exists(path) ? engine::Resources::LoadTemplate(path) : nullptr;
  const GamePadMapping* m = t ? t->GetComponent<GamePadMapping>() : nullptr;
  if (!m) {
    Log::ErrorOnce("gamepad-default-" + path, engine::Format("No default gamepad mapping at \"{0}\"", path));
    // The fields are still empty here, so the pad has no assigned actions unless a saved mapping
    // is loaded over them.
    return gp;
  }
  const std::string* src[] = {&m->Submit, &m->Cancel, &m->Accel, &m->Brake, &m->HandBrake, &m->Nitro,
                              &m->Pause, &m->Photo, &m->ChangeView, &m->Vertical, &m->Horizontal};
  // Checked name by name: a malformed one leaves just its own action unassigned, whereas Load
  // refuses the whole string.
  for (int i = 0; i < kFields; ++i)
    if (IsInputName(*src[i])) gp.field(static_cast<Axes>(i)) = *src[i];
  return gp;
}

GamePad GamePad::GetGamePad(const std::string& GPname) {
  // Upper-cased before Load, so DeviceName can be compared directly with DeviceKey() of a newly
  // polled name.
  const std::string name = DeviceKey(GPname);
  Log::Info("GamePad = {0}", name);
  GamePad gp = PlatformDefault();
  gp.Load(name);
  return gp;
}

void GamePadMapping::describe(engine::Describer<GamePadMapping>& d) {
  d.field("Submit", &GamePadMapping::Submit, "menu confirm (\"Key0\")");
  d.field("Cancel", &GamePadMapping::Cancel, "menu back");
  d.field("Accel", &GamePadMapping::Accel, "throttle (an axis reads 0..1)");
  d.field("Brake", &GamePadMapping::Brake, "brake");
  d.field("HandBrake", &GamePadMapping::HandBrake, "handbrake");
  d.field("Nitro", &GamePadMapping::Nitro, "nitro");
  d.field("Pause", &GamePadMapping::Pause, "pause");
  d.field("Photo", &GamePadMapping::Photo, "photo");
  d.field("ChangeView", &GamePadMapping::ChangeView, "camera view");
  d.field("Vertical", &GamePadMapping::Vertical, "menu up and down (up positive)");
  d.field("Horizontal", &GamePadMapping::Horizontal, "steering and menu left and right");
}
