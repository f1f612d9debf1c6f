#include "online/online_watch.h"

#include <algorithm>

#include "cars/car_manager.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "race/track_triggers.h"
#include "replay/race_recorder.h"
#include "replay/replay_camera.h"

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
  if (!ReplayCamera::BeginDrone) engine::Log::Info("No drone camera yet: the race camera films the watched run");
  ReplayCamera::Begin(r->PlayObj.get());
  if (Drift_Score* ds = Drift_Score::Instance.get()) {
    ds->CancelInvoke();
    ds->SetEnabled(false);
  }
  BlockActivator::DeActivate();
  RaceEnvironment::OpenOnline = true;
  co_await engine::NextFrame();
  for (engine::AudioSource* a : engine::FindObjectsOfType<engine::AudioSource>(true)) a->volume = 0;
  r->PlayIdx = 0;
  r->PlayRec();
  while (r && r->isPlay && !r->AtEnd()) {
    playedSamples = std::max(playedSamples, r->PlayIdx + 1);
    co_await engine::NextFrame();
    r = RaceRecorder::instance.get();
  }
  if (r) playedSamples = r->AtEnd() ? r->SampleCount() : std::max(playedSamples, r->PlayIdx + 1);
  ended = r && r->AtEnd();
}
