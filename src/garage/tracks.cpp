/*
 * Keeps the lock state of the tracks and sells them for credits. Start loads the saved locks and
 * checks the scene's prices, and Buy relies on both, so Start must have run before a buy button is
 * pressed. The numbered fields of the class are reached through a table of member pointers, which
 * lets one loop and one Buy serve them all. A purchase changes the stored lock, the lock in
 * memory, the blocker and the player's credits together.
 */
#include "garage/tracks.h"

#include <string>

#include "cars/game_manager.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"

namespace {
// The members belonging to one track, as pointers to members, so that code can pick them by track
// number.
struct TrackMembers {
  engine::Ref<engine::GameObject> Tracks::*entry;
  engine::Ref<engine::GameObject> Tracks::*blocker;
  int Tracks::*lock;
  int Tracks::*price;
};
#define CS_TRACK(n) {&Tracks::Track_##n, &Tracks::Track_##n##_Blocker, &Tracks::Track_##n##_Lock, &Tracks::Track_##n##_Price}
// Entry 0 is an empty filler so that the track number is the index: kMembers[3] leads to Track_3
// and its blocker, lock and price. A new track needs an entry here, a larger kTracks, and its
// fields and describe entry.
const TrackMembers kMembers[Tracks::kTracks + 1] = {
    {}, CS_TRACK(1), CS_TRACK(2), CS_TRACK(3), CS_TRACK(4), CS_TRACK(5), CS_TRACK(6),
    CS_TRACK(7), CS_TRACK(8), CS_TRACK(9), CS_TRACK(10), CS_TRACK(11)};
#undef CS_TRACK
}  // namespace

// These accessors do not check n. Entry 0 holds null member pointers, so n must be 1 to kTracks.
int& Tracks::Lock(int n) { return this->*kMembers[n].lock; }
int& Tracks::Price(int n) { return this->*kMembers[n].price; }
engine::GameObject* Tracks::Blocker(int n) { return (this->*kMembers[n].blocker).get(); }

void Tracks::Start() {
  if (GameManager* gm = GameManager::Instance.get()) Player_Money = engine::Ref<engine::GameObject>(gm->gameObject());
  Lock(1) = 1;  // the first track is always open
  if (engine::GameObject* b = Blocker(1)) b->SetActive(false);
  for (int n = 2; n <= kTracks; ++n) {
    // The stored value replaces whatever lock the scene data held; a track with nothing stored
    // counts as locked.
    Lock(n) = MyPlayerPrefs::GetInt(PrefKeys::TrackLock(n), 0);
    // Zero is a valid price. A negative one would pass the credit check in Buy and add credits
    // when subtracted, so such a track is barred from sale.
    priceOk_[n] = Price(n) >= 0;
    if (!priceOk_[n])
      engine::Log::Error("Track {0} has a negative price ({1}) in the scene; it cannot be bought", n, Price(n));
    if (engine::GameObject* b = Blocker(n); b && Lock(n) == 1) b->SetActive(false);
  }
}

void Tracks::Buy(int n) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || n < 2 || n > kTracks) return;
  // A bought track stays bought: it is never paid for twice.
  if (Lock(n) == 1 || !priceOk_[n]) return;
  const int price = Price(n);
  if (gm->Player_Money() >= price) {
    // The lock is stored under the same key that Start reads. Save_Game comes last, once the lock
    // and the balance have both changed.
    MyPlayerPrefs::SetInt(PrefKeys::TrackLock(n), 1);
    Lock(n) = 1;
    if (engine::GameObject* b = Blocker(n)) b->SetActive(false);
    gm->Player_Money(gm->Player_Money() - price);
    gm->Save_Game();
  }
  if (gm->Player_Money() < price) gm->OpenShop();
}

void Tracks::describe(engine::Describer<Tracks>& d) {
#define CS_DESCRIBE_TRACK(n)                                                \
  d.field("Track_" #n, &Tracks::Track_##n)                                  \
      .field("Track_" #n "_Blocker", &Tracks::Track_##n##_Blocker)          \
      .field("Track_" #n "_Lock", &Tracks::Track_##n##_Lock, "1 = bought")  \
      .field("Track_" #n "_Price", &Tracks::Track_##n##_Price, "credits");
  // Each use expands to the four fields of one track, named by number, such as "Track_3_Price".
  CS_DESCRIBE_TRACK(1) CS_DESCRIBE_TRACK(2) CS_DESCRIBE_TRACK(3) CS_DESCRIBE_TRACK(4) CS_DESCRIBE_TRACK(5)
  CS_DESCRIBE_TRACK(6) CS_DESCRIBE_TRACK(7) CS_DESCRIBE_TRACK(8) CS_DESCRIBE_TRACK(9) CS_DESCRIBE_TRACK(10)
  CS_DESCRIBE_TRACK(11)
#undef CS_DESCRIBE_TRACK
  d.method("buy_track_2", &Tracks::buy_track_2).method("buy_track_3", &Tracks::buy_track_3)
      .method("buy_track_4", &Tracks::buy_track_4).method("buy_track_5", &Tracks::buy_track_5)
      .method("buy_track_6", &Tracks::buy_track_6).method("buy_track_7", &Tracks::buy_track_7)
      .method("buy_track_8", &Tracks::buy_track_8).method("buy_track_9", &Tracks::buy_track_9)
      .method("buy_track_10", &Tracks::buy_track_10).method("buy_track_11", &Tracks::buy_track_11);
}
