// Taking, watermarking, saving and sharing a picture. On the desktop the share step is a panel
// with the picture's subject, text and path, and buttons to copy the path and show the folder.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Text;
class Texture2D;
}  // namespace engine

class MediaShare : public engine::Component {
 public:
  static inline engine::Ref<MediaShare> Instance;

  std::string subject = "Countersteer";                        // title of the share panel
  std::string ShareMessage = "Photo.Share.Message";            // text key of the share panel
  std::string ScreenshotName = "screenshot.png";               // numbered as "screenshot (n).png"
  std::shared_ptr<engine::Texture2D> WaterMark;                // chosen by ScreenShot; null: none
  std::string screenShotPath;                                  // the last picture, "" before one
  engine::Ref<engine::GameObject> SharePanel;                  // shown after a picture is saved
  engine::Ref<engine::Text> SubjectTxt, MessageTxt, PathTxt;   // on the panel
  float ShareDelay = 0.5f;                                     // s of real time after the save

  // Starts taking a picture: false (nothing started) while one is being taken.
  bool Share();
  bool busy() const { return busy_; }
  void CopyPath();
  void OpenFolder();
  void CloseShare();

  void Awake() override;
  void OnDestroy() override;
  static void describe(engine::Describer<MediaShare>& d);

 private:
  engine::Routine MakeShreenShoot();
  bool busy_ = false;
};
