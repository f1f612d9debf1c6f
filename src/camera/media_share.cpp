/*
 * Takes a picture of the screen, saves it under a numbered name and shows a panel for sharing it.
 * Share hides the panel and starts MakeShreenShoot, which waits for a finished frame, adds the
 * watermark, writes the file and fills in the panel. The flag busy_ spans that whole run, so one
 * picture is taken at a time, and the routine clears it on each of its ways out. CopyPath works
 * from the path that the last successful save left behind.
 */
#include "camera/media_share.h"

#include <filesystem>

#include "camera/picture_file.h"
#include "camera/watermark.h"
#include "environment/game_environment.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/texture.h"
#include "platform/scene/describe.h"
#include "platform/system/clipboard.h"
#include "platform/system/paths.h"
#include "platform/system/pictures_open.h"
#include "platform/ui/graphic.h"

void MediaShare::Awake() {
  if (Instance && Instance.get() != this) {
    // One registered instance: a second one (a scene that carries its own) removes itself.
    engine::Destroy(this);
    return;
  }
  Instance = engine::Ref<MediaShare>(this);
  if (SharePanel) SharePanel->SetActive(false);
}

// A duplicate that removed itself in Awake also comes through here, and must not clear the
// registration of the first instance.
void MediaShare::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

bool MediaShare::Share() {
  if (busy_) return false;
  busy_ = true;
  if (SharePanel) SharePanel->SetActive(false);  // not part of the next picture
  StartRoutine(MakeShreenShoot());
  return true;
}

engine::Routine MediaShare::MakeShreenShoot() {
  const double started = engine::Time::realtimeSinceStartup;
  // Share has only just hidden the panel, so a new frame has to be drawn before the screen is
  // read.
  co_await engine::NextFrame();
  co_await engine::EndOfFrame();
  // The finished frame, without the shutter and exit buttons that were hidden for it.
  const int w = engine::Display::width, h = engine::Display::height;
  engine::Texture2D shot(w, h);
  if (!shot.ReadPixels(0, 0, w, h)) {
    engine::Log::Error("Picture not taken: nothing is drawn here (a window is needed)");
    busy_ = false;
    co_return;
  }
  // Without a watermark the pixels are moved out of `shot`, which must not be used after this
  // line.
  engine::Texture2D final = WaterMark ? AddWatermark(shot, *WaterMark, 0, 0) : std::move(shot);
  const std::vector<uint8_t> png = final.EncodeToPNG();
  // Drops the last four characters as the extension: "screenshot.png" becomes "screenshot". A name
  // of four characters or fewer has nothing left before it and gets the default.
  std::string base = ScreenshotName.size() > 4 ? ScreenshotName.substr(0, ScreenshotName.size() - 4) : "screenshot";
  std::string error;
  const std::filesystem::path path = pictures::ClaimNumbered(engine::PicturesFolder(), base, &error);
  if (path.empty() || png.empty() || !pictures::WriteWhole(path, png, &error)) {
    // With nothing encoded WriteWhole is not reached and sets no message, so one is supplied here.
    if (png.empty()) error = "the picture could not be encoded";
    engine::Log::Error("Picture not saved: {0}", error);
    // The claimed name stays free for the next picture.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove(path, ignored);
    busy_ = false;
    co_return;
  }
  screenShotPath = path.string();
  // Logs the time taken in whole tenths of a second: 0.37 s is logged as 3.
  engine::Log::Info("save! {0}", static_cast<int>((engine::Time::realtimeSinceStartup - started) * 10));
  if (SubjectTxt) SubjectTxt->text = subject;
  if (MessageTxt) MessageTxt->text = GameEnvironment::LocalText(ShareMessage);
  if (PathTxt) PathTxt->text = screenShotPath;
  if (SharePanel) SharePanel->SetActive(true);
  // Holds busy_ a little longer so that pictures cannot follow each other at once; real time is
  // used so that a stopped game clock does not block the next one.
  co_await engine::WaitForSecondsRealtime(ShareDelay);
  busy_ = false;
}

// The path is set only after a successful save, so after a failed one this still copies the
// picture before it.
void MediaShare::CopyPath() {
  if (screenShotPath.empty()) return;
  if (!engine::SetClipboardText(screenShotPath)) engine::Log::Warning("The clipboard refused the picture's path");
}

void MediaShare::OpenFolder() {
  std::string error;
  if (!engine::OpenPicturesFolder(&error)) engine::Log::Warning("Pictures folder not shown: {0}", error);
}

void MediaShare::CloseShare() {
  if (SharePanel) SharePanel->SetActive(false);
}

void MediaShare::describe(engine::Describer<MediaShare>& d) {
  d.field("subject", &MediaShare::subject, "title of the share panel");
  d.field("ShareMessage", &MediaShare::ShareMessage, "text key of the share panel's message");
  d.field("ScreenshotName", &MediaShare::ScreenshotName, "picture name, numbered (screenshot.png)");
  d.field("SharePanel", &MediaShare::SharePanel, "panel shown after a picture is saved");
  d.field("SubjectTxt", &MediaShare::SubjectTxt, "text: subject");
  d.field("MessageTxt", &MediaShare::MessageTxt, "text: message");
  d.field("PathTxt", &MediaShare::PathTxt, "text: the picture's path");
  d.field("ShareDelay", &MediaShare::ShareDelay, "s of real time after a save before the next (0.5)");
  d.method("CopyPath", &MediaShare::CopyPath);
  d.method("OpenFolder", &MediaShare::OpenFolder);
  d.method("CloseShare", &MediaShare::CloseShare);
}
