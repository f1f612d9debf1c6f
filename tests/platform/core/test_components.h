// Small components that write what happens to them into one shared journal.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/scene/describe.h"

namespace cstest {

// A static inside an inline function is one object for the whole program, so every test file that
// includes this header shares the same list.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

struct Recorder : engine::Component {
  std::string id = "?";
  // Counts apart from the journal, so clearing the journal does not reset it.
  int updates = 0;
  void Awake() override { Journal().push_back(id + ":Awake"); }
  void OnEnable() override { Journal().push_back(id + ":OnEnable"); }
  void Start() override { Journal().push_back(id + ":Start"); }
  void Update() override {
    ++updates;
    Journal().push_back(id + ":Update");
  }
  void OnDisable() override { Journal().push_back(id + ":OnDisable"); }
  void OnDestroy() override { Journal().push_back(id + ":OnDestroy"); }
  // Lets a scene file set the id by name.
  static void describe(engine::Describer<Recorder>& d) { d.field("id", &Recorder::id); }
};

}  // namespace cstest
