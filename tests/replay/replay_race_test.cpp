// Replays and ghosts around real races: the catalogue's first race driven by the autopilot on
// the real track with the real car, then replayed from the results screen, kept as the best run
// and raced against from the briefing.
#include <cmath>

#include "environment/pref_keys.h"
#include "events/autoplay_race.h"
#include "events/challenge_setup.h"
#include "race/results/race_finish.h"
#include "platform/ui/toggle.h"
#include "race/game_gui.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "replay/best_ghost.h"
#include "replay_fixture.h"

namespace replaytest {
namespace {

// Distance from `p` to the segment a-b.
float ToSegment(Vec3 p, Vec3 a, Vec3 b) {
  const Vec3 ab = b - a;
  const float len2 = ab.sqrLength();
  const float t = len2 > 0 ? std::clamp(Vec3::Dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  return Vec3::Distance(p, a + ab * t);
}

// Degrees between two rotations.
float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2.f * std::acos(std::min(1.f, d)) * kRad2Deg;
}

TEST_F(ReplayTest, ReplayOfARealRunFollowsTheRecordedPoses) {
  bool checked = false;
  std::string json;
  const int code = RunAutoplayRace(1, "Easy", json, [&] {
    RaceRecorder* r = RaceRecorder::instance.get();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->RecList);
    const RaceRecorder::List recorded = *r->RecList;
    // About ten samples a second over the run.
    ASSERT_GT(recorded.size(), 300u);
    for (size_t i = 1; i < recorded.size(); ++i) EXPECT_GE(recorded[i].Dt(), 0.1f - 1 / 256.f) << i;

    RaceFinish* results = FindObjectOfType<RaceFinish>(true);
    ASSERT_NE(results, nullptr);
    results->Replay();
    h.frame(2);
    UIReplay* ui = UIReplay::Instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(Time::timeScale, 0.f);  // the results screen stopped the clock: the controls open paused
    EXPECT_TRUE(ui->PlayBtn->activeSelf());
    EXPECT_FALSE(ui->PauseBtn->activeSelf());
    GameObject* car = r->PlayObj.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car, CarManager::Instance->gameObject());  // the player's own car replays the run
    EXPECT_EQ(car->GetComponent<VehicleController>(), nullptr);
    EXPECT_EQ(car->transform().position(), recorded.front().Pos);
    EXPECT_FALSE(GameGUI::Instance->gameObject()->activeSelf());

    int stops = 0;
    RaceRecorder::OnPlayStop.Add([&] { ++stops; });
    ui->Play();
    int frames = 0;
    float worst = 0;
    while (r->isPlay && frames < 60 * 120) {
      h.frame();
      ++frames;
      if (!r->isPlay) break;
      const int k = std::clamp(r->PlayIdx, 2, static_cast<int>(recorded.size()) - 1);
      const Vec3 p = car->transform().position();
      worst = std::max(worst, std::min(ToSegment(p, recorded[k - 2].Pos, recorded[k - 1].Pos),
                                       ToSegment(p, recorded[k - 1].Pos, recorded[k].Pos)));
    }
    EXPECT_LT(worst, 1e-3f);  // on the recorded path, between the samples it plays
    EXPECT_EQ(stops, 1);
    float recordedTime = 0;
    for (size_t i = 1; i + 1 < recorded.size(); ++i) recordedTime += recorded[i].Dt();
    EXPECT_NEAR(frames / 60.f, recordedTime, 0.2f);  // at the speed it was driven

    // At the end the camera orbits the car for 5 s, then the controls pause.
    EXPECT_GT(Time::timeScale, 0.f);
    h.seconds(5.2);
    EXPECT_EQ(Time::timeScale, 0.f);
    EXPECT_TRUE(ui->PlayBtn->activeSelf());

    // The same run through the record: positions exact, rotations within the 1.4 degree steps.
    ghostrec::Record rec;
    std::string error;
    ASSERT_TRUE(ghostrec::Decode(r->RecordBytes(recorded), rec, error)) << error;
    ASSERT_EQ(rec.samples.size(), recorded.size());
    float worstAngle = 0;
    for (size_t i = 0; i < recorded.size(); ++i) {
      const RaceRecorder::RecPos back = RaceRecorder::RecPos::FromSample(rec.samples[i]);
      EXPECT_EQ(back.Pos, recorded[i].Pos);
      worstAngle = std::max(worstAngle, AngleBetween(back.Rot, recorded[i].Rot));
    }
    EXPECT_LT(worstAngle, 2.5f);
    checked = true;
  });
  ASSERT_EQ(code, kAutoplayRaceDone) << json;  // and the replay paid exactly once
  EXPECT_TRUE(checked);
}

TEST_F(ReplayTest, TheBestRunIsKeptAndRacedFromTheBriefing) {
  std::string json;
  ASSERT_EQ(RunAutoplayRace(1, "Easy", json), kAutoplayRaceDone) << json;
  const int score = std::stoi(json.substr(json.find("\"score\": ") + 9));
  ASSERT_EQ(BestGhost::StoredScore(1, RaceChallengetype::Easy), score);
  EXPECT_FALSE(BestGhost::StoredScore(1, RaceChallengetype::Normal));

  // The briefing shows it and turns the ghost on.
  GameObject* b = Instantiate(Resources::Load("Events/ChallengeSetup"));
  b->GetComponent<ChallengeSetup>()->Challenge_ID = 1;
  h.frame(2);
  EXPECT_EQ(TextOf(b, "GhostSwitch/Info"), "Best run: " + std::to_string(score) + " pts");
  auto* toggle = Child(b, "GhostSwitch")->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->IsInteractable());
  EXPECT_FALSE(toggle->isOn());
  ASSERT_TRUE(h.click(b->path() + "/GhostSwitch"));
  EXPECT_TRUE(BestGhost::Wanted());
  MyPlayerPrefs::SetInt(CompletionKey(1, RaceChallengetype::Easy), 1);
  b->GetComponent<ChallengeSetup>()->Stages[1]->BtnClick();  // Normal: no best run yet
  h.frame();
  EXPECT_EQ(TextOf(b, "GhostSwitch/Info"), "No best run on this tier yet");
  EXPECT_FALSE(toggle->IsInteractable());
  Destroy(b);
  h.frame();

  // The next attempt races against it: the ghost car starts on the other side and drives.
  bool raced = false;
  ASSERT_EQ(RunAutoplayRace(1, "Easy", json, [&] {
              RaceRecorder* r = RaceRecorder::instance.get();
              ASSERT_NE(r, nullptr);
              EXPECT_EQ(RaceRecorder::Side, -1);
              EXPECT_EQ(r->Scores, score);
              GameObject* ghost = r->PlayObj.get();
              ASSERT_NE(ghost, nullptr);
              EXPECT_NE(ghost, CarManager::Instance->gameObject());
              EXPECT_GT(r->PlayIdx, 100);
              raced = true;
            }),
            kAutoplayRaceDone)
      << json;
  EXPECT_TRUE(raced);
}

}  // namespace
}  // namespace replaytest
