// The blocker on a reward control: an overlay that covers the control while breaks are blocked
// and shows the time left. Every blocker of the process is refreshed together, so a wait that
// ends uncovers every reward control at once.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace engine {
template <class T>
class Describer;
class GameObject;
class Text;
}  // namespace engine

class ADS_Enabled : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Block;  // overlay covering the control while blocked
  engine::Ref<engine::Text> Timer;        // time left, on the overlay
  static inline std::vector<engine::Ref<ADS_Enabled>> lst;  // every blocker that has started
  int adsCount = 0;             // "AdsShowCount" at the last refresh
  engine::DateTime NextTime{};  // "NextShowAds" at the last refresh (0 = not blocked)

  // Records a completed view: the next step's block (or tomorrow 00:00 after the last step)
  // and the count, then refreshes every blocker.
  static void ShowAds();
  // Refreshes every registered blocker that still exists.
  static void Enable();

  // "hh:mm:ss" below a day, else the first eight characters of "d.hh:mm:ss".
  static std::string TimeLeftText(engine::TimeSpan left);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  static void describe(engine::Describer<ADS_Enabled>& d);

 private:
  void Refresh();
  engine::Routine CountDown();
  bool counting_ = false;
  bool registered_ = false;
};
