// The screen and its quality settings as the game sees them. The window backend implements
// Screen on a real window; HeadlessScreen keeps the same state for tests and servers.
#pragma once

#include <vector>

namespace engine {

struct Resolution {
  int width = 0;        // pixels
  int height = 0;       // pixels
  int refreshRate = 0;  // Hz; 0 = whatever the display uses
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // Every mode the display offers, smallest first: the last one is the largest.
  virtual std::vector<Resolution> resolutions() const = 0;
  virtual Resolution currentResolution() const = 0;
  virtual bool fullScreen() const = 0;
  virtual void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0) = 0;
  virtual void SetFullScreen(bool fullScreen) = 0;

  // Frames per second the loop aims at; -1 = the platform's default (vsync on a desktop).
  virtual int targetFrameRate() const = 0;
  virtual void SetTargetFrameRate(int framesPerSecond) = 0;
  // Multisample anti-aliasing: 0 (off), 2, 4 or 8 samples.
  virtual int antiAliasing() const = 0;
  virtual void SetAntiAliasing(int samples) = 0;
  virtual bool cursorVisible() const = 0;
  virtual void SetCursorVisible(bool visible) = 0;
};

// A screen without pixels. Starts windowed at 1280x720 with 1280x720, 1600x900 and 1920x1080
// offered; tests configure it and read back what the game applied.
class HeadlessScreen : public Screen {
 public:
  std::vector<Resolution> resolutions() const override { return modes_; }
  Resolution currentResolution() const override { return current_; }
  bool fullScreen() const override { return fullScreen_; }
  void SetResolution(int width, int height, bool fullScreen, int refreshRate = 0) override;
  void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  int targetFrameRate() const override { return targetFrameRate_; }
  void SetTargetFrameRate(int framesPerSecond) override { targetFrameRate_ = framesPerSecond; }
  int antiAliasing() const override { return antiAliasing_; }
  void SetAntiAliasing(int samples) override { antiAliasing_ = samples; }
  bool cursorVisible() const override { return cursorVisible_; }
  void SetCursorVisible(bool visible) override { cursorVisible_ = visible; }

  // Test set-up: what the display offers and where it stands now (not counted as applied).
  void SetModes(std::vector<Resolution> modes);
  void SetCurrent(Resolution current, bool fullScreen);
  // How often SetResolution was called, and with what last time.
  int applyCount() const { return applyCount_; }
  Resolution lastApplied() const { return lastApplied_; }

 private:
  std::vector<Resolution> modes_{{1280, 720, 60}, {1600, 900, 60}, {1920, 1080, 60}};
  Resolution current_{1280, 720, 60};
  bool fullScreen_ = false;
  int targetFrameRate_ = -1;
  int antiAliasing_ = 0;
  bool cursorVisible_ = true;
  int applyCount_ = 0;
  Resolution lastApplied_{};
};

// The screen of the running game: the one set, else a process-wide HeadlessScreen.
Screen& GetScreen();
// The window backend installs its screen here; nullptr goes back to the headless one. The
// caller keeps ownership and must reset it before destroying the screen.
void SetScreen(Screen* screen);
// The process-wide headless screen (tests configure it).
HeadlessScreen& DefaultHeadlessScreen();

}  // namespace engine
