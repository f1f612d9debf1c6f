#include "online/online_watch.h"

#include <algorithm>

#include "camera/drone_camera.h"
#include "cars/car_manager.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "race/sound_player.h"
#include "race/track_triggers.h"
#include "replay/race_recorder.h"
#include "replay/replay_camera.h"
#include "replay/ui_replay.h"

OnlineWatch* OnlineWatch::Begin() {
  if (OnlineWatch* old = Instance.get()) engine::Destroy(old->gameObject());
  engine::GameObject* host = engine::GameObject::Create("OnlineWatch");
  engine::DontDestroyOnLoad(host);
  OnlineWatch* w = host->AddComponent<OnlineWatch>();
  Instance = engine::Ref<OnlineWatch>(w);
  return w;
}

void OnlineWatch::Start() {
  Instance = engine::Ref<OnlineWatch>(this);
  StartRoutine(Watch());
}

void OnlineWatch::OnDestroy() {
  if (Instance.get() == this) Instance = {};
}

engine::Routine OnlineWatch::Watch() {
  co_await engine::NextFrame();
  co_await engine::WaitWhile([] { return RaceEnvironment::isLoading || !RaceEnvironment::isLoaded; });
  // The race places the ghost once the player's car is spawned.
  co_await engine::WaitUntil([] {
    RaceRecorder* r = RaceRecorder::instance.get();
    return !r || r->PlayObj;
  });
  RaceRecorder* r = RaceRecorder::instance.get();
  if (!r || !r->PlayObj) {
    engine::Log::Error("The watched run has no ghost car");
    ended = true;
    co_return;
  }
  if (CarManager* car = CarManager::Instance.get()) engine::Destroy(car->gameObject());
  if (GameGUI* hud = GameGUI::Instance.get()) hud->gameObject()->SetActive(false);
  if (RCC* rcc = RCC::Instance.get()) Show(rcc->CarControlUI, false);
  if (engine::GameObject* pref = r->RePlayPref.get()) engine::Instantiate(pref);
  co_await engine::NextFrame();
  // The drone films the run; a track without a race camera leaves it nothing to carry, and the
  // replay's own chase view takes over instead.
  if (!BeginDroneCamera(r->PlayObj.get())) {
    engine::Log::Warning("No race camera to hand to the drone: a chase view films the watched run");
    ReplayCamera::Begin(r->PlayObj.get());
  }
  if (Drift_Score* ds = Drift_Score::Instance.get()) {
    ds->CancelInvoke();
    ds->SetEnabled(false);
  }
  BlockActivator::DeActivate();
  RaceEnvironment::OpenOnline = true;
  co_await engine::NextFrame();
  for (engine::AudioSource* a : engine::FindObjectsOfType<engine::AudioSource>(true)) a->volume = 0;
  // Only the drone is heard over the watched run.
  if (DroneCamera* drone = DroneCamera::Instance.get())
    if (SoundPlayer* own = drone->PlaySound.get())
      for (engine::AudioSource* a : own->gameObject()->GetComponentsInChildren<engine::AudioSource>(true)) a->volume = 1;
  // A watched run keeps no time and counts no score: the time keeper stops, and the run is
  // under way for the drone and the track (both wait for the start the hidden HUD never gives).
  if (Challenge_Level* clock = Challenge_Level::Instance.get()) {
    clock->StopAllRoutines();
    clock->SetEnabled(false);
  }
  RaceEnvironment::isStart = true;
  r->PlayIdx = 0;
  // Through the replay controls, so that they show the run playing.
  if (UIReplay* controls = UIReplay::Instance.get())
    controls->Play();
  else
    r->PlayRec();
  while (r && r->isPlay && !r->AtEnd()) {
    playedSamples = std::max(playedSamples, r->PlayIdx + 1);
    co_await engine::NextFrame();
    r = RaceRecorder::instance.get();
  }
  if (r) playedSamples = r->AtEnd() ? r->SampleCount() : std::max(playedSamples, r->PlayIdx + 1);
  ended = r && r->AtEnd();
}
