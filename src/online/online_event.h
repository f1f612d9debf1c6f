// The garage's card of the weekly online event (notices when offline or logged out, the
// count-down to next Monday 00:00 local time), and the result card of the local player or of
// the ghost raced.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Image;
}  // namespace engine

class UI_Timer;

class OnlineEvent : public engine::Component {
 public:
  static inline engine::Ref<OnlineEvent> Instance;
  engine::Ref<engine::GameObject> NoInternet, NoRegistration;  // notices
  engine::Ref<engine::GameObject> StartPref;  // the online event screen template
  engine::Ref<UI_Timer> Timer;                // count-down to the end of the week

  void Refresh();  // the card's start, again whenever the pilot panel refreshes
  void BtnPlay();
  void BtnGoReg();

  void Start() override;
  void OnDestroy() override;
  static void describe(engine::Describer<OnlineEvent>& d);

 private:
  engine::Routine PlayLater();
};

class UI_OnlinePlayer : public engine::Component {
 public:
  engine::Ref<engine::Text> Name, Scores, Credits, Position;  // each optional
  engine::Ref<engine::Image> CarPic;                          // optional
  bool Local = false;  // the local player rather than the ghost

  void Start() override;
  static void describe(engine::Describer<UI_OnlinePlayer>& d);
};
