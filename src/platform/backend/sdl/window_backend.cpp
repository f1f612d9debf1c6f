#include "platform/backend/sdl/window_backend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <malloc.h>
#include <thread>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/gl_common.h"
#include "platform/backend/sdl/post_effects.h"
#include "platform/backend/sdl/scene_renderer.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/ui_renderer.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/light.h"
#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/system/clipboard.h"
#include "platform/system/screen.h"

namespace engine {

namespace {
// The most samples the driver stores for a colour buffer that are not more than `wanted`
// (0: none). A preset's count is a budget of memory and fill: a driver that only stores four
// (a software rasteriser asked for two) would spend twice what the preset allows on every
// pixel, so it gets no multisampling rather than more.
int SupportedSamples(int wanted) {
  if (wanted <= 0) return 0;
  GLint maxSamples = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  wanted = std::min(wanted, static_cast<int>(maxSamples));
  if (wanted <= 1) return 0;
  if (epoxy_gl_version() < 42 && !epoxy_has_gl_extension("GL_ARB_internalformat_query")) return wanted;
  GLint n = 0;
  glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &n);
  if (n <= 0) return wanted;
  std::vector<GLint> counts(static_cast<size_t>(n));
  glGetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, n, counts.data());
  int best = 0;
  for (GLint c : counts)
    if (c <= wanted && c > best) best = c;
  return best > 1 ? best : 0;
}

double NowMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}
}  // namespace

// --- sound out -------------------------------------------------------------------------

class SdlAudioOutput : public AudioOutput {
 public:
  bool open(std::string& driver) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !openDevice()) {
      // No sound hardware (CI, containers): the dummy driver keeps the clock
      // of the sound running, so the game behaves the same without speakers.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !openDevice()) {
        Log::Warning("No sound: {0}", SDL_GetError());
        return false;
      }
    }
    const char* d = SDL_GetCurrentAudioDriver();
    driver = d ? d : "?";
    SDL_PauseAudioDevice(dev_, 0);
    return true;
  }
  void close() {
    if (dev_) SDL_CloseAudioDevice(dev_);
    dev_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  void Pump(Mixer& mixer, double dt) override {
    // Keep about 60 ms queued: enough to ride out a slow frame, little enough
    // that a sound starts with its event.
    const int rate = mixer.outputRate();
    int queued = static_cast<int>(SDL_GetQueuedAudioSize(dev_) / (sizeof(float) * Mixer::kChannels));
    int want = static_cast<int>(0.06 * rate) - queued;
    if (want <= 0) return;
    buffer_.assign(static_cast<size_t>(want) * Mixer::kChannels, 0.f);
    mixer.Mix(buffer_.data(), want);
    SDL_QueueAudio(dev_, buffer_.data(), static_cast<Uint32>(buffer_.size() * sizeof(float)));
  }

 private:
  bool openDevice() {
    SDL_AudioSpec want{}, have{};
    want.freq = AudioSystem::mixer().outputRate();
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = 1024;
    dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    return dev_ != 0;
  }
  SDL_AudioDeviceID dev_ = 0;
  std::vector<float> buffer_;
};

// --- the screen service ------------------------------------------------------------------

class WindowScreen : public Screen {
 public:
  SDL_Window* window = nullptr;
  int targetFps = -1;
  int msaa = 2;
  bool cursor = true;

  std::vector<Resolution> resolutions() const override {
    std::vector<Resolution> out;
    int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    int n = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display, i, &m) != 0) continue;
      Resolution r{m.w, m.h, m.refresh_rate};
      if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
    }
    std::sort(out.begin(), out.end(), [](const Resolution& a, const Resolution& b) {
      if (a.width * a.height != b.width * b.height) return a.width * a.height < b.width * b.height;
      if (a.width != b.width) return a.width < b.width;
      return a.refreshRate < b.refreshRate;
    });
    return out;
  }
  Resolution currentResolution() const override {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_DisplayMode m{};
    int hz = SDL_GetWindowDisplayMode(window, &m) == 0 ? m.refresh_rate : 0;
    return {w, h, hz};
  }
  bool fullScreen() const override { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }
  void SetResolution(int width, int height, bool full, int refreshRate) override {
    if (width <= 0 || height <= 0) {
      Log::Error("Screen: ignoring resolution {0}x{1}", width, height);
      return;
    }
    if (full) {
      SDL_DisplayMode want{0, width, height, refreshRate, nullptr}, got{};
      int display = std::max(0, SDL_GetWindowDisplayIndex(window));
      if (SDL_GetClosestDisplayMode(display, &want, &got)) SDL_SetWindowDisplayMode(window, &got);
      SDL_SetWindowSize(window, width, height);
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    } else {
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowSize(window, width, height);
    }
  }
  void SetFullScreen(bool full) override {
    Resolution r = currentResolution();
    SetResolution(r.width, r.height, full, r.refreshRate);
  }
  int targetFrameRate() const override { return targetFps; }
  void SetTargetFrameRate(int fps) override { targetFps = fps; }
  int antiAliasing() const override { return msaa; }
  void SetAntiAliasing(int samples) override { msaa = samples <= 0 ? 0 : samples; }
  bool cursorVisible() const override { return cursor; }
  void SetCursorVisible(bool visible) override {
    cursor = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
};

// --- the backend ------------------------------------------------------------------------------

struct WindowBackend::Impl : public RenderDevice {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  WindowOptions options;
  WindowScreen screen;
  GpuCache cache;
  SceneRenderer scene{cache};
  UiRenderer ui{cache};
  PostEffects post;
  SdlAudioOutput audio;
  bool audioOpen = false;
  SdlPads pads;
  SdlVirtualPad virtualPad;
  Touches touches;
  bool vsyncActive = false;
  bool drawing = true;

  // The 3D view is drawn into `sceneFbo` (multisampled as the quality asks, and smaller than
  // the window by the render scale), then copied into the window's back buffer at the
  // window's size. At full scale the interface is drawn into `sceneFbo` with the scene; at a
  // smaller scale it is drawn into the back buffer after the copy, so text and panels stay
  // sharp. A multisampled view is resolved into `halfFbo` first: a blit cannot scale and
  // resolve at once, and a resolve straight into the window needs its exact format.
  // The back buffer holds the finished frame for screenshots and read-back until it is shown
  // (`present`), which the loop does after the frame's end; a copy of our own would be
  // another screen of memory.
  GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
  GLuint halfFbo = 0, halfColor = 0;
  int fbW = 0, fbH = 0, fbSamples = -1;  // the window's drawable pixels, the view's samples
  int samplesAsked = -1, samplesUsed = 0;  // the screen's multisampling and what the driver gives for it
  int sceneW = 0, sceneH = 0;            // pixels of the 3D view
  bool haveFrame = false;                // the back buffer holds a finished frame not yet shown

  bool scaled() const { return sceneW != fbW || sceneH != fbH; }

  std::string pendingShot;
  FrameStats stats;
  double frameStartMs = 0;

  bool ReadScreenPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) override {
    if (!haveFrame || w <= 0 || h <= 0) return false;
    out.resize(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    {
      DriverClock::Scope inDriver;
      glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame is opaque whatever the blending left in alpha.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    return true;
  }
  bool RenderCamera(Camera& cam) override {
    if (!drawing) return false;
    ensureTargets();
    scene.renderCamera(cam, sceneFbo, sceneW, sceneH, stats);
    return true;
  }

  // True when the frame buffers were made anew.
  bool ensureTargets() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    w = std::max(1, w);
    h = std::max(1, h);
    if (screen.msaa != samplesAsked) {
      samplesAsked = screen.msaa;
      samplesUsed = SupportedSamples(samplesAsked);
    }
    const int samples = samplesUsed;
    const float scale = std::clamp(QualitySettings::renderScale, 0.5f, 1.f);
    const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
    if (w == fbW && h == fbH && sw == sceneW && sh == sceneH && samples == fbSamples && sceneFbo) return false;
    if (samples != screen.msaa && samples != fbSamples)
      Log::Info("Window: {0} samples of multisampling asked, {1} used (what the driver stores)", screen.msaa, samples);
    if (!sceneFbo) {
      glGenFramebuffers(1, &sceneFbo);
      glGenRenderbuffers(1, &sceneColor);
      glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, sw, sh);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    // 24 bits: the view reaches a kilometre from 0.3 m, and paint lies centimetres above the road.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, sw, sh);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Window: frame buffer incomplete at {0}x{1}, {2} samples", sw, sh, samples);
    if (samples > 0) {
      if (!halfFbo) {
        glGenFramebuffers(1, &halfFbo);
        glGenRenderbuffers(1, &halfColor);
      }
      glBindRenderbuffer(GL_RENDERBUFFER, halfColor);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, sw, sh);
      glBindFramebuffer(GL_FRAMEBUFFER, halfFbo);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, halfColor);
    } else {
      releaseHalf();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    fbW = w;
    fbH = h;
    sceneW = sw;
    sceneH = sh;
    fbSamples = samples;
    haveFrame = false;
    return true;
  }

  // The 3D view (with the interface at full scale) into the window's back buffer at its size.
  void copyToWindow() {
    GLuint from = sceneFbo;
    if (halfFbo) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, halfFbo);
      {
        DriverClock::Scope inDriver;
        glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, sceneW, sceneH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      }
      from = halfFbo;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    {
      DriverClock::Scope inDriver;
      glBlitFramebuffer(0, 0, sceneW, sceneH, 0, 0, fbW, fbH, GL_COLOR_BUFFER_BIT, scaled() ? GL_LINEAR : GL_NEAREST);
    }
  }

  // Shows the finished frame; ms the swap took (0 when there was none to show).
  double present() {
    if (!haveFrame) return 0;
    haveFrame = false;
    const double t0 = NowMs();
    {
      DriverClock::Scope inDriver;
      SDL_GL_SwapWindow(window);
    }
    return NowMs() - t0;
  }

  void releaseHalf() {
    if (halfFbo) glDeleteFramebuffers(1, &halfFbo);
    if (halfColor) glDeleteRenderbuffers(1, &halfColor);
    halfFbo = halfColor = 0;
  }

  void releaseTargets() {
    releaseHalf();
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
    sceneFbo = sceneColor = sceneDepth = 0;
  }

  bool writeShot(const std::string& path, std::string& error) {
    if (!haveFrame) {
      error = "no frame drawn yet";
      return false;
    }
    std::vector<uint8_t> px;
    if (!ReadScreenPixels(0, 0, fbW, fbH, px)) {
      error = "cannot read the frame";
      return false;
    }
    Texture2D t;
    t.SetPixels32(fbW, fbH, std::move(px));
    if (!t.SavePNG(path)) {
      error = "cannot write " + path;
      return false;
    }
    return true;
  }
};

WindowBackend::WindowBackend() : impl_(std::make_unique<Impl>()) {}

WindowBackend::~WindowBackend() {
  Impl& I = *impl_;
  if (RenderDevice::current() == &I) RenderDevice::Set(nullptr);
  if (&GetScreen() == &I.screen) SetScreen(nullptr);
  SetClipboardWriter(nullptr);
  if (AudioSystem::output() == &I.audio) AudioSystem::SetOutput(nullptr);
  if (I.audioOpen) I.audio.close();
  std::string ignored;
  if (I.virtualPad.connected()) I.virtualPad.disconnect(ignored);
  I.pads.shutdown();
  if (I.gl) {
    I.scene.shutdown();
    I.post.shutdown();
    I.ui.shutdown();
    I.cache.clear();
    I.releaseTargets();
    SDL_GL_DeleteContext(I.gl);
  }
  // The clipboard needs the video subsystem that is about to go.
  SetClipboardBackend(nullptr, nullptr);
  if (I.window) SDL_DestroyWindow(I.window);
  SDL_StopTextInput();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK);
}

std::unique_ptr<WindowBackend> CreateWindowBackend(const WindowOptions& options, std::string& error) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) {
    error = "no display (DISPLAY is not set)";
    return nullptr;
  }
  // The game reads gamepads through SDL's mapping database, and events arrive
  // even while the window is in the background (a pad used with a second screen).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) != 0)
    Log::Warning("No gamepads: {0}", SDL_GetError());

  std::unique_ptr<WindowBackend> b(new WindowBackend());
  WindowBackend::Impl& I = *b->impl_;
  I.options = options;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // Depth and multisampling live in the frame buffers the renderer owns.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  I.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              std::max(1, options.width), std::max(1, options.height), flags);
  if (!I.window) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;
  }
  I.gl = SDL_GL_CreateContext(I.window);
  if (!I.gl) {
    error = std::string("OpenGL 3.3 core context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(I.window, I.gl);
  SetClipboardBackend([](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                      [] {
                        char* text = SDL_GetClipboardText();
                        std::string out = text ? text : "";
                        SDL_free(text);
                        return out;
                      });
  I.vsyncActive = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.vsync) SDL_GL_SetSwapInterval(0);
  if (!I.scene.init(error) || !I.post.init(error) || !I.ui.init(error)) {
    error = "renderer: " + error;
    return nullptr;
  }
  I.screen.window = I.window;
  I.screen.msaa = std::max(0, options.msaa);
  SetScreen(&I.screen);
  SetClipboardWriter([](const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; });
  RenderDevice::Set(&I);
  I.pads.init();
  std::string driver;
  I.audioOpen = I.audio.open(driver);
  if (I.audioOpen) {
    AudioSystem::SetOutput(&I.audio);
    Log::Info("Sound: {0}", driver);
  }
  SDL_StartTextInput();
  I.ensureTargets();
  Display::width = I.fbW;
  Display::height = I.fbH;
  Input::SetMousePresent(true);
  Log::Info("Window {0}x{1}, {2} / {3}", I.fbW, I.fbH, b->glRenderer(), b->glVersion());
  return b;
}

Screen& WindowBackend::screen() { return impl_->screen; }
const FrameStats& WindowBackend::lastFrame() const { return impl_->stats; }
VirtualPad* WindowBackend::virtualPad() { return &impl_->virtualPad; }
int WindowBackend::targetFrameRate() const { return impl_->screen.targetFps; }
void WindowBackend::setDrawing(bool on) { impl_->drawing = on; }

std::string WindowBackend::glRenderer() const {
  const GLubyte* s = glGetString(GL_RENDERER);
  return s ? reinterpret_cast<const char*>(s) : "";
}
std::string WindowBackend::glVersion() const {
  const GLubyte* s = glGetString(GL_VERSION);
  return s ? reinterpret_cast<const char*>(s) : "";
}

bool WindowBackend::pollEvents() {
  Impl& I = *impl_;
  I.frameStartMs = NowMs();
  I.touches.beginFrame();
  int dw = 0, dh = 0, ww = 0, wh = 0;
  SDL_GL_GetDrawableSize(I.window, &dw, &dh);
  SDL_GetWindowSize(I.window, &ww, &wh);
  float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.f, sy = wh > 0 ? static_cast<float>(dh) / wh : 1.f;
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (I.pads.handle(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        KeyCode k = MapKey(e.key.keysym.sym);
        if (k != KeyCode::None) Input::SetKey(k, e.type == SDL_KEYDOWN);
        break;
      }
      case SDL_TEXTINPUT:
        Input::AddText(e.text.text);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::SetMousePosition({e.motion.x * sx, dh - e.motion.y * sy});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        Input::SetMousePosition({e.button.x * sx, dh - e.button.y * sy});
        Input::SetMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        // The mouse buttons double as keys for code that asks for Mouse0..2.
        Input::SetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b), e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_MOUSEWHEEL:
        Input::AddScroll({static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        I.touches.handle(e.tfinger, dw, dh);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Engine::SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Engine::SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            Engine::SendApplicationPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            Engine::SendApplicationPause(false);
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  I.touches.publish();
  I.pads.publish();
  Display::width = std::max(1, dw);
  Display::height = std::max(1, dh);
  return keepRunning;
}

void WindowBackend::render() {
  Impl& I = *impl_;
  // A loop that drives frames itself shows each one as the next is drawn: its swap is counted
  // in this frame's GPU share.
  const double leftoverSwapMs = I.present();
  double t0 = NowMs(), c0 = ThreadCpuMs();
  FrameStats& s = I.stats;
  s = FrameStats{};
  s.cpuMs = t0 - I.frameStartMs;
  if (!I.drawing) return;
  DriverClock::TakeMs();
  // GPU copies whose meshes and pictures are gone go before this frame uploads anything: after
  // a scene change the old scene's buffers would otherwise sit beside the new scene's. A walk
  // over a few hundred weak references, microseconds.
  const bool freed = I.cache.purge() > 0;
  const bool resized = I.ensureTargets();
  // The driver's buffers are plain heap blocks: after a scene change or new frame buffers the
  // freed ones leave holes the allocator keeps resident until asked to hand them back.
  if (freed || resized) malloc_trim(0);
  bool drew = I.scene.renderAll(I.sceneFbo, I.sceneW, I.sceneH, s);
  if (drew) I.post.apply(I.sceneFbo, I.sceneW, I.sceneH, Time::unscaledDeltaTime);
  glBindFramebuffer(GL_FRAMEBUFFER, I.sceneFbo);
  if (!drew) {
    glViewport(0, 0, I.sceneW, I.sceneH);
    glClearColor(0, 0, 0, 1);
    {
      DriverClock::Scope inDriver;
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  if (I.scaled()) {
    I.copyToWindow();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    I.ui.render(I.fbW, I.fbH, s);
  } else {
    I.ui.render(I.fbW, I.fbH, s);
    I.copyToWindow();
  }
  s.submitMs = NowMs() - t0;
  s.submitCpuMs = ThreadCpuMs() - c0;
  s.driverMs = DriverClock::TakeMs();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  I.haveFrame = true;
  if (!I.pendingShot.empty()) {
    std::string error;
    if (!I.writeShot(I.pendingShot, error)) Log::Error("Screenshot {0}: {1}", I.pendingShot, error);
    I.pendingShot.clear();
  }
  s.gpuMs = leftoverSwapMs;
}

void WindowBackend::present() {
  Impl& I = *impl_;
  I.stats.gpuMs += I.present();
}

bool WindowBackend::captureScreenshot(const std::string& path, std::string& error) {
  if (path.empty()) {
    error = "empty path";
    return false;
  }
  impl_->pendingShot = path;
  return true;
}

bool WindowBackend::flushScreenshot(std::string& error) {
  Impl& I = *impl_;
  if (I.pendingShot.empty()) return false;
  std::string path = I.pendingShot;
  I.pendingShot.clear();
  return I.writeShot(path, error);
}

bool WindowBackend::hasPendingScreenshot() const { return !impl_->pendingShot.empty(); }

int RunWindowLoop(WindowBackend& backend, double maxSeconds, const std::string& screenshotPath) {
  Engine::SetBackend(&backend);
  auto clock = std::chrono::steady_clock::now;
  auto start = clock();
  auto last = start;
  bool vsync = SDL_GL_GetSwapInterval() != 0;
  while (!Engine::quitRequested()) {
    auto now = clock();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    Engine::Frame(dt);
    double elapsed = std::chrono::duration<double>(clock() - start).count();
    // The last frame stays unshown in the back buffer, where the screenshots below read it.
    if (Engine::quitRequested() || (maxSeconds > 0 && elapsed >= maxSeconds)) break;
    // Shown once its end-of-frame routines have read it back, before the wait for the next.
    backend.present();
    // Frame-rate target: sleep off what is left of the frame's share. With no
    // target and no vsync the loop holds 60 frames per second.
    int fps = backend.targetFrameRate();
    if (fps <= 0 && !vsync) fps = 60;
    if (fps > 0) {
      auto due = now + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(1.0 / fps));
      auto left = due - clock();
      if (left > std::chrono::milliseconds(1)) std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
      while (clock() < due) std::this_thread::yield();
    }
  }
  int code = Engine::exitCode();
  // A script that asks for a screenshot and quits in the same frame leaves the
  // shot pending: the frame that would have written it never renders.
  if (backend.hasPendingScreenshot()) {
    std::string error;
    if (!backend.flushScreenshot(error)) {
      Log::Error("Screenshot: {0}", error);
      code = code ? code : 1;
    }
  }
  if (!screenshotPath.empty()) {
    std::string error;
    backend.captureScreenshot(screenshotPath, error);
    if (!backend.flushScreenshot(error)) {
      Log::Error("Screenshot {0}: {1}", screenshotPath, error);
      code = code ? code : 1;
    }
  }
  return code;
}

}  // namespace engine
