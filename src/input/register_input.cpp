/*
 * Tells the loader the names under which the input types are known: two enums with their value
 * names, one record and the components. Each registration stands alone and none reads another's
 * result. A new input component that the loader has to know needs its line here.
 */
#include "input/register_input.h"

#include "input/control_buttons.h"
#include "input/custom_rcc_control.h"
#include "input/desktop_controls.h"
#include "input/game_pad.h"
#include "input/gamepad_service.h"
#include "input/gamepad_setup.h"
#include "input/layout_editor.h"
#include "input/mouse_cursor.h"
#include "platform/scene/describe.h"
#include "platform/scene/codec.h"

void RegisterInputTypes() {
  // The names and numbers are written out by hand and do not follow the enum on their own. A value
  // added or renumbered in GamePad::Axes has to be changed here as well.
  engine::RegisterEnum<GamePad::Axes>({{"Submit", 0}, {"Cancel", 1}, {"Accel", 2}, {"Brake", 3}, {"HandBrake", 4},
                                       {"Nitro", 5}, {"Pause", 6}, {"Photo", 7}, {"ChangeView", 8}, {"Vertical", 9},
                                       {"Horizontal", 10}});
  engine::RegisterEnum<DesktopControlButton::Role>({{"Keyboard", 0}, {"Touch", 1}, {"GamePad", 2}, {"Layout", 3}});
  // GamePadInput is registered as a record, without a name string, unlike the components below.
  engine::RecordType<GamePadInput>();
  engine::RegisterComponent<GamePadMapping>("GamePadMapping");
  engine::RegisterComponent<GamePadService>("GamePadService");
  engine::RegisterComponent<GamePadSetupButton>("GamePadSetupButton");
  engine::RegisterComponent<GamePadButton>("GamePadButton");
  engine::RegisterComponent<GamePadSetup>("GamePadSetup");
  engine::RegisterComponent<CustomRCCControl>("CustomRCCControl");
  engine::RegisterComponent<UIPositionSetting>("UIPositionSetting");
  engine::RegisterComponent<UIPosControl>("UIPosControl");
  engine::RegisterComponent<ControlUIColor>("ControlUIColor");
  engine::RegisterComponent<BrakeUIColor>("BrakeUIColor");
  engine::RegisterComponent<SwitchControlType>("SwitchControlType");
  engine::RegisterComponent<KeyControl>("KeyControl");
  engine::RegisterComponent<AndroidButton>("AndroidButton");
  engine::RegisterComponent<MouseCursor>("MouseCursor");
  engine::RegisterComponent<DesktopControls>("DesktopControls");
  engine::RegisterComponent<DesktopControlButton>("DesktopControlButton");
}
