// An event bound in data to operations of components by name, with an
// optional constant argument; widgets raise it (a click, a new slider value)
// and code may add listeners of its own.
//
//   "onClick": [{"target": "GarageManager", "call": "Menu_Manager.SlideCarrer", "arg": 2}]
//
// "target" is an object path within the same file; {"find": NAME} instead
// names an object found at call time (one kept across scene loads, say).
#pragma once

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/reflect.h"
#include "platform/scene/codec.h"

namespace engine {

struct PersistentCall {
  Ref<GameObject> target;
  std::string findName;  // looked up when called, instead of target
  std::string typeName;
  std::string method;
  CallArg arg;  // monostate: pass the widget's value, if any
};

class BoundEvent {
 public:
  std::vector<PersistentCall> calls;
  Event<const CallArg&> listeners;

  // Calls every bound operation, then every listener. `value` is what the
  // widget reports (slider value, toggle state, text), used by calls
  // without a constant argument.
  void Invoke(const CallArg& value = {});
  int GetPersistentEventCount() const { return static_cast<int>(calls.size()); }
  Subscription AddListener(std::function<void()> fn);
  Subscription AddListener(Object* owner, std::function<void()> fn);
  void RemoveListener(Subscription s) { listeners.Remove(s); }
  void RemoveAllListeners() { listeners.Clear(); }
};

template <>
struct Codec<BoundEvent> {
  static void read(const Json& j, BoundEvent& v, LoadContext& ctx);
  static void write(const BoundEvent& v, Json& out);
  static void copy(BoundEvent& d, const BoundEvent& s, CloneContext& ctx);
};

}  // namespace engine
