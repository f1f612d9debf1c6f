// The gamepad remapping screen: asks for each action in turn and takes the first button
// pressed or stick moved clearly away from rest. Holding the mouse button or touching the
// screen leaves at once; what was assigned so far stays saved.
#pragma once

#include <string>
#include <vector>

#include "input/game_pad.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
template <class T>
class Describer;
class Text;
class EventSystem;
}  // namespace engine

// One question of the screen.
struct GamePadInput {
  GamePad::Axes Key = GamePad::Axes::Submit;  // the action asked for
  std::string Comment;                        // text key of the prompt shown while waiting
  static void describe(engine::Describer<GamePadInput>& d);
};

class GamePadSetup : public engine::Component {
 public:
  static inline engine::Ref<GamePadSetup> Instance;

  engine::Ref<engine::Text> DeviceTxt, CommentTxt;
  std::vector<GamePadInput> List;        // the actions, in the order they are asked
  engine::Ref<engine::EventSystem> curES;  // the navigation switched off while capturing
  float AxisThreshold = 0.5f;  // an axis counts once it moves further than this from where it rested
  float RestLimit = 0.25f;     // an axis further off-centre than this when a question starts is skipped

  // A capture result: the input name to assign ("Key3", "Axis2", "-Axis2"), or "" for none yet.
  struct Baseline {
    float buttons[20] = {};
    float axes[28] = {};
    bool axisCandidate[28] = {};
  };
  Baseline TakeBaseline(bool withAxes) const;
  std::string Detect(const Baseline& b) const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  static void describe(engine::Describer<GamePadSetup>& d);

 private:
  engine::Routine Run();
  engine::Routine Capture(const GamePadInput& in);
  bool closing_ = false;
};
