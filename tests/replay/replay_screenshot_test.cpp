// The replay of a real autopilot run drawn in a real window (Xvfb when no display is set): the
// replayed car on the track, filmed from behind, under the replay controls.
#include <gtest/gtest.h>

#include "events/autoplay_race.h"
#include "events/challenge_setup.h"
#include "platform/scene/resources.h"
#include "platform/ui/canvas.h"
#include "race/results/race_finish.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/autoplay.h"
#include "platform/scene/scene_manager.h"
#include "race/game_gui.h"
#include "environment/race_environment.h"
#include "replay/race_recorder.h"
#include "replay/ui_replay.h"
#include "support/window_shots.h"

namespace {
using namespace engine;

using cstest::ColourDistance;
using cstest::GlyphPixels;

// The race runs headless; each test hands the engine to the window for what it draws.
struct ReplayShots : cstest::WindowShotsTest {};

TEST_F(ReplayShots, TheReplayShowsTheCarOnTheTrackUnderTheControls) {
  RUN_WITH_DISPLAY("ReplayShots.TheReplayShowsTheCarOnTheTrackUnderTheControls");
  // The race itself runs headless (fast); the replay is drawn.
  bool drawn = false;
  std::string json;
  const int code = RunAutoplayRace(1, "Easy", json, [&] {
    RaceFinish* results = FindObjectOfType<RaceFinish>(true);
    ASSERT_NE(results, nullptr);
    results->Replay();
    Engine::SetBackend(window.get());
    Capture(0.5, "replay_paused.png");
    UIReplay* ui = UIReplay::Instance.get();
    ASSERT_NE(ui, nullptr);
    ui->Play();
    const Texture2D shot = Capture(6, "replay_playing.png");

    RaceRecorder* r = RaceRecorder::instance.get();
    ASSERT_TRUE(r && r->PlayObj);
    Transform& car = r->PlayObj->transform();
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // The bodywork at tail-light height: above it, from a high replay camera, the point lands on
    // the rear screen, as dark as the asphalt.
    const Vec3 px = cam->WorldToScreenPoint(car.position() + Vec3{0, 0.5f, 0});
    ASSERT_GT(px.z, 0) << "the car is behind the camera";
    ASSERT_GE(px.x, 0);
    ASSERT_LT(px.x, shot.width());
    ASSERT_GE(px.y, 0);
    ASSERT_LT(px.y, shot.height());
    const Color body = shot.GetPixel(static_cast<int>(px.x), static_cast<int>(px.y));
    int compared = 0, distinct = 0;
    for (float side : {-4.f, 4.f, -6.f, 6.f}) {
      const Vec3 g = cam->WorldToScreenPoint(car.position() + car.right() * side);
      if (g.z <= 0 || g.x < 0 || g.y < 0 || g.x >= shot.width() || g.y >= shot.height()) continue;
      if (!EventSystem::RaycastAll({g.x, g.y}).empty()) continue;
      // One side may be a kerb or a shadow of the car's own shade; the car must stand out on most.
      if (ColourDistance(body, shot.GetPixel(static_cast<int>(g.x), static_cast<int>(g.y))) > 0.25f) ++distinct;
      ++compared;
    }
    EXPECT_GT(compared, 0) << "no uncovered ground beside the car";
    EXPECT_GE(2 * distinct, compared) << distinct << " of " << compared << " sides differ from the car";
    // The controls fade while playing; pausing brings them back with a readable label.
    ui->Pause();
    const Texture2D paused = Capture(0.3, "replay_paused_again.png");
    Text* label = ui->PlayBtn->transform().Find("Label")->gameObject()->GetComponent<Text>();
    EXPECT_GT(GlyphPixels(paused, label->screenRect()), 30) << label->text;
    Engine::SetBackend(&h.backend());
    drawn = true;
  });
  ASSERT_EQ(code, kAutoplayRaceDone) << json;
  EXPECT_TRUE(drawn);
}

TEST_F(ReplayShots, TheBriefingShowsTheBestRunSwitchClearOfItsNeighbours) {
  RUN_WITH_DISPLAY("ReplayShots.TheBriefingShowsTheBestRunSwitchClearOfItsNeighbours");
  std::string json;
  ASSERT_EQ(RunAutoplayRace(1, "Easy", json), kAutoplayRaceDone) << json;
  ASSERT_NE(SceneManager::LoadSceneNow("Empty"), nullptr);
  GameObject* canvas = GameObject::CreateUI("Canvas");
  canvas->AddComponent<Canvas>();
  GameObject::Create("Camera")->AddComponent<Camera>();
  GameObject* b = Instantiate(Resources::Load("Events/ChallengeSetup"), &canvas->transform());
  b->GetComponent<ChallengeSetup>()->Challenge_ID = 1;
  Engine::SetBackend(window.get());
  const Texture2D shot = Capture(0.5, "briefing.png");
  Transform* sw = b->transform().Find("GhostSwitch");
  ASSERT_NE(sw, nullptr);
  for (const char* part : {"Label", "Info"}) {
    Text* t = sw->Find(part)->gameObject()->GetComponent<Text>();
    EXPECT_GT(GlyphPixels(shot, t->screenRect()), 30) << part << ": " << t->text;
  }
  const Rect mine = sw->gameObject()->rectTransform()->screenRect();
  for (const char* other : {"Conditions", "Cars", "BtnExit", "BtnGarage", "BtnStart", "Stages/Stage_0"}) {
    const Rect r = b->transform().Find(other)->gameObject()->rectTransform()->screenRect();
    const bool apart = mine.x + mine.width <= r.x || r.x + r.width <= mine.x || mine.y + mine.height <= r.y ||
                       r.y + r.height <= mine.y;
    EXPECT_TRUE(apart) << "the switch overlaps " << other;
  }
  Engine::SetBackend(&h.backend());
}

// Pixels that differ clearly between two shots of the same size.
int Changed(const Texture2D& a, const Texture2D& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += ColourDistance(a.GetPixel(x, y), b.GetPixel(x, y)) > 0.3f;
  return n;
}

TEST_F(ReplayShots, AGhostDrivesBesideThePlayersCar) {
  RUN_WITH_DISPLAY("ReplayShots.AGhostDrivesBesideThePlayersCar");
  std::string record, json;
  ASSERT_EQ(RunAutoplayRace(1, "Easy", json, [&] {
              RaceRecorder* r = RaceRecorder::instance.get();
              record = r->RecordBytes(*r->RecList);
            }),
            kAutoplayRaceDone);
  // The race scene ends, and its recorder with it.
  ASSERT_NE(SceneManager::LoadSceneNow("Empty"), nullptr);
  ASSERT_FALSE(GameGUI::Instance);
  // Free practice on the same track against that run: the ghost starts 6 m to the side.
  RaceRecorder* r = RaceRecorder::Instance();
  DontDestroyOnLoad(r->gameObject());
  ASSERT_TRUE(r->LoadRecordBytes(record));
  std::string error;
  ASSERT_TRUE(BeginFreePractice("track_1", true, error)) << error;
  Engine::SetBackend(window.get());
  // Just after the start both cars are in view (the start is about 4 s of frames away).
  for (int i = 0; i < 240 && !(RaceEnvironment::isStart && r->PlayIdx > 3); ++i) Capture(0.25, "ghost_race.png");
  ASSERT_TRUE(r->PlayObj);
  EXPECT_GT(r->PlayIdx, 3);  // the ghost plays with the run
  EXPECT_EQ(FindObjectsOfType<VehicleController>().size(), 1u);  // the ghost has no physics
  // With the clock stopped, hiding the ghost is the only change between two frames.
  Time::timeScale = 0;
  const Texture2D with = Capture(0.2, "ghost_race_frozen.png");
  r->PlayObj->SetActive(false);
  const Texture2D without = Capture(0.2, "ghost_race_hidden.png");
  EXPECT_GT(Changed(with, without), with.width() * with.height() / 100);  // a car's worth of pixels
  Time::timeScale = 1;
  Engine::SetBackend(&h.backend());
}

}  // namespace
