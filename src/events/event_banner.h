// The banner of a race series: shown on every fourth counted garage visit, and once after each
// new race of the series is won (in order), never on the first visit of a process.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/time.h"

namespace engine {
template <class T>
class Describer;
}

class JDMR_baner : public engine::Component {
 public:
  static inline bool first = true;  // true at process start

  std::vector<int> raceid;  // the series' races in order
  engine::Ref<engine::GameObject> Pnl;  // the banner panel

  // Whether the banner shows now (it removes itself otherwise); run when it starts.
  bool Decide();
  void close();

  void Start() override;
  static void describe(engine::Describer<JDMR_baner>& d);
};

// The series went on sale: before this local day the banner never shows.
engine::DateTime BannerStart();
