// The track page: tracks 2 to 11 are bought with credits before they can be chosen; track 1 is
// always open. A blocker covers each locked track.
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
}

class Tracks : public engine::Component {
 public:
  static constexpr int kTracks = 11;

#define CS_TRACK_FIELDS(n)                          \
  engine::Ref<engine::GameObject> Track_##n;         \
  engine::Ref<engine::GameObject> Track_##n##_Blocker; \
  int Track_##n##_Lock = 0; /* 1 = bought */         \
  int Track_##n##_Price = 0; /* credits */
  CS_TRACK_FIELDS(1) CS_TRACK_FIELDS(2) CS_TRACK_FIELDS(3) CS_TRACK_FIELDS(4) CS_TRACK_FIELDS(5)
  CS_TRACK_FIELDS(6) CS_TRACK_FIELDS(7) CS_TRACK_FIELDS(8) CS_TRACK_FIELDS(9) CS_TRACK_FIELDS(10)
  CS_TRACK_FIELDS(11)
#undef CS_TRACK_FIELDS
  engine::Ref<engine::GameObject> Player_Money;  // the game manager's object, found at start

  void buy_track_2() { Buy(2); }
  void buy_track_3() { Buy(3); }
  void buy_track_4() { Buy(4); }
  void buy_track_5() { Buy(5); }
  void buy_track_6() { Buy(6); }
  void buy_track_7() { Buy(7); }
  void buy_track_8() { Buy(8); }
  void buy_track_9() { Buy(9); }
  void buy_track_10() { Buy(10); }
  void buy_track_11() { Buy(11); }

  // Track n's lock (1 bought) and price; n = 1..11.
  int& Lock(int n);
  int& Price(int n);
  engine::GameObject* Blocker(int n);

  void Start() override;
  static void describe(engine::Describer<Tracks>& d);

 private:
  void Buy(int n);
  bool priceOk_[kTracks + 1] = {};
};
