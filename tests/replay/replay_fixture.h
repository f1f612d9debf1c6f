// The events fixture (headless engine, real content, fresh save) with the replay folder
// registered and hooked in, plus small helpers to give the recorder a list and a ghost.
#pragma once

#include "events/events_fixture.h"
#include "replay/race_recorder.h"
#include "replay/register_replay.h"
#include "replay/replay_camera.h"
#include "replay/ui_replay.h"

namespace replaytest {

using namespace engine;

class ReplayTest : public eventstest::EventsTest {
 protected:
  void SetUp() override {
    eventstest::EventsTest::SetUp();
    RegisterReplayTypes();
    InstallReplay();
    ReplayCamera::ResetForTests();
    RaceRecorder::Side = 1;
    RaceRecorder::TrackData.reset();
  }
  void TearDown() override {
    Engine::ResetWorld();
    RaceRecorder::OnPlayStop.Clear();
    RaceRecorder::TrackData.reset();
    RaceRecorder::Side = 1;
    ReplayCamera::ResetForTests();
    eventstest::EventsTest::TearDown();
  }

  // `n` samples 1 m apart along +x, 0.1 s apart, the car turning 10 degrees about y per sample.
  static RaceRecorder::List Line(int n) {
    RaceRecorder::List l;
    for (int i = 0; i < n; ++i) {
      RaceRecorder::RecPos p;
      p.dt = i == 0 ? 0 : ghostrec::DtByte(0.1f);
      p.Pos = {static_cast<float>(i), 0, 0};
      p.Rot = Quat::Euler(0, 10.f * static_cast<float>(i), 0);
      l.push_back(p);
    }
    return l;
  }

  // A recorder playing `list` on a bare object (no car template) as its ghost.
  RaceRecorder* WithGhost(RaceRecorder::List list, GameObject** ghost = nullptr) {
    RaceRecorder* r = RaceRecorder::Instance();
    r->PlayList = std::make_shared<RaceRecorder::List>(std::move(list));
    r->hasRec = true;
    GameObject* g = GameObject::Create("Ghost");
    r->GetReady(g);
    if (ghost) *ghost = g;
    return r;
  }

  static float X(GameObject* g) { return g->transform().position().x; }
};

}  // namespace replaytest
