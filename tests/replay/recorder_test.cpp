// The recorder's playback at the ends of its list, jumps, the record it saves and what it loads.
#include <cmath>

#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/storage/files.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "replay/ghost_racer.h"
#include "replay_fixture.h"
#include "support/log_capture.h"

namespace replaytest {
namespace {

TEST_F(ReplayTest, PlaybackBlendsEachSegmentAndEndsBeforeTheLastSample) {
  int stops = 0;
  RaceRecorder::OnPlayStop.Add([&] { ++stops; });
  GameObject* g = nullptr;
  RaceRecorder* r = WithGhost(Line(4), &g);
  h.frame();
  EXPECT_FLOAT_EQ(X(g), 0.f);
  r->PlayRec();
  float last = -1;
  for (int i = 0; i < 60 && r->isPlay; ++i) {
    h.frame();
    EXPECT_GE(X(g), last);  // always forward, never past the samples
    EXPECT_LE(X(g), 3.f);
    last = X(g);
    if (r->isPlay) {
      EXPECT_GE(X(g), static_cast<float>(r->PlayIdx - 2) - 1e-4f);  // the pose is set before the index moves on
    }
  }
  EXPECT_FALSE(r->isPlay);
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(r->PlayIdx, 3);
  EXPECT_GT(last, 1.5f);  // the third segment was reached; the last one is not played
  EXPECT_LT(last, 3.f);
  r->StopPlay();  // stopped already: no second event
  EXPECT_EQ(stops, 1);
}

TEST_F(ReplayTest, RecordsWithTooFewSamplesPlayNothing) {
  for (int n : {0, 1, 2}) {
    SCOPED_TRACE(n);
    int stops = 0;
    RaceRecorder::OnPlayStop.Clear();
    RaceRecorder::OnPlayStop.Add([&] { ++stops; });
    GameObject* g = nullptr;
    RaceRecorder* r = WithGhost(Line(n), &g);
    g->transform().SetPosition({5, 5, 5});
    if (n == 0) {
      EXPECT_TRUE(r->HasRec());  // a header without samples is still a record
    }
    r->PlayRec();
    h.seconds(0.5);
    if (n < 2) {
      EXPECT_EQ(g->transform().position(), (Vec3{5, 5, 5}));
      EXPECT_EQ(stops, 0);
    }
    EXPECT_FALSE(r->isPlay);
    EXPECT_EQ(r->VideoProgress(), 0.f);  // no range to show, and no division by the count
    RaceRecorder::Destroy();
    h.frame();
  }
}

TEST_F(ReplayTest, JumpsPlaceTheGhostAndGoOnOnlyWhenPlaying) {
  GameObject* g = nullptr;
  RaceRecorder* r = WithGhost(Line(10), &g);
  h.frame();
  r->VideoPos(6);
  h.seconds(0.3);
  EXPECT_FLOAT_EQ(X(g), 6.f);  // stopped: placed, not started
  EXPECT_FALSE(r->isPlay);
  EXPECT_FLOAT_EQ(r->VideoProgress(), 0.6f);

  r->PlayRec();
  h.frame(3);
  r->VideoPos(2);
  EXPECT_FLOAT_EQ(X(g), 2.f);
  h.frame(3);
  EXPECT_TRUE(r->isPlay);
  EXPECT_GT(X(g), 2.f);
  EXPECT_LT(X(g), 3.f);  // went on from sample 2

  // Indices beyond the list stop at its ends.
  r->VideoPos(99);
  EXPECT_FLOAT_EQ(X(g), 9.f);
  r->VideoPos(-5);
  EXPECT_FLOAT_EQ(X(g), 0.f);
}

TEST_F(ReplayTest, StepsMoveAPausedGhostBySmallAmountsOfRecordTime) {
  GameObject* g = nullptr;
  RaceRecorder* r = WithGhost(Line(5), &g);
  h.frame();
  const float step = 25 / 256.f / 4;  // a quarter of a segment
  r->StepPlayback(step);
  EXPECT_NEAR(X(g), 0.25f, 1e-4f);
  for (int i = 0; i < 5; ++i) r->StepPlayback(step);
  EXPECT_NEAR(X(g), 1.5f, 1e-4f);
  r->StepPlayback(-3 * step);
  EXPECT_NEAR(X(g), 0.75f, 1e-4f);
  r->StepPlayback(-10);
  EXPECT_FLOAT_EQ(X(g), 0.f);
  r->StepPlayback(10);
  EXPECT_FLOAT_EQ(X(g), 4.f);

  // A paused playback (game clock stopped) goes on from where the steps put it.
  r->VideoPos(1);
  r->PlayRec();
  Time::timeScale = 0;
  h.frame(2);
  r->StepPlayback(2 * step);
  EXPECT_NEAR(X(g), 1.5f, 1e-4f);
  h.frame(2);
  EXPECT_NEAR(X(g), 1.5f, 1e-4f);
  Time::timeScale = 1;
  h.frame();
  EXPECT_GT(X(g), 1.5f);
}

TEST_F(ReplayTest, RotationsBlendTheShortWay) {
  const Quat a = Quat::Euler(0, 170, 0), b = Quat::Euler(0, -170, 0);
  Quat flipped{-b.x, -b.y, -b.z, -b.w};  // the same rotation, on the far side
  for (const Quat& to : {b, flipped}) {
    const Quat mid = BlendRotation(a, to, 0.5f);
    EXPECT_NEAR(std::fabs(mid.eulerAngles().y - 180.f), 0.f, 0.5f);  // through 180, not through 0
  }
  // Opposite signs of one rotation never blend through a zero vector.
  const Quat same = BlendRotation(Quat::identity(), Quat{0, 0, 0, -1}, 0.5f);
  EXPECT_NEAR(std::fabs(same.w), 1.f, 1e-6f);
  EXPECT_EQ(BlendRotation(a, b, 7.f), BlendRotation(a, b, 1.f));
}

// A real car of the catalogue, driven by nobody, as the race's player car.
GameObject* PlayerCar(cstest::Harness& h) {
  GameObject* car = Instantiate(Resources::Load(CarResourcePath(0)), {10, 0, 20}, Quat::Euler(0, 90, 0));
  h.frame(2);
  return car;
}

TEST_F(ReplayTest, SavedRecordIsTheBytesInMemoryInTheDataFolder) {
  MakeGameManager();
  RaceRecorder* r = RaceRecorder::Instance();
  EXPECT_EQ(r->SaveRecord(Line(3), "/Race_39"), "");  // no player car: nothing saved
  PlayerCar(h);
  MyPlayerPrefs::SetString("CurentName", "Zo\xC3\xAB");
  RaceEnvironment::RaceScore = 4321;
  RaceRecorder::Side = -1;  // a run on side -1 is saved with side 1
  const std::string text = r->SaveRecord(Line(3), "/Race_39");
  std::string file, error;
  ASSERT_TRUE(ReadWholeFile(DataFolder() / "Race_39", &file, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists("/Race_39"));
  EXPECT_EQ(ghostrec::ToBase64(file), text);
  EXPECT_EQ(file, r->RecordBytes(Line(3)));
  ghostrec::Record rec;
  ASSERT_TRUE(ghostrec::Decode(file, rec, error));
  EXPECT_EQ(rec.score, 4321);
  EXPECT_EQ(rec.name, "Zo\xC3\xAB");
  EXPECT_EQ(rec.side, 1);
  EXPECT_EQ(rec.car, 0);
  ASSERT_EQ(rec.samples.size(), 3u);
  EXPECT_EQ(rec.samples[2].pos[0], 2.f);
  EXPECT_EQ(rec.samples[2].rot[1], ghostrec::AngleByte(20.f));

  r->Enabled = false;
  EXPECT_EQ(r->SaveRecord(Line(3), "/Race_40"), "");
  EXPECT_FALSE(std::filesystem::exists(DataFolder() / "Race_40"));
}

ghostrec::Record Ghost(int car, int wheel, int paint, int samples = 3) {
  ghostrec::Record r;
  r.score = 900;
  r.name = "Rival";
  r.side = -1;
  r.car = car;
  r.wheel = wheel;
  r.paint = paint;
  for (int i = 0; i < samples; ++i) {
    ghostrec::Sample s;
    s.pos[0] = static_cast<float>(i);
    s.rot[1] = 63;
    r.samples.push_back(s);
  }
  return r;
}

TEST_F(ReplayTest, LoadingChecksTheCarAndMendsWheelAndPaint) {
  MakeGameManager();
  RaceRecorder* r = RaceRecorder::Instance();
  const int side = RaceRecorder::Side;
  cstest::LogCapture log;

  EXPECT_FALSE(r->LoadRecordBytes(ghostrec::Encode(Ghost(999, 0, 0))));  // no such car: no ghost
  EXPECT_FALSE(r->HasRec());
  EXPECT_TRUE(log.contains("car 999"));
  EXPECT_EQ(RaceRecorder::Side, side);  // a refused record leaves the side alone

  EXPECT_FALSE(r->LoadRecordBytes("\x01\x02"));
  EXPECT_TRUE(log.contains("Ghost record rejected"));

  ASSERT_TRUE(r->LoadRecordBytes(ghostrec::Encode(Ghost(1, 9999, -4))));
  EXPECT_TRUE(r->HasRec());
  EXPECT_EQ(r->CarId, 1);
  EXPECT_EQ(r->WheelId, 0);
  EXPECT_EQ(r->PaintId, 0);
  EXPECT_EQ(r->Name, "Rival");
  EXPECT_EQ(r->Scores, 900);
  EXPECT_EQ(RaceRecorder::Side, -1);
  ASSERT_EQ(r->SampleCount(), 3);
  EXPECT_NEAR(r->PlayList->at(1).Rot.eulerAngles().y, 63 * 360.f / 255.f, 1e-3f);

  // A header without samples loads and plays nothing.
  ASSERT_TRUE(r->LoadRecordBytes(ghostrec::Encode(Ghost(0, 0, 0, 0))));
  EXPECT_TRUE(r->HasRec());
  EXPECT_EQ(r->SampleCount(), 0);

  // The routine takes the waiting download and reads it the same way.
  RaceRecorder::TrackData = ghostrec::Encode(Ghost(2, 1, 1, 40));
  r->StartRoutine(r->LoadRecord());
  h.frame();
  EXPECT_TRUE(r->HasRec());
  EXPECT_EQ(r->SampleCount(), 40);
  EXPECT_EQ(r->CarId, 2);
}

TEST_F(ReplayTest, GhostCarIsTheCarTemplateWithoutPhysics) {
  MakeGameManager();
  GameObject* player = PlayerCar(h);
  RaceRecorder* r = RaceRecorder::Instance();
  ASSERT_TRUE(r->LoadRecordBytes(ghostrec::Encode(Ghost(3, 2, 1))));
  r->GetReady();
  h.frame(2);
  GameObject* ghost = r->PlayObj.get();
  ASSERT_NE(ghost, nullptr);
  EXPECT_NE(ghost, player);
  EXPECT_EQ(CarManager::Instance->gameObject(), player);  // still the player's car
  EXPECT_EQ(ghost->GetComponentsInChildren<VehicleController>(true).size(), 0u);
  EXPECT_EQ(ghost->GetComponentsInChildren<Collider>(true).size(), 0u);
  EXPECT_EQ(ghost->GetComponentsInChildren<Rigidbody>(true).size(), 0u);
  CarManager* cm = ghost->GetComponent<CarManager>();
  ASSERT_NE(cm, nullptr);
  EXPECT_FALSE(cm->enabled());
  EXPECT_EQ(cm->Wheel_ID, 2);
  EXPECT_EQ(cm->Paint_ID, 1);
  GhostRacer* g = r->PlayRacer.get();
  ASSERT_NE(g, nullptr);
  EXPECT_NE(g->FLWheel.get(), nullptr);
  EXPECT_NE(g->RRWheel.get(), nullptr);
  ASSERT_NE(g->PSSmoke.get(), nullptr);
  EXPECT_EQ(g->PSSmoke->transform().localPosition, (Vec3{0, 0, -1.5f}));
  EXPECT_EQ(ghost->transform().position(), (Vec3{0, 0, 0}));  // at the first sample
  EXPECT_NE(ghost->tag, "Player");
}

TEST_F(ReplayTest, GhostWheelsRollAndSteerFromTheMotion) {
  GameObject* g = GameObject::Create("Ghost");
  GameObject* fl = GameObject::Create("FL", &g->transform());
  GameObject* mesh = GameObject::Create("Mesh", &fl->transform());
  GhostRacer* racer = g->AddComponent<GhostRacer>();
  racer->FL = &fl->transform();
  racer->FLWheel = &mesh->transform();
  g->transform().SetRotation(Quat::Euler(0, 359, 0));
  h.frame();
  // One metre forward: 50 degrees of spin. Heading 359 -> 1 crosses 0: one frame of full lock,
  // eased 30 % of the way.
  g->transform().SetPositionAndRotation(g->transform().position() + g->transform().forward(), Quat::Euler(0, 1, 0));
  h.frame();
  EXPECT_NEAR(std::fabs(mesh->transform().localRotation.eulerAngles().x - 0.f) > 180
                  ? 360.f - mesh->transform().localRotation.eulerAngles().x
                  : mesh->transform().localRotation.eulerAngles().x,
              50.f, 0.1f);
  const float steer = fl->transform().localRotation.eulerAngles().y;
  EXPECT_NEAR(steer > 180 ? steer - 360 : steer, -45.f * 0.3f, 0.5f);
  // Standing still while paused: nothing moves.
  const Quat before = fl->transform().localRotation;
  Time::timeScale = 0;
  h.frame();
  EXPECT_EQ(fl->transform().localRotation, before);
  Time::timeScale = 1;
}

}  // namespace
}  // namespace replaytest
