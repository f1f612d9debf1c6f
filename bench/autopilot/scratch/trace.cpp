/*
 * Drives one free practice run headless under the autopilot and prints its telemetry to stdout.
 * Track, car, length in seconds and row interval come as optional positional arguments. The save
 * folder, type registration and backend are set up before the run begins; then the loop steps the
 * engine at a fixed 1/60 s and samples the car after each frame. The corner list is printed once,
 * just before the first row, and the score and hit count close the output.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "app/register_all.h"
#include "cars/game_manager.h"
#include "cars/car_manager.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/backend/headless/headless_backend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/storage/data_folder.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/autoplay.h"
#include "race/car_link.h"
#include "race/drift_score.h"
using namespace engine;
int main(int argc, char** argv) {
  std::string track = argc > 1 ? argv[1] : "track_1";
  int car = argc > 2 ? atoi(argv[2]) : 0;
  double secs = argc > 3 ? atof(argv[3]) : 90;
  double every = argc > 4 ? atof(argv[4]) : 0.25;
  char tmpl[] = "/tmp/cs-trace-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  setenv("XDG_DATA_HOME", dir, 1);
  SetDataFolderOverride(dir);
  Log::SetEcho(false);
  RegisterAllTypes();
  HeadlessBackend hb;
  Engine::SetBackend(&hb);
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, car);
  int hits = 0;
  // Prints at the moment of contact, so a HIT line falls between the rows around it.
  CarManager::OnCarHit.Add([&](CarManager&) { if (Drift_Score::Instance) { ++hits; std::printf("HIT\n"); } });
  std::string err;
  BeginFreePractice(track, true, err);
  const double frame = 1.0 / 60;
  int frames = secs / frame;
  double next = 0;
  for (int i = 0; i < frames; ++i) {
    Engine::Frame(frame);
    GameObject* g = RaceCarLink::Current().CarObject();
    if (!g) continue;
    auto* ad = g->GetComponent<AutopilotDriver>();
    auto* vc = g->GetComponent<VehicleController>();
    // Skipped frames still use up the run's length, and t counts them too.
    if (!ad || !vc || !ad->autopilot() || !vc->car()) continue;
    double t = i * frame;
    if (t < next) continue;
    // Steps from the last due time, not from t, so rounding to whole frames does not add up: at
    // 0.04 s, rows fall on frames 0, 3, 5 and 8.
    next += every;
    const Autopilot* ap = ad->autopilot();
    static bool shown = false;
    if (!shown) { shown = true; for (auto& c : ap->corners()) std::printf("corner %.0f-%.0f sign %+.0f peak %.3f turn %.2f drift %d linked %d\n", c.start, c.end, c.sign, c.peak, c.turn, c.drifted, c.linked); }
    const Car* c = vc->car();
    const TrackLine* tl = FindObjectOfType<TrackLine>();
    const RacingLine& line = tl->line();
    int ni = ap->nearestIndex();
    const auto& p = line.points[ni];
    Vec3 off = c->position() - p.position;
    Vec3 right = Vec3::Cross(Vec3::up(), p.tangent);
    // Positive on the side opposite to up x tangent: with up +y and tangent +z, a car 2 m towards
    // +x reads -2.0.
    float lat = -Vec3::Dot(off, right);
    // Includes the drift still in progress, so this column can exceed Overall_Score.
    float score = Drift_Score::Instance ? Drift_Score::Instance->Overall_Score + Drift_Score::Instance->Current_Drift_Score : 0;
    std::printf("%6.2f s=%6.1f lat=%+5.1f v=%5.1f b=%+5.2f ph=%d en=%d st=%+5.2f g=%4.2f br=%4.2f hb=%3.1f k=%+6.3f vt=%5.1f gear=%d sc=%.0f\n", t, p.distance, lat,
                c->kmh(), c->driftAngle(), (int)ap->phase(), (int)ap->entry(), c->input.steer, c->input.gas, c->input.brake, c->input.handbrake,
                p.curvature, ap->targetSpeed() * 3.6f, c->gear(), score);
  }
  // FinalBank has to come before Overall_Score is read for the closing line.
  if (Drift_Score::Instance) { Drift_Score::Instance->FinalBank(); std::printf("score %d hits %d\n", Drift_Score::Instance->Overall_Score, hits); }
  Engine::ResetWorld();
  return 0;
}
