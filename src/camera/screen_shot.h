// Photo mode's switch and shutter: the first press freezes the game, hides the HUD and puts a
// free camera rig on the car; each later press takes a picture; leaving (the exit button, the
// component switched off, the scene going away) gives everything back.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/system/screen.h"

namespace engine {
template <class T>
class Describer;
class Slider;
class Texture2D;
}  // namespace engine

class SoundPlayer;

class ScreenShot : public engine::Component {
 public:
  engine::Ref<engine::GameObject> CamPrefab;  // the photo rig template
  // The shutter and the exit; an empty CamBtn is the race HUD's photo button.
  engine::Ref<engine::GameObject> CamBtn, ExitBtn;
  // Hidden while in photo mode; empty in a race: every HUD object but the shutter.
  std::vector<engine::Ref<engine::GameObject>> HideObj;
  // Also shown only in photo mode (the roll slider and its frame); hidden for the picture.
  std::vector<engine::Ref<engine::GameObject>> ShowObj;
  engine::Ref<engine::Slider> RollSlider;  // handed to the rig
  // Watermarks for start-up widths below 1000, 1300, 1900 and from 1900 up.
  std::vector<std::shared_ptr<engine::Texture2D>> WaterMark;
  std::shared_ptr<engine::Texture2D> WaterMarkSteam;  // the macOS desktop build's
  engine::Ref<SoundPlayer> FotoSound;                 // shutter sound
  bool pause = true;                                  // photo mode freezes the game
  float tmScale = 1;                                  // time scale on entry
  float listenerVolume = 1;                           // listener volume on entry
  bool CamOn = false;
  engine::Ref<engine::GameObject> CamCont;            // the rig instance
  engine::Resolution SetRes;                          // resolution when the picture is taken
  bool showCursor = true;                             // cursor visibility before a picture
  float ButtonDelay = 0.2f;                           // s of real time the buttons stay hidden

  void CameraBtn();
  void Exit();

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  static void describe(engine::Describer<ScreenShot>& d);

 private:
  void Enter();
  void TakePicture();
  engine::Routine ButtonsBack();
  void FillFromHud();
  std::vector<bool> wasActive_;  // HideObj's own active flags on entry
  bool capturing_ = false;       // the buttons are down for a picture
  engine::Ref<engine::GameObject> focusBefore_;  // the pad's focus on entry
};
