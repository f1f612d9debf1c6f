/*
 * Ties the recorder, the best ghost and the replay controls to the race, the results menu and the
 * briefing. Over one race, control passes from the spawn-side query, which makes the recorder and
 * may load a ghost, to the car's spawn, which readies that ghost. The run start then plays it and
 * begins recording, the finish offers the run as a best ghost, and the HUD's end destroys the
 * recorder. Questions with one answer are plain assigned functions; events keep a subscription
 * each, so a repeated install stays single.
 */
#include "replay/register_replay.h"

#include "events/event_links.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "race/race_hooks.h"
#include "replay/best_ghost.h"
#include "replay/ghost_racer.h"
#include "replay/race_recorder.h"
#include "replay/replay_camera.h"
#include "replay/ui_replay.h"

namespace {
// Looks without creating, unlike RaceRecorder::Instance(), so a late stop or save does not bring a
// destroyed recorder back. Null when there is none, so callers check.
RaceRecorder* Live() { return RaceRecorder::instance.get(); }

// Kept so a second install replaces its handlers instead of doubling them.
engine::Subscription gSpawned, gRunStart, gFinish, gHudEnd, gDestroy, gStop, gBriefing;
}  // namespace

void RegisterReplayTypes() {
  engine::RegisterComponent<RaceRecorder>("RaceRecorder");
  engine::RegisterComponent<GhostRacer>("GhostRacer");
  engine::RegisterComponent<UIReplay>("UIReplay");
  engine::RegisterComponent<RecButton>("RecButton");
  engine::RegisterComponent<ReplayFollow>("ReplayFollow");
  engine::RegisterComponent<GhostToggle>("GhostToggle");
}

void InstallReplay() {
  RaceHooks::Side = [] {
    // The race's first use of the recorder: it is made now, and takes the best ghost if asked.
    RaceRecorder* r = RaceRecorder::Instance();
    BestGhost::LoadForRace(*r);
    return RaceRecorder::Side;
  };
  RaceHooks::GhostScore = [] {
    RaceRecorder* r = Live();
    return r ? r->Scores : 0;
  };

  RaceHooks::OnCarSpawned.Remove(gSpawned);
  gSpawned = RaceHooks::OnCarSpawned.Add([] {
    if (RaceRecorder* r = Live(); r && r->HasRec()) r->GetReady();
  });
  RaceHooks::OnRunStart.Remove(gRunStart);
  // Takes Instance() rather than Live(), so the run is recorded even if no recorder is left from
  // the side query.
  gRunStart = RaceHooks::OnRunStart.Add([] {
    // The ghost and the recording start with the race timer, in the same frame.
    RaceRecorder* r = RaceRecorder::Instance();
    r->PlayRec();
    r->StartRec();
  });
  RaceHooks::OnFinish.Remove(gFinish);
  gFinish = RaceHooks::OnFinish.Add([] {
    if (RaceRecorder* r = Live()) BestGhost::OfferRun(*r);
  });
  RaceHooks::OnHudEnd.Remove(gHudEnd);
  gHudEnd = RaceHooks::OnHudEnd.Add([] { RaceRecorder::Destroy(); });

  RaceMenuLinks::DestroyRecorder.Remove(gDestroy);
  gDestroy = RaceMenuLinks::DestroyRecorder.Add([] { RaceRecorder::Destroy(); });
  RaceMenuLinks::StopRecorder.Remove(gStop);
  // Playback is stopped whether or not a recording was running, as a ghost can play without one.
  gStop = RaceMenuLinks::StopRecorder.Add([] {
    RaceRecorder* r = Live();
    if (!r) return;
    if (r->Enabled && r->isRec) r->StopRec();
    r->StopPlay();
  });
  BriefingLinks::Opened.Remove(gBriefing);
  // A briefing that already holds a GhostSwitch child is left as it is, so opening it again adds
  // no second switch.
  gBriefing = BriefingLinks::Opened.Add([](engine::GameObject* briefing) {
    // The best-run ghost switch, below the restriction panel.
    if (!briefing || briefing->transform().Find("GhostSwitch")) return;
    engine::GameObject* t = engine::Resources::Exists("Replay/GhostSwitch") ? engine::Resources::Load("Replay/GhostSwitch") : nullptr;
    if (!t) {
      engine::Log::ErrorOnce("no-ghost-switch", "No resource template \"Replay/GhostSwitch\"; the briefing has no ghost switch");
      return;
    }
    engine::Instantiate(t, &briefing->transform());
  });
  // Without a recorder the answer is an empty string. With one but no recorded run, an empty list
  // is passed on and SaveRecord decides the result.
  RaceMenuLinks::SaveRecord = [](const std::string& path) -> std::string {
    RaceRecorder* r = Live();
    if (!r) return {};
    return r->SaveRecord(r->RecList ? *r->RecList : RaceRecorder::List{}, path);
  };
  RaceMenuLinks::GoReplay = [] {
    if (RaceRecorder* r = Live()) r->GoReplay();
  };
}
