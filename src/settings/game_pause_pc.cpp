// The desktop pause menu (volumes, resolution, window mode, quality preset, camera effects), and
// the console's (quality preset). Desktop changes apply at once.
#include <algorithm>
#include <charconv>

#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/ui_refs.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/render/camera_effects.h"
#include "platform/system/screen.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "race/game_gui.h"
#include "settings/pause_menus.h"
#include "settings/quality.h"

using engine::Describer;
using engine::Ref;

namespace {

// Produces the same form that ParseSize reads back: 1920 and 1080 give "1920x1080". The text is
// also the key by which sizes are compared in the drop-down, so both functions must change
// together.
std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// "<width>x<height>" with two positive whole numbers.
bool ParseSize(const std::string& s, int& w, int& h) {
  // Splits at the first 'x'. In "1920x1080" it is at index 4, giving 1920 and 1080. In
  // "1920x1080x60" the second half is "1080x60", which is refused below.
  const size_t x = s.find('x');
  if (x == std::string::npos) return false;
  // from_chars skips no spaces and may stop early, so p == e demands that the whole half was a
  // number. An empty half, trailing text, an overflow, zero and negative values all fail.
  auto num = [](const char* b, const char* e, int& out) {
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && out > 0;
  };
  // The width may already be written when the height fails, so callers may use w and h just after
  // a true result.
  return num(s.data(), s.data() + x, w) && num(s.data() + x + 1, s.data() + s.size(), h);
}

void CursorOffInRace() {
  // Outside a race (the garage's settings) the pointer is still needed.
  if (GameGUI::Instance) GameEnvironment::OnCursorSwitch.Invoke(false);
}

}  // namespace

// --- GamePausePC -------------------------------------------------------------------------------

void GamePausePC::OnEnable() {
  GameEnvironment::OnCursorSwitch.Invoke(true);
  // The controls are filled without notification, so opening the menu does not count as the player
  // changing a setting.
  if (engine::Slider* s = Sound.get()) s->SetValueWithoutNotify(GameEnvironment::SoundVolume);
  if (engine::Slider* m = Music.get()) m->SetValueWithoutNotify(GameEnvironment::MusicVolume);
  FillResolutions();
  if (engine::Toggle* w = WinMode.get()) w->SetIsOnWithoutNotify(GameEnvironment::WinMode);
  // The preset's number doubles as the toggle's position: 0 Ultra, 1 Hi, 2 Medium, 3 Low.
  // PCQSettings has to keep that order.
  ShowPreset(static_cast<int>(GameEnvironment::PC_Setting), Ultra.get(), Hi.get(), Medium.get(), Low.get());
  // An effect never chosen reads as 0 and shows as off; just the value 1 means on.
  if (engine::Toggle* v = Vignette.get()) v->SetIsOnWithoutNotify(MyPlayerPrefs::GetInt(PrefKeys::Viginette_Effect, 0) == 1);
  if (engine::Toggle* m = MotionBlur.get())
    m->SetIsOnWithoutNotify(MyPlayerPrefs::GetInt(PrefKeys::MotionBlur_Effect, 0) == 1);
}

void GamePausePC::Start() {
  // Again now that the preset toggles have joined their group.
  ShowPreset(static_cast<int>(GameEnvironment::PC_Setting), Ultra.get(), Hi.get(), Medium.get(), Low.get());
  if (PauseFlow::IsOnlineRace()) Show(RestartButton, false);
}

void GamePausePC::FillResolutions() {
  engine::Dropdown* dd = Resolution.get();
  if (!dd) return;
  // The entry to select comes from the size the settings hold, not from what the screen reports.
  const std::string current = SizeText(GameEnvironment::PC_Resolution.width, GameEnvironment::PC_Resolution.height);
  dd->ClearOptions();
  // Stays -1 when the current size is not in the screen's list, and then the drop-down's value is
  // left alone.
  int selected = -1;
  for (const engine::Resolution& r : engine::GetScreen().resolutions()) {
    const std::string text = SizeText(r.width, r.height);
    // One entry per size: the refresh rates of a size are not the player's choice here.
    if (std::find(dd->options.begin(), dd->options.end(), text) == dd->options.end()) dd->AddOption(text);
    // The position is looked up in the options, not counted in the loop, since repeated sizes are
    // dropped. With 1920x1080 listed at two refresh rates and then 2560x1440, the latter is the
    // third resolution but option 1.
    if (text == current)
      selected = static_cast<int>(std::find(dd->options.begin(), dd->options.end(), text) - dd->options.begin());
  }
  if (selected >= 0) dd->SetValueWithoutNotify(selected);
  // The options were replaced and the value set silently, so the visible caption is refreshed by
  // hand.
  dd->RefreshShownValue();
  // The open list is as long as the sizes it offers, so nothing shows through below them.
  if (engine::RectTransform* list = dd->listTemplate.get())
    if (auto* item = list->gameObject()->GetComponentInChildren<engine::Toggle>(true))
      if (engine::RectTransform* r = item->gameObject()->rectTransform())
        list->sizeDelta.y = r->size().y * static_cast<float>(std::max<size_t>(1, dd->options.size()));
}

// ApplyPreset acts when toggle q is on and q differs from the current preset, so the report from a
// toggle being switched off, or a repeated choice, changes nothing.
void GamePausePC::SetQuality(int q) { ApplyPreset(q, Ultra.get(), Hi.get(), Medium.get(), Low.get()); }

void GamePausePC::SetWinMode() {
  // Without the toggle the stored mode stands, and the rest of the method brings the screen in
  // line with it.
  if (engine::Toggle* t = WinMode.get()) GameEnvironment::WinMode = t->isOn();
  engine::Screen& screen = engine::GetScreen();
  const bool full = !GameEnvironment::WinMode;
  // The screen is set again just when its mode really differs, which avoids a needless switch.
  if (full != screen.fullScreen()) {
    engine::Resolution r = GameEnvironment::PC_Resolution;
    // With no usable size in the settings, the screen's current resolution is kept for the new
    // mode.
    if (r.width <= 0 || r.height <= 0) r = screen.currentResolution();
    screen.SetResolution(r.width, r.height, full, r.refreshRate);
  }
  MyPlayerPrefs::SetInt(PrefKeys::PCWinMode, GameEnvironment::WinMode ? 1 : 0);
}

void GamePausePC::SetResolution() {
  engine::Dropdown* dd = Resolution.get();
  // The empty check must come before the clamp: with no options the upper bound would be -1, below
  // the lower bound 0, which std::clamp does not allow.
  if (!dd || dd->options.empty()) return;
  // An index past the list falls back to the last entry: value 5 with three options reads option
  // 2.
  const std::string caption = dd->options[static_cast<size_t>(std::clamp(dd->value(), 0, static_cast<int>(dd->options.size()) - 1))];
  int w = 0, h = 0;
  if (!ParseSize(caption, w, h)) {
    engine::Log::Warning("Resolution \"{0}\" is not <width>x<height>; nothing applied", caption);
    return;
  }
  // Stored before the comparison with the screen, so a later SetWinMode uses the chosen size even
  // when nothing is switched here. The refresh rate is left at 0.
  GameEnvironment::PC_Resolution = {w, h, 0};
  engine::Screen& screen = engine::GetScreen();
  const engine::Resolution current = screen.currentResolution();
  if (w == current.width && h == current.height) return;
  screen.SetResolution(w, h, !GameEnvironment::WinMode);
  MyPlayerPrefs::SetString(PrefKeys::PCResolution, caption);
}

// One method serves both sliders, told apart by the channel name. The match is exact, and an
// unknown name returns before anything is saved.
void GamePausePC::SetSoundVolume(std::string Type) {
  if (Type == "Sound") {
    if (engine::Slider* s = Sound.get()) GameEnvironment::SoundVolume = s->value();
  } else if (Type == "Music") {
    if (engine::Slider* m = Music.get()) GameEnvironment::SetMusicVolume(m->value());
  } else {
    engine::Log::Warning("SetSoundVolume(\"{0}\"): the channels are \"Sound\" and \"Music\"", Type);
    return;
  }
  // After saving, the listener is set back to 0 if the game is paused, so moving a slider does not
  // make the paused race audible.
  PauseFlow::SaveVolume();
}

void GamePausePC::SetVignette(bool on) {
  if (Visuals* v = engine::FindObjectOfType<Visuals>(); v && v->va) {
    // The change method takes no target state, so it is called just when the current state differs
    // from the wanted one. A repeated call with the same value therefore does nothing.
    if ((v->Viginette_Effect == 1) != on) v->Change_Visuals_Viginette();
    return;
  }
  // No camera to switch here (the garage): the choice waits for the next race.
  MyPlayerPrefs::SetInt(PrefKeys::Viginette_Effect, on ? 1 : 0);
}

void GamePausePC::SetMotionBlur(bool on) {
  if (Visuals* v = engine::FindObjectOfType<Visuals>(); v && v->am) {
    if ((v->MotionBlur_Effect == 1) != on) v->Change_Visuals_MotionBlur();
    return;
  }
  // With nothing to switch in the scene the choice is stored under the key that OnEnable reads, so
  // the toggle shows it the next time the menu opens.
  MyPlayerPrefs::SetInt(PrefKeys::MotionBlur_Effect, on ? 1 : 0);
}

void GamePausePC::ButtonResume() {
  // PauseFlow comes first, while the menu still exists. With a HUD it hands over to the race's own
  // resume; without one it restores the clock and the listener volume itself.
  PauseFlow::Resume();
  Close();
}

void GamePausePC::ButtonToMainMenu() {
  PauseFlow::ToMainMenu();
  Close();
}

void GamePausePC::ButtonRestart() {
  PauseFlow::Restart();
  Close();
}

void GamePausePC::Close() {
  engine::Time::timeScale = 1;
  engine::Destroy(gameObject());
  // A free function that touches no member, so it can follow the request to destroy this menu.
  CursorOffInRace();
}

void GamePausePC::describe(Describer<GamePausePC>& d) {
  d.field("Sound", &GamePausePC::Sound, "slider: effects volume 0..1");
  d.field("Music", &GamePausePC::Music, "slider: music volume 0..1");
  d.field("Resolution", &GamePausePC::Resolution, "drop-down of \"<width>x<height>\"");
  d.field("WinMode", &GamePausePC::WinMode, "toggle: windowed");
  // These numbers are the values SetQuality expects and the positions ShowPreset and ApplyPreset
  // use.
  d.field("Ultra", &GamePausePC::Ultra, "toggle: preset 0");
  d.field("Hi", &GamePausePC::Hi, "toggle: preset 1");
  d.field("Medium", &GamePausePC::Medium, "toggle: preset 2");
  d.field("Low", &GamePausePC::Low, "toggle: preset 3");
  d.field("Vignette", &GamePausePC::Vignette, "toggle: vignette with chromatic aberration");
  d.field("MotionBlur", &GamePausePC::MotionBlur, "toggle: motion blur");
  d.field("RestartButton", &GamePausePC::RestartButton, "hidden in online events");
  d.method("SetQuality", &GamePausePC::SetQuality);
  d.method("SetWinMode", &GamePausePC::SetWinMode);
  d.method("SetResolution", &GamePausePC::SetResolution);
  d.method("SetSoundVolume", &GamePausePC::SetSoundVolume);
  d.method("SetVignette", &GamePausePC::SetVignette);
  d.method("SetMotionBlur", &GamePausePC::SetMotionBlur);
  d.method("ButtonResume", &GamePausePC::ButtonResume);
  d.method("ButtonToMainMenu", &GamePausePC::ButtonToMainMenu);
  d.method("ButtonRestart", &GamePausePC::ButtonRestart);
  d.method("Close", &GamePausePC::Close);
}

// --- GamePauseSwitch ---------------------------------------------------------------------------

void GamePauseSwitch::OnEnable() {
  GameEnvironment::OnCursorSwitch.Invoke(true);
  // SetQuality returns at once while this is set, so a change reported while the preset is being
  // shown cannot apply one.
  strt = true;
  ShowPreset(static_cast<int>(GameEnvironment::PC_Setting), Ultra.get(), Hi.get(), Medium.get(), Low.get());
  // Set-up done: from here on the toggles are the player's, as on the desktop.
  strt = false;
}

void GamePauseSwitch::Start() {
  // Shown a second time for the same reason as on the desktop. strt is already clear here, but the
  // silent write and ApplyPreset's check for an unchanged preset keep it from applying anything.
  ShowPreset(static_cast<int>(GameEnvironment::PC_Setting), Ultra.get(), Hi.get(), Medium.get(), Low.get());
  if (PauseFlow::IsOnlineRace()) Show(RestartButton, false);
}

void GamePauseSwitch::SetQuality(int q) {
  if (strt) return;
  ApplyPreset(q, Ultra.get(), Hi.get(), Medium.get(), Low.get());
}

void GamePauseSwitch::ButtonResume() {
  PauseFlow::Resume();
  Close();
}

void GamePauseSwitch::ButtonToMainMenu() {
  PauseFlow::ToMainMenu();
  Close();
}

void GamePauseSwitch::ButtonRestart() {
  // Without a HUD PauseFlow::Restart does nothing, so outside a race this simply closes the menu.
  // The same holds for ButtonToMainMenu.
  PauseFlow::Restart();
  Close();
}

void GamePauseSwitch::Close() {
  engine::Time::timeScale = 1;
  engine::Destroy(gameObject());
}

void GamePauseSwitch::describe(Describer<GamePauseSwitch>& d) {
  d.field("Ultra", &GamePauseSwitch::Ultra, "toggle: preset 0");
  d.field("Hi", &GamePauseSwitch::Hi, "toggle: preset 1");
  d.field("Medium", &GamePauseSwitch::Medium, "toggle: preset 2");
  d.field("Low", &GamePauseSwitch::Low, "toggle: preset 3");
  d.field("RestartButton", &GamePauseSwitch::RestartButton, "hidden in online events");
  // The number passed in must be 0 to 3; ApplyPreset ignores others, and also a preset whose
  // toggle is absent.
  d.method("SetQuality", &GamePauseSwitch::SetQuality);
  d.method("ButtonResume", &GamePauseSwitch::ButtonResume);
  d.method("ButtonToMainMenu", &GamePauseSwitch::ButtonToMainMenu);
  d.method("ButtonRestart", &GamePauseSwitch::ButtonRestart);
  d.method("Close", &GamePauseSwitch::Close);
}
