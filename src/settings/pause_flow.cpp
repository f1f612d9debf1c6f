#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/time.h"
#include "platform/ui/toggle.h"
#include "race/game_gui.h"
#include "settings/pause_menus.h"

namespace PauseFlow {

void Resume() {
  if (GameGUI* hud = GameGUI::Instance.get()) {
    hud->Resume();
    return;
  }
  // Opened outside a race: only the clock and the listener to give back.
  GameGUI::Pause = false;
  engine::Time::timeScale = 1;
  engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f;
}

void Restart() {
  if (GameGUI* hud = GameGUI::Instance.get()) hud->ButtonRestart();
}

void ToMainMenu() {
  if (GameGUI* hud = GameGUI::Instance.get()) hud->ButtonToMainMenu();
}

void SaveVolume() {
  GameEnvironment::SaveVolume();
  if (GameGUI::Pause) engine::AudioListener::volume = 0;
}

bool IsOnlineRace() { return RaceEnvironment::isRace && RaceEnvironment::Setup && RaceEnvironment::Setup->Race.OnLine; }

}  // namespace PauseFlow

void ShowPreset(int current, engine::Toggle* ultra, engine::Toggle* hi, engine::Toggle* medium, engine::Toggle* low) {
  engine::Toggle* all[] = {ultra, hi, medium, low};
  // On first: a toggle group refuses to switch off its only toggle that is on.
  if (current >= 0 && current < 4 && all[current]) all[current]->SetIsOnWithoutNotify(true);
  for (int q = 0; q < 4; ++q)
    if (all[q] && q != current) all[q]->SetIsOnWithoutNotify(false);
}

void ApplyPreset(int q, engine::Toggle* ultra, engine::Toggle* hi, engine::Toggle* medium, engine::Toggle* low) {
  engine::Toggle* all[] = {ultra, hi, medium, low};
  if (q < 0 || q > 3) return;
  // A group reports the toggle it switches off too; only the one switched on counts.
  if (!all[q] || !all[q]->isOn()) return;
  if (q == static_cast<int>(GameEnvironment::PC_Setting)) return;
  GameEnvironment::SetPCSetting(static_cast<PCQSettings>(q));
  MyPlayerPrefs::SetInt(PrefKeys::PCSettings, q);
}
