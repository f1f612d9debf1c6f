/*
 * Samples the player's car into a list of timed poses, turns such a list into a ghost record and
 * back, and moves a ghost car along it. StartRec fills RecList; a loaded record, or EnableReplay
 * for the run just driven, sets PlayList and `hasRec`. GetReady then dresses a car as the ghost,
 * and PlayRec moves it, so the order is record, GetReady, PlayRec. Playback, VideoPos and
 * StepPlayback share PlayIdx and `cursorE_`. While playing, PlayIdx is the sample the ghost is
 * heading for; otherwise it is the one it stands at or has left.
 */
#include "replay/race_recorder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/race_environment.h"
#include "environment/ui_refs.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/physics/components/collider.h"
#include "platform/physics/components/rigidbody.h"
#include "platform/render/particles.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/files.h"
#include "platform/vehicle/components/skidmarks_manager.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/drift_score.h"
#include "race/game_gui.h"
#include "race/rcc.h"
#include "race/track_triggers.h"
#include "replay/ghost_racer.h"
#include "replay/replay_camera.h"

using engine::GameObject;
using engine::Log;
using engine::Quat;
using engine::Ref;
using engine::Vec3;

namespace {

// "/Race_39" is a file name in the data folder, never a path from the root; so is any relative
// name. A full path (the results screen already joins the folder) stands as given.
std::filesystem::path RecordPath(const std::string& fileName) {
  std::string name = fileName;
  // The slash has to go before the join: on a POSIX system, joining a path that starts at the root
  // would discard the data folder. A second slash marks a real path, which is kept.
  if (!name.empty() && name.front() == '/' && name.find('/', 1) == std::string::npos) name.erase(0, 1);
  std::filesystem::path p(name);
  if (p.is_relative()) return engine::DataFolder() / p;
  return p;
}

// Strips what makes a car a physical car, leaving its meshes: the controller and its drivers,
// bodies, colliders, the exhaust and wheel-collider groups. Each is switched off at once (so the
// car leaves the physics world in this frame) and removed at the end of the frame.
void StripPhysics(GameObject* car) {
  auto off = [](engine::Component* c) {
    c->SetEnabled(false);
    engine::Destroy(c);
  };
  for (auto* c : car->GetComponentsInChildren<engine::VehicleController>(true)) off(c);
  // Looks at the car object's own components only; its children are not searched for input
  // sources.
  for (auto& comp : car->components())
    if (dynamic_cast<engine::VehicleInputSource*>(comp.get())) off(comp.get());
  for (auto* c : car->GetComponentsInChildren<engine::Collider>(true)) off(c);
  for (auto* c : car->GetComponentsInChildren<engine::Rigidbody>(true)) off(c);
  // Walks a copy of the child list, so removing children cannot disturb the loop.
  for (engine::Transform* ch : std::vector<engine::Transform*>(car->transform().children()))
    if (ch->gameObject()->name == "Exhausts" || ch->gameObject()->name == "Wheel Colliders")
      engine::Destroy(ch->gameObject());
  if (engine::SkidmarksManager* s = engine::SkidmarksManager::Instance.get()) s->ClearSkidmarks();
}

// The first child of a wheel mount is taken as its mesh. An empty or absent mount gives null, and
// GhostRacer passes over such a wheel.
engine::Transform* FirstChild(const Ref<GameObject>& mount) {
  GameObject* m = mount.get();
  return m && m->transform().childCount() > 0 ? m->transform().GetChild(0) : nullptr;
}

engine::Transform* TransformOf(const Ref<GameObject>& r) { return r ? &r->transform() : nullptr; }

}  // namespace

Quat BlendRotation(const Quat& a, const Quat& bIn, float t) {
  t = std::clamp(t, 0.f, 1.f);
  Quat b = bIn;
  // A quaternion and its negative are the same rotation, so `b` is flipped to the side nearer `a`.
  // Without this, blending (0,0,0,1) halfway to (0,0,0,-1) would give all zeros, which cannot be
  // normalized, although nothing turns.
  if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

// --- samples -------------------------------------------------------------------------------------

RaceRecorder::RecPos::RecPos(const GameObject* obj, float t, bool smoke, bool brk)
    : Smoke(smoke), BreakLight(brk), dt(ghostrec::DtByte(t)) {
  // Without an object the pose keeps its defaults; the flags and the time are already set. The
  // time is rounded to its byte even in memory, so a run replayed at once has the same timing as
  // one loaded from a file.
  if (!obj) return;
  Pos = obj->transform().position();
  Rot = obj->transform().rotation();
}

ghostrec::Sample RaceRecorder::RecPos::ToSample() const {
  ghostrec::Sample s;
  s.smoke = Smoke;
  s.brakeLight = BreakLight;
  s.dt = dt;
  s.pos[0] = Pos.x;
  s.pos[1] = Pos.y;
  s.pos[2] = Pos.z;
  // Positions travel exactly, but angles fall to steps of about 1.4 degrees. A replay of the run
  // just driven uses the full rotations in the list, a loaded ghost the coarse ones.
  const Vec3 e = Rot.eulerAngles();
  s.rot[0] = ghostrec::AngleByte(e.x);
  s.rot[1] = ghostrec::AngleByte(e.y);
  s.rot[2] = ghostrec::AngleByte(e.z);
  return s;
}

RaceRecorder::RecPos RaceRecorder::RecPos::FromSample(const ghostrec::Sample& s) {
  RecPos p;
  p.Smoke = s.smoke;
  p.BreakLight = s.brakeLight;
  p.dt = s.dt;
  p.Pos = {s.pos[0], s.pos[1], s.pos[2]};
  p.Rot = Quat::Euler(ghostrec::ByteAngle(s.rot[0]), ghostrec::ByteAngle(s.rot[1]), ghostrec::ByteAngle(s.rot[2]));
  return p;
}

// --- life ------------------------------------------------------------------------------------------

RaceRecorder* RaceRecorder::Instance() {
  // Makes the recorder on first use, from the template if there is one and else as a bare object.
  // `instance` is not set here but in Awake.
  if (RaceRecorder* r = instance.get()) return r;
  GameObject* go = nullptr;
  if (engine::Resources::Exists("RaceRecorder"))
    if (GameObject* t = engine::Resources::Load("RaceRecorder")) go = engine::Instantiate(t);
  if (!go) {
    Log::ErrorOnce("no-recorder-template", "No resource template \"RaceRecorder\"; the recorder runs without smoke or replay controls");
    go = GameObject::Create("RaceRecorder");
  }
  RaceRecorder* r = go->GetComponent<RaceRecorder>();
  // Covers the bare object and also a template that lacks the component.
  if (!r) r = go->AddComponent<RaceRecorder>();
  return r;
}

void RaceRecorder::Destroy() {
  RaceRecorder* r = instance.get();
  if (!r) return;
  // Forgotten at once, so whoever asks next in this frame gets a fresh recorder.
  instance.reset();
  engine::Destroy(r->gameObject());
}

void RaceRecorder::Awake() {
  // The first recorder to wake stays registered; a later one does not push it out.
  if (!instance) instance = Ref<RaceRecorder>(this);
  Side = RaceEnvironment::isRace ? 1 : 0;
}

void RaceRecorder::OnDestroy() {
  // Destroy has already cleared `instance`, and a fresh recorder may hold it by now. The
  // comparison keeps this late ending from clearing the new one.
  if (instance.get() == this) instance.reset();
  // After GoReplay this is the player's own car, which then goes with the recorder.
  if (GameObject* ghost = PlayObj.get()) engine::Destroy(ghost);
}

// --- recording -----------------------------------------------------------------------------------

void RaceRecorder::StartRec() {
  if (!Enabled) return;
  // A new list instead of a cleared one: PlayList may share the old one, and it must stay whole
  // there.
  RecList = std::make_shared<List>();
  // Set before the routine starts, because Recording ends as soon as it finds the flag down.
  isRec = true;
  StartRoutine(Recording());
}

void RaceRecorder::StopRec() {
  // Recording sees the flag at its next check and ends. RecList stays, so the run can be saved or
  // replayed afterwards.
  if (Enabled && isRec) isRec = false;
}

engine::Routine RaceRecorder::Recording() {
  if (!Enabled || !CarManager::Instance) co_return;
  // The list is held here too: a new StartRec gives RecList a new one, this routine keeps filling its own.
  std::shared_ptr<List> list = RecList;
  float e = 0;
  // The start pose, with time 0. Playback takes a segment's length from its later sample, so the
  // first sample's time is not used.
  list->emplace_back(CarManager::Instance->gameObject(), 0.f, false, false);
  while (isRec && CarManager::Instance && RecList == list) {
    co_await engine::NextFrame();
    e += engine::Time::deltaTime;
    CarManager* car = CarManager::Instance.get();
    // Samples fall on frames, so the gap is at least RecDeltaTime and usually a little more. With
    // 0.1 s and frames of 0.04 s, one is taken at 0.12 s. The whole gap is stored with the sample,
    // which is why `e` restarts at 0 and carries no rest.
    if (e >= RecDeltaTime && car) {
      list->emplace_back(car->gameObject(), e, car->Smoke(), car->Light());
      e = 0;
    }
  }
  // Reached with the flag still up when the car is gone. If StartRec has begun another list, the
  // flag belongs to that recording and is left alone.
  if (Enabled && isRec && RecList == list) isRec = false;
}

// Makes the run just driven the one to play, with the score, name and parts a loaded record would
// bring. The list is shared, not copied. PlayIdx is left as it is; GetReady sets it to 0 when
// there are samples.
void RaceRecorder::EnableReplay() {
  hasRec = true;
  if (!RecList) RecList = std::make_shared<List>();
  PlayList = RecList;
  Scores = RaceEnvironment::RaceScore;
  Name = MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
  if (CarManager* car = CarManager::Instance.get()) {
    CarId = car->Car_ID;
    WheelId = car->Wheel_ID;
    PaintId = car->Paint_ID;
  }
}

// Blocks GetReady and PlayRec by way of `hasRec`. The list and the ghost car stay, and a playback
// already running goes on, since it watches `isPlay`.
void RaceRecorder::DisableReplay() {
  hasRec = false;
  Scores = WheelId = CarId = PaintId = 0;
  Name.clear();
}

// --- the record ------------------------------------------------------------------------------------

std::string RaceRecorder::RecordBytes(const List& list) const {
  // Only the samples come from `list`. Score, name and car are read from the present state, so
  // call this before the next race changes them. Without a player's car the three ids stay 0.
  ghostrec::Record r;
  r.score = RaceEnvironment::RaceScore;
  r.name = MyPlayerPrefs::GetString(PrefKeys::CurentName, PrefKeys::kDefaultName);
  // Negated for the reader: a run driven from side 1 is stored as -1, and Adopt takes that value
  // unchanged. Side 0 stays 0.
  r.side = -Side;
  if (CarManager* car = CarManager::Instance.get()) {
    r.car = car->Car_ID;
    r.wheel = car->Wheel_ID;
    r.paint = car->Paint_ID;
  }
  r.samples.reserve(list.size());
  for (const RecPos& p : list) r.samples.push_back(p.ToSample());
  return ghostrec::Encode(r);
}

std::string RaceRecorder::SaveRecord(const List& list, const std::string& fileName) {
  // An empty string tells the caller that there is no record.
  if (!Enabled || !CarManager::Instance) return {};
  const std::string bytes = RecordBytes(list);
  const std::filesystem::path path = RecordPath(fileName);
  std::string error;
  // The text returned is made from the bytes in memory: a failed write costs the file, not the submission.
  if (!engine::WriteWholeFileAtomic(path, bytes, &error)) Log::Error("Ghost record {0} not saved: {1}", path.string(), error);
  return ghostrec::ToBase64(bytes);
}

// Without a known car there is nothing to build, so the record is refused. An unknown wheel or
// paint only changes the look and becomes 0 in `r` itself, so this must run before Adopt copies
// the ids. Without a GameManager those two pass unchecked.
bool RaceRecorder::Usable(ghostrec::Record& r) const {
  if (!GameEnvironment::GetCarByIdx(r.car)) {
    Log::Error("Ghost record of {0}: car {1} is not in this game; the race runs without a ghost", r.name, r.car);
    return false;
  }
  if (GameManager* gm = GameManager::Instance.get()) {
    if (r.wheel < 0 || r.wheel >= static_cast<int>(gm->WheelsList.size())) {
      Log::Warning("Ghost record of {0}: unknown wheel {1}; fitting wheel 0", r.name, r.wheel);
      r.wheel = 0;
    }
    if (r.paint < 0 || r.paint >= static_cast<int>(gm->Car_Colors.size())) {
      Log::Warning("Ghost record of {0}: unknown paint {1}; painting with paint 0", r.name, r.paint);
      r.paint = 0;
    }
  }
  return true;
}

// Both loaders call this with a finished list, so `hasRec` does not turn true over half a record.
// The position goes back to the start, since an old index may lie outside the new list.
void RaceRecorder::Adopt(const ghostrec::Record& r, std::shared_ptr<List> list) {
  Scores = r.score;
  Name = r.name;
  Side = r.side;  // the loading player starts opposite the recorded car
  CarId = r.car;
  WheelId = r.wheel;
  PaintId = r.paint;
  PlayList = std::move(list);
  PlayIdx = 0;
  cursorE_ = 0;
  hasRec = true;
}

bool RaceRecorder::Readable(const std::string& bytes, ghostrec::Record& r) const {
  ghostrec::DecodeInfo info;
  std::string error;
  if (!ghostrec::Decode(bytes, r, error, &info)) {
    Log::Error("Ghost record rejected: {0}; the race runs without a ghost", error);
    return false;
  }
  // A note means samples were dropped, not that the record failed; what is left is used.
  if (!info.note.empty()) Log::Warning("Ghost record of {0}: {1}", r.name, info.note);
  return Usable(r);
}

bool RaceRecorder::LoadRecordBytes(const std::string& bytes) {
  // Cleared before any test, so a failed load also turns off the ghost held before.
  hasRec = false;
  ghostrec::Record r;
  if (!Enabled || bytes.empty() || !Readable(bytes, r)) return false;
  auto list = std::make_shared<List>();
  list->reserve(r.samples.size());
  for (const ghostrec::Sample& s : r.samples) list->push_back(RecPos::FromSample(s));
  // A record without samples is adopted too; Playback then ends at once.
  Adopt(r, std::move(list));
  return true;
}

// Does the work of LoadRecordBytes on TrackData, spread over frames. `hasRec` stays false until
// Adopt, so GetReady and PlayRec do nothing in the meantime. The decoded record is the routine's
// own and does not depend on TrackData after the first step.
engine::Routine RaceRecorder::LoadRecord() {
  hasRec = false;
  if (!Enabled || !TrackData || TrackData->empty()) co_return;
  ghostrec::Record r;
  if (!Readable(*TrackData, r)) co_return;
  auto list = std::make_shared<List>();
  list->reserve(r.samples.size());
  double since = engine::Time::realtimeSinceStartup;
  for (const ghostrec::Sample& s : r.samples) {
    list->push_back(RecPos::FromSample(s));
    // Measured in real time, because the loop may run long within a single frame. After more than
    // 0.1 s of work it yields and starts a new measure.
    if (engine::Time::realtimeSinceStartup - since > 0.1) {
      co_await engine::NextFrame();  // a long record must not stall the game
      since = engine::Time::realtimeSinceStartup;
    }
  }
  Adopt(r, std::move(list));
}

// --- the ghost car ----------------------------------------------------------------------------------

void RaceRecorder::GetReady() {
  if (!Enabled || !hasRec) return;
  const std::string path = CarResourcePath(CarId);
  GameObject* t = engine::Resources::Exists(path) ? engine::Resources::Load(path) : nullptr;
  if (!t) {
    Log::Error("No car template \"{0}\" for the ghost of {1}; the race runs without a ghost", path, Name);
    return;
  }
  Vec3 pos;
  Quat rot;
  // The ghost appears at its first recorded pose; without samples the default pose is used.
  if (PlayList && !PlayList->empty()) {
    pos = PlayList->front().Pos;
    rot = PlayList->front().Rot;
  }
  GameObject* car = engine::Instantiate(t, pos, rot);
  if (!car) return;
  car->name = "Ghost_" + std::to_string(CarId);
  car->tag = "Untagged";  // not the player's car for anything that looks for it by tag
  GetReady(car);
}

void RaceRecorder::GetReady(GameObject* Car) {
  if (!Enabled || !hasRec || !Car) return;
  // A former ghost is removed, but preparing the same car again must not destroy it.
  if (GameObject* old = PlayObj.get(); old && old != Car) engine::Destroy(old);
  PlayObj = Ref<GameObject>(Car);

  GhostRacer* g = Car->GetComponent<GhostRacer>();
  if (!g) g = Car->AddComponent<GhostRacer>();
  if (CarManager* cm = Car->GetComponent<CarManager>()) {
    cm->Paint_ID = PaintId;
    cm->Wheel_ID = WheelId;
    cm->Update_Color();
    // The wheels are fitted before FirstChild reads the mounts below, so the meshes found are the
    // ones that will roll.
    cm->Update_Wheels();
    cm->SetName(Name);
    cm->SetEnabled(false);
    for (const Ref<GameObject>* m : {&cm->Wheel_Position_FL, &cm->Wheel_Position_RL, &cm->Wheel_Position_FR, &cm->Wheel_Position_RR})
      if (GameObject* mount = m->get()) {
        // The car may come straight from driving, so rotation left on the mounts and their parent
        // is cleared; the replay starts with straight wheels.
        if (engine::Transform* p = mount->transform().parent()) p->localRotation = Quat::identity();
        mount->transform().localRotation = Quat::identity();
      }
    g->FLWheel = FirstChild(cm->Wheel_Position_FL);
    g->FRWheel = FirstChild(cm->Wheel_Position_FR);
    g->RLWheel = FirstChild(cm->Wheel_Position_RL);
    g->RRWheel = FirstChild(cm->Wheel_Position_RR);
    // Our cars' wheel mounts share one parent, and the car model turns each front mount to steer;
    // the front mounts are therefore the steering pivots.
    g->FL = TransformOf(cm->Wheel_Position_FL);
    g->FR = TransformOf(cm->Wheel_Position_FR);
    g->BreakLight = cm->StopLight;
  }
  PlayRacer = Ref<GhostRacer>(g);
  // Comes after the CarManager block, which still works on the complete car.
  StripPhysics(Car);
  // The car's own wheel smoke rated its live slip; a replay starts clean and smokes as recorded.
  for (engine::ParticleSystem* ps : Car->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    ps->emissionEnabled = false;
    ps->Clear();
  }

  if (GameObject* pref = SmokePref.get()) {
    GameObject* smoke = engine::Instantiate(pref, &Car->transform());
    smoke->transform().localPosition = {0, 0, -1.5f};  // 1.5 m behind the car's origin
    smoke->transform().localRotation = Quat::identity();
    g->PSSmoke = smoke->GetComponentInChildren<engine::ParticleSystem>(true);
    // Off until Playback sets it from the samples.
    g->Smoke(false);
  }
  // Needs PlayObj and PlayRacer, which are set above. It also returns PlayIdx and `cursorE_` to
  // the start.
  if (PlayList && !PlayList->empty()) VideoPos(0);
  // Needed when there are no samples as well, since VideoPos is then not called.
  g->ResetPose();
}

// --- playback --------------------------------------------------------------------------------------

void RaceRecorder::Place(int from, float e) {
  GameObject* car = PlayObj.get();
  if (!car || !PlayList || PlayList->empty()) return;
  const int n = static_cast<int>(PlayList->size());
  from = std::clamp(from, 0, n - 1);
  const RecPos& a = (*PlayList)[static_cast<size_t>(from)];
  // The last sample has no successor to blend with, so the ghost stands on it.
  if (from + 1 >= n || e <= 0) {
    car->transform().SetPositionAndRotation(a.Pos, a.Rot);
    return;
  }
  const RecPos& b = (*PlayList)[static_cast<size_t>(from + 1)];
  // The time between two samples is stored with the later one. Dt() is never 0, since a 0 byte
  // stands for 0.1 s, so the division holds. With 0.05 s passed and a byte of 25, the ghost is
  // about 51% of the way.
  const float f = std::clamp(e / b.Dt(), 0.f, 1.f);
  car->transform().SetPositionAndRotation(Vec3::Lerp(a.Pos, b.Pos, f), BlendRotation(a.Rot, b.Rot, f));
}

void RaceRecorder::VideoPos(int Idx) {
  const int n = SampleCount();
  if (n == 0) return;
  // An index outside the list lands on the nearest end.
  PlayIdx = std::clamp(Idx, 0, n - 1);
  cursorE_ = 0;
  Place(PlayIdx, 0);
  // Follows Place, so the jump is not taken for distance driven, which would spin the wheels.
  if (GhostRacer* g = PlayRacer.get()) g->ResetPose();
  if (isPlay) {
    if (GhostRacer* g = PlayRacer.get()) g->ClearSmoke();
    // The old routine is stopped first; two at once would both advance PlayIdx and `cursorE_`. The
    // new one takes PlayIdx as the sample to leave from.
    StopRoutine(playing_);
    playing_ = StartRoutine(Playback());
  }
}

void RaceRecorder::PlayRec() {
  if (!Enabled || !hasRec || isPlay) return;
  // Raised before the routine starts, because Playback tests it and lowers it itself when there is
  // nothing to play.
  isPlay = true;
  playing_ = StartRoutine(Playback());
}

void RaceRecorder::StopPlay() {
  // Makes the event fire once per playback. After a stop from outside, Playback still leaves its
  // loop and calls this again, and that call ends here.
  if (!Enabled || !isPlay) return;
  isPlay = false;
  OnPlayStop.Invoke();
}

engine::Routine RaceRecorder::Playback() {
  std::shared_ptr<List> list = PlayList;  // held: the list outlives a swap while this plays
  if (!Enabled || !list || list->size() < 2) {
    isPlay = false;  // nothing to play: no movement and no stop event
    co_return;
  }
  const int n = static_cast<int>(list->size());
  // From the sample to leave to the sample to head for. With 5 samples, 0 becomes 1; 4 is pulled
  // back to 3 and becomes 4, where the loop below ends at once.
  PlayIdx = std::clamp(PlayIdx, 0, n - 2) + 1;
  // Ends when PlayIdx reaches the last index, the same condition AtEnd tests, or when the ghost
  // car is gone.
  while (isPlay && PlayIdx < n - 1 && PlayObj) {
    const RecPos& a = (*list)[static_cast<size_t>(PlayIdx - 1)];
    const RecPos& b = (*list)[static_cast<size_t>(PlayIdx)];
    const float segment = b.Dt();
    const float f = std::clamp(cursorE_ / segment, 0.f, 1.f);
    PlayObj->transform().SetPositionAndRotation(Vec3::Lerp(a.Pos, b.Pos, f), BlendRotation(a.Rot, b.Rot, f));
    if (GhostRacer* g = PlayRacer.get()) {
      g->Smoke(b.Smoke);
      g->Brake(b.BreakLight);
    }
    // Looks one frame ahead. With a segment of 0.1 s, the cursor at 0.09 and frames of 0.02 s, the
    // cursor drops to -0.01 and the next frame brings it to 0.01 in the new segment, so no time is
    // lost. At most one segment is passed in a frame; a longer rest stays in the cursor, and the
    // clamp above holds the ghost at the segment's end.
    if (cursorE_ + engine::Time::deltaTime >= segment) {
      cursorE_ -= segment;
      ++PlayIdx;
    }
    co_await engine::NextFrame();
    cursorE_ += engine::Time::deltaTime;  // game time: the replay follows slow motion and pause
  }
  cursorE_ = 0;
  if (GhostRacer* g = PlayRacer.get()) {
    g->Smoke(false);
    g->Brake(false);
  }
  // Raises the stop event at the natural end; after an outside stop it does nothing.
  StopPlay();
}

// Moves the ghost by `seconds`, forward or back, across as many segments as that takes. A running
// Playback goes on from the new place without a restart, since it reads PlayIdx and `cursorE_`
// afresh each frame.
void RaceRecorder::StepPlayback(float seconds) {
  const int n = SampleCount();
  if (n < 2) return;
  int from = isPlay ? PlayIdx - 1 : PlayIdx;
  from = std::clamp(from, 0, n - 2);
  float e = cursorE_ + seconds;
  auto segment = [&](int i) { return (*PlayList)[static_cast<size_t>(i + 1)].Dt(); };
  // With segments of 0.1 s, leaving sample 2 at 0.04 and moving 0.25 gives 0.29, which ends at
  // 0.09 after sample 4.
  while (e >= segment(from) && from < n - 2) {
    e -= segment(from);
    ++from;
  }
  // Backward from the same place by 0.1 gives -0.06, which becomes 0.04 after sample 1.
  while (e < 0 && from > 0) {
    --from;
    e += segment(from);
  }
  // Beyond either end of the list the ghost stops on the border of the first or last segment.
  e = std::clamp(e, 0.f, segment(from));
  PlayIdx = isPlay ? from + 1 : from;
  cursorE_ = e;
  Place(from, e);
}

bool RaceRecorder::AtEnd() const { return SampleCount() > 0 && PlayIdx >= SampleCount() - 1; }

float RaceRecorder::VideoProgress() const {
  const int n = SampleCount();
  // Fewer than three samples leave the slider no range to show.
  if (n < 3) return 0;
  // Stays below 1: with 100 samples the last index gives 0.99. AtEnd, not this value, tells that
  // the end is reached.
  return static_cast<float>(PlayIdx) / static_cast<float>(n);
}

// --- the replay of the run just finished ---------------------------------------------------------------

void RaceRecorder::RePlay() { GoReplay(); }

void RaceRecorder::GoReplay() {
  Log::Info("GoReplay!!!");
  GameGUI* hud = GameGUI::Instance.get();
  // Checked before anything changes, so without the race display there is no replay.
  if (!hud) return;
  EnableReplay();
  hud->gameObject()->SetActive(false);
  if (RCC* rcc = RCC::Instance.get()) Show(rcc->CarControlUI, false);
  if (GameObject* pref = RePlayPref.get()) engine::Instantiate(pref);
  Log::Info("GetReady!!!");
  CarManager* car = CarManager::Instance.get();
  // The player's own car becomes the ghost and loses its physics. EnableReplay has to come first,
  // because GetReady returns while `hasRec` is false, and the camera comes after, because it is
  // given the PlayObj set here.
  if (car) GetReady(car->gameObject());
  ReplayCamera::Begin(PlayObj.get());
  if (Drift_Score* ds = Drift_Score::Instance.get()) {
    ds->CancelInvoke();
    ds->SetEnabled(false);
  }
  BlockActivator::DeActivate();
}

void RaceRecorder::describe(engine::Describer<RaceRecorder>& d) {
  d.field("Enabled", &RaceRecorder::Enabled, "master switch (true)");
  d.field("RecDeltaTime", &RaceRecorder::RecDeltaTime, "s of game time at least between samples (0.1)");
  d.field("SmokePref", &RaceRecorder::SmokePref, "tyre smoke template of a ghost car");
  d.field("RePlayPref", &RaceRecorder::RePlayPref, "replay controls template");
  d.method("StartRec", &RaceRecorder::StartRec);
  d.method("StopRec", &RaceRecorder::StopRec);
  d.method("EnableReplay", &RaceRecorder::EnableReplay);
  d.method("DisableReplay", &RaceRecorder::DisableReplay);
  d.method("PlayRec", &RaceRecorder::PlayRec);
  d.method("StopPlay", &RaceRecorder::StopPlay);
  d.method("RePlay", &RaceRecorder::RePlay);
}
