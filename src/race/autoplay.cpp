/*
 * Prepares a track scene for free practice, can let the autopilot drive it, and measures the
 * result. BeginFreePractice resets the race state, makes sure a game manager exists where cars are
 * built in, loads the scene and adds helpers that count finish-line crossings and take over the
 * car. The headless run then steps the engine in fixed frames and gathers distance, top speed and
 * drift time. FinishFreePractice adds score, credits and laps, and needs the scene still loaded,
 * since it looks up the finish line there.
 */
#include "race/autoplay.h"

#include <cmath>

#include <algorithm>

#include "environment/game_environment.h"
#include "environment/race_environment.h"
#include "platform/locale/localization.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/vehicle/components/autopilot_driver.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "platform/vehicle/components/vehicle_driver.h"
#include "race/car_link.h"
#include "platform/core/format.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/physics_link.h"

#ifdef CS_HAVE_CARS
#include "cars/game_manager.h"
#endif

namespace {

// Counts finish-line crossings of the player's car by direction, like the lap counter does,
// without ending anything: free practice has no lap counter running.
class LapTally : public engine::Component {
 public:
  // A net count: forward, back, forward gives 1, so shuttling over the line earns no laps.
  int crossings = 0;
  void OnTriggerExit(engine::Collider& other) override {
    engine::GameObject* go = physics_link::ObjectOf(other);
    // The layer is read from the root, because the collider that left the trigger may sit on a
    // child of the car.
    if (!go || go->transform().root()->gameObject()->layer != physics_link::kPlayerLayer) return;
    // Turned into the finish line's own axes, so the sign of z tells the direction however the
    // line is placed on the track; zero counts as forward.
    const engine::Vec3 v = transform().InverseTransformDirection(physics_link::RootVelocity(go));
    crossings += v.z >= 0 ? 1 : -1;
  }
};

// Hands the player's car to the autopilot (drift style) as soon as it has spawned, and
// keeps the player's keys out of it: they would fight the autopilot.
class FreePracticeAutopilot : public engine::Component {
 public:
  // The car last taken over. Comparing with it gives each car one autopilot, and a newly spawned
  // car is taken over in its turn.
  engine::Ref<engine::GameObject> piloted;
  void Update() override {
    engine::GameObject* car = RaceCarLink::Current().CarObject();
    if (!car || car == piloted.get()) return;
    piloted = engine::Ref<engine::GameObject>(car);
    for (auto* d : engine::FindObjectsOfType<engine::VehicleDriver>()) d->SetEnabled(false);
    auto* pilot = car->AddComponent<engine::AutopilotDriver>();
    pilot->style = engine::DriveStyle::Drift;
  }
};

}  // namespace

bool BeginFreePractice(const std::string& track, bool autopilot, std::string& error) {
  // Done before the scene loads, so its objects do not start on the state of an earlier race.
  RaceEnvironment::Reset();
  RaceEnvironment::isLoading = false;
  // The track's labels translate themselves as they are made, before start-up would choose
  // the language: choose it now when one was asked for.
  if (!GameEnvironment::LanguageOverride.empty()) engine::Locale().SetLanguage(GameEnvironment::LanguageOverride);
#ifdef CS_HAVE_CARS
  if (!GameManager::Instance) {
    // Started without the garage: the manager comes from the showroom, with its catalogues.
    engine::GameObject* showroom = engine::Resources::Load("Garage/Showroom");
    // If the showroom or its GameManager child is not found, a bare manager is created below, so
    // an instance exists either way.
    engine::Transform* gm = showroom ? showroom->transform().Find("GameManager") : nullptr;
    if (gm)
      engine::Instantiate(gm->gameObject());
    else
      engine::GameObject::Create("GameManager")->AddComponent<GameManager>();
  }
#endif
  if (!engine::SceneManager::LoadSceneNow(track)) {
    error = "the track scene \"" + track + "\" did not load (see the log above)";
    return false;
  }
  if (!GameGUI::Instance) {
    error = "the track scene \"" + track + "\" has no race HUD";
    return false;
  }
  // A track without a "Finish" object still runs; its lap count stays 0.
  if (engine::GameObject* finish = engine::Find("Finish")) finish->AddComponent<LapTally>();
  if (autopilot) engine::GameObject::Create("Free practice autopilot")->AddComponent<FreePracticeAutopilot>();
  return true;
}

FreePracticeResult RunAutoplayFreePractice(const std::string& track, double seconds) {
  FreePracticeResult r;
  r.track = track;
  // On failure `ok` stays false and `error` holds the reason; nothing is driven.
  if (!BeginFreePractice(track, true, r.error)) return r;
  auto* takeover = engine::FindObjectOfType<FreePracticeAutopilot>();

  const double frame = 1.0 / 60.0;
  // Adding 0.5 rounds to the nearest frame, so 10 s gives 600 frames even if the division lands
  // just below that.
  const int frames = static_cast<int>(seconds / frame + 0.5);
  engine::Vec3 lastPosition;
  bool moving = false;
  for (int i = 0; i < frames && !engine::Engine::quitRequested(); ++i) {
    engine::Engine::Frame(frame);
    engine::GameObject* g = takeover ? takeover->piloted.get() : nullptr;
    // Frames before the takeover use up time but measure nothing.
    if (!g) continue;
    if (auto* vc = g->GetComponent<engine::VehicleController>()) {
      engine::Vec3 p = g->transform().position();
      // The first sample only sets lastPosition; otherwise the stretch from the zero vector to the
      // spawn point would count as driven.
      if (moving) r.distance_m += engine::Vec3::Distance(p, lastPosition);
      moving = true;
      lastPosition = p;
      r.top_speed_kmh = std::max(r.top_speed_kmh, static_cast<double>(vc->speed()));
      // The absolute value counts slides to either side. Each qualifying frame adds 1/60 s, so 90
      // of them make 1.5 s.
      if (std::fabs(vc->driftAngle()) > 0.35f && vc->direction() > 0) r.drift_seconds += frame;
    }
  }
  FinishFreePractice(r);
  return r;
}

void FinishFreePractice(FreePracticeResult& r) {
  LapTally* tally = nullptr;
  if (engine::GameObject* finish = engine::Find("Finish")) tally = finish->GetComponent<LapTally>();
  // This comes before the isFinish test below, so a run ended by this call can be read as a
  // finished one.
  if (RaceEnvironment::isStart && GameGUI::Instance) GameGUI::Instance->Finish();
  if (RaceEnvironment::isFinish) {
    r.overall_score = RaceEnvironment::RaceScore;
    r.credits_earned = RaceEnvironment::RaceCredits;
  } else if (Drift_Score* ds = Drift_Score::Instance.get()) {
    // Banks the pending drift first; reading the totals before this would leave it out.
    ds->FinalBank();
    r.overall_score = ds->Overall_Score;
    r.credits_earned = ds->Credits_Earned;
  }
  // The first forward crossing starts lap one, so 3 crossings make 2 laps; no crossing, or a
  // negative net count, is held at 0.
  r.laps = tally ? std::max(0, tally->crossings - 1) : 0;
  r.ok = true;
}

std::string FreePracticeJson(const FreePracticeResult& r) {
  std::string name;
  for (char c : r.track) {
    // An unescaped quote would end the JSON string early and a lone backslash would alter the next
    // character, so a"b is written as a\"b.
    if (c == '"' || c == '\\') name += '\\';
    name += c;
  }
  return "{\"track\": \"" + name + "\", \"overall_score\": " + std::to_string(r.overall_score) +
         ", \"credits_earned\": " + std::to_string(r.credits_earned) + ", \"laps\": " + std::to_string(r.laps) +
         ", \"distance_m\": " + engine::Format("{0:F1}", r.distance_m) +
         ", \"top_speed_kmh\": " + engine::Format("{0:F1}", r.top_speed_kmh) +
         ", \"drift_seconds\": " + engine::Format("{0:F2}", r.drift_seconds) + "}";
}
