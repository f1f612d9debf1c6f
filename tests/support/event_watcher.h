// Records which events fired with which arguments, for assertions:
//   EventWatcher w;
//   w.watch(ApplyDriftPoints::OnEnd, "OnEnd");
//   ...; EXPECT_EQ(w.count("OnEnd"), 1); EXPECT_EQ(w.last("OnEnd"), "12");
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/game_object.h"

namespace cstest {
using namespace engine;

class EventWatcher {
 public:
  EventWatcher() : owner_(GameObject::Create("__event_watcher__")) {}
  ~EventWatcher() = default;

  template <class... A>
  void watch(Event<A...>& e, const std::string& name) {
    // The handler is registered under the watcher's own object but writes through this, so the
    // watcher must stay alive and in place while the event can still fire.
    e.Add(owner_.get(), [this, name](A... args) {
      // Arguments are joined by commas, so (3, true) is recorded as "3,1". An event without
      // arguments records an empty string, which still counts as a call.
      std::ostringstream os;
      bool first = true;
      ((os << (first ? "" : ",") << Show(args), first = false), ...);
      calls_[name].push_back(os.str());
    });
  }
  int count(const std::string& name) const {
    auto it = calls_.find(name);
    return it == calls_.end() ? 0 : static_cast<int>(it->second.size());
  }
  // Also gives "" when nothing was recorded; use count to tell that from a call without arguments.
  std::string last(const std::string& name) const {
    auto it = calls_.find(name);
    return it == calls_.end() || it->second.empty() ? "" : it->second.back();
  }
  // Looking up an unknown name adds an empty list, so there is always something to refer to. The
  // reference ends with clear().
  const std::vector<std::string>& all(const std::string& name) { return calls_[name]; }
  void clear() { calls_.clear(); }

 private:
  template <class T>
  static std::string Show(const T& v) {
    // Types that cannot be streamed become "?" instead of breaking the build, so any event can be
    // watched.
    if constexpr (requires(std::ostream& o) { o << v; }) {
      std::ostringstream os;
      os << v;
      return os.str();
    } else {
      return "?";
    }
  }
  Ref<GameObject> owner_;
  std::map<std::string, std::vector<std::string>> calls_;
};

}  // namespace cstest
