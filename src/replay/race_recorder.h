// The recorder of a drive: it samples the player's car about ten times a second, turns the list
// into the ghost record and back, and plays a list on a ghost car (another player's downloaded
// run, the player's own best run, or the run just finished when the results screen asks for the
// replay). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "replay/ghost_record.h"

namespace engine {
template <class T>
class Describer;
}

class GhostRacer;

class RaceRecorder : public engine::Component {
 public:
  // One timed pose of the car, as held in memory (the rotation exact; the record keeps it to 1.4°).
  struct RecPos {
    bool Smoke = false;       // a wheel made tyre smoke
    bool BreakLight = false;  // the brake lights were lit
    std::uint8_t dt = 0;      // 1/256 s since the previous sample; 0 stands for 0.1 s
    engine::Vec3 Pos;         // m, world
    engine::Quat Rot;         // world

    RecPos() = default;
    // The pose of `obj` now, `t` s after the previous sample.
    RecPos(const engine::GameObject* obj, float t, bool smoke, bool brk);
    float Dt() const { return dt == 0 ? 0.1f : static_cast<float>(dt) / 256.f; }  // s

    ghostrec::Sample ToSample() const;
    static RecPos FromSample(const ghostrec::Sample& s);
  };
  using List = std::vector<RecPos>;

  static inline engine::Ref<RaceRecorder> instance;
  // The live recorder, created from the template "RaceRecorder" when there is none.
  static RaceRecorder* Instance();
  // Destroys the live recorder's object, if any (the race HUD's end, the briefing's exit).
  static void Destroy();

  bool Enabled = true;        // master switch: off, nothing records, saves, loads or plays
  float RecDeltaTime = 0.1f;  // s of game time at least between two samples
  engine::Ref<engine::GameObject> SmokePref;   // tyre smoke put on a ghost car
  engine::Ref<engine::GameObject> RePlayPref;  // the replay controls screen
  int CarId = 0, PaintId = 0, WheelId = 0;     // of the loaded or finished record
  std::string Name;                            // pilot of that record
  int Scores = 0;                              // race score of that record
  // Start side: the race spawns the player's car 3 x Side m along the spawn point's x axis.
  static inline int Side = 1;
  static inline engine::Event<> OnPlayStop;  // a playback stopped
  // Downloaded record bytes waiting for LoadRecord (the online screen fills them); none: nothing.
  static inline std::optional<std::string> TrackData;

  bool hasRec = false;                  // a playable list is ready
  std::shared_ptr<List> RecList;        // the run being or last recorded
  std::shared_ptr<List> PlayList;       // the list being played (may be RecList itself)
  bool isRec = false;
  engine::Ref<engine::GameObject> PlayObj;  // the ghost car
  engine::Ref<GhostRacer> PlayRacer;        // its animation
  bool isPlay = false;
  // While playing: the sample the ghost moves towards. Stopped: the sample the next playback
  // starts from.
  int PlayIdx = 0;

  bool HasRec() const { return hasRec && Enabled; }
  void StartRec();
  void StopRec();
  void EnableReplay();
  void DisableReplay();
  // Writes the record of `list` to `fileName` and returns it as Base64 ("" when disabled or
  // without a player car). A bare name, or "/" and a bare name, is a file of the data folder.
  std::string SaveRecord(const List& list, const std::string& fileName);
  // The record bytes SaveRecord writes (and an online run submits) for `list`.
  std::string RecordBytes(const List& list) const;
  // Loads TrackData, giving up the frame every 0.1 s of real time. hasRec tells the outcome.
  engine::Routine LoadRecord();
  // Loads record bytes at once; false (logged, hasRec false) when they are no usable ghost.
  bool LoadRecordBytes(const std::string& bytes);
  void GetReady();
  void GetReady(engine::GameObject* Car);
  void VideoPos(int Idx);
  void PlayRec();
  void StopPlay();
  float VideoProgress() const;
  void RePlay();
  void GoReplay();
  // Moves the ghost `seconds` of record time on (back when negative), within the list; a paused
  // playback goes on from there.
  void StepPlayback(float seconds);
  // The playback has run to the last sample.
  bool AtEnd() const;
  int SampleCount() const { return PlayList ? static_cast<int>(PlayList->size()) : 0; }

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<RaceRecorder>& d);

 private:
  engine::Routine Recording();
  engine::Routine Playback();
  // Decodes `bytes` into `record` and checks it is a ghost this game can show (logged when not).
  bool Readable(const std::string& bytes, ghostrec::Record& record) const;
  bool Usable(ghostrec::Record& record) const;
  void Adopt(const ghostrec::Record& record, std::shared_ptr<List> list);
  void Place(int from, float e);
  engine::RoutineId playing_;
  float cursorE_ = 0;  // s into the segment being played (or the one the next playback starts in)
};

// Blends two rotations the short way (one is flipped when their dot product is negative), so the
// blend never passes through a zero vector; `t` is clamped to 0..1.
engine::Quat BlendRotation(const engine::Quat& a, const engine::Quat& b, float t);
