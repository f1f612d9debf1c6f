// The window backend under a real X server (Xvfb when no display is set):
// a scene built in code is drawn, captured to PNG and checked pixel by pixel.
#include <SDL.h>
#include <gtest/gtest.h>

#include "support/xvfb.h"
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/backend/sdl/window_backend.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/input/gamepads.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/register_render.h"
#include "platform/render/texture.h"
#include "platform/system/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/register_ui.h"
#include "support/harness.h"

namespace {
using namespace engine;



float Diff(const Color& a, const Color& b) {
  return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
}

MaterialPtr Paint(const char* name, Color c) {
  auto m = std::make_shared<Material>(name);
  m->SetColor(c);
  return m;
}

GameObject* Solid(const char* name, const char* primitive, Vec3 size, Vec3 pos, MaterialPtr mat) {
  GameObject* go = GameObject::Create(name);
  go->transform().localPosition = pos;
  auto* f = go->AddComponent<MeshFilter>();
  f->primitive = primitive;
  f->size = size;
  go->AddComponent<MeshRenderer>()->SetSharedMaterial(mat);
  return go;
}

struct WindowFixture : ::testing::Test {
  void SetUp() override {
    RegisterRenderTypes();
    RegisterUiTypes();
    RegisterAudioTypes();
  }
  void TearDown() override {
    Engine::ResetWorld();
    window.reset();
  }
  bool open(WindowOptions o = {}) {
    std::string error;
    window = CreateWindowBackend(o, error);
    if (!window) ADD_FAILURE() << error;
    if (window) Engine::SetBackend(window.get());
    return window != nullptr;
  }
  // A canvas stretched over the whole window.
  GameObject* screenCanvas() {
    GameObject* go = GameObject::CreateUI("Canvas");
    go->AddComponent<Canvas>();
    auto* root = go->rectTransform();
    root->anchorMin = {0, 0};
    root->anchorMax = {1, 1};
    root->sizeDelta = {0, 0};
    return go;
  }
  // The next drawn frame as a picture (CS_KEEP_SHOT keeps it at that path).
  void shoot(const std::string& name, Texture2D& shot) {
    std::string png = h.dataDir() + "/" + name;
    if (const char* keep = std::getenv("CS_KEEP_SHOT")) png = keep;
    std::string error;
    ASSERT_TRUE(window->captureScreenshot(png, error)) << error;
    h.frame(1);
    ASSERT_TRUE(shot.LoadFromFile(png)) << png;
  }
  cstest::Harness h;
  std::unique_ptr<WindowBackend> window;
};

TEST_F(WindowFixture, DrawsCarOnGroundAndCanvasText) {
  RUN_WITH_DISPLAY("WindowFixture.DrawsCarOnGroundAndCanvasText");
  ASSERT_TRUE(open());
  int major = 0, minor = 0;
  std::sscanf(window->glVersion().c_str(), "%d.%d", &major, &minor);
  EXPECT_GE(major * 10 + minor, 33) << window->glVersion();

  GameObject* camGo = GameObject::Create("Main Camera");
  camGo->tag = "MainCamera";
  camGo->transform().localPosition = {0, 4, -9};
  camGo->transform().LookAt({0, 0.5f, 0});
  auto* cam = camGo->AddComponent<Camera>();
  GameObject* sun = GameObject::Create("Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  Solid("Ground", "Plane", {60, 1, 60}, {0, 0, 0}, Paint("Asphalt", {0.35f, 0.36f, 0.38f}));
  Solid("Car", "Box", {1.8f, 1.2f, 4.2f}, {0, 0.6f, 0}, Paint("Body", {0.85f, 0.1f, 0.1f}));

  GameObject* canvasGo = screenCanvas();
  GameObject* label = GameObject::CreateUI("Title", &canvasGo->transform());
  auto* rt = label->rectTransform();
  rt->anchorMin = rt->anchorMax = {0.5f, 1};
  rt->pivot = {0.5f, 1};
  rt->anchoredPosition = {0, -40};
  rt->sizeDelta = {1400, 140};
  auto* text = label->AddComponent<Text>();
  text->text = "COUNTERSTEER Дрифт";
  text->fontSize = 90;
  text->bold = true;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::white();

  // Two gauges: half a bar filled from the left, a quarter of a dial
  // filled clockwise from the bottom (which is the lower-left quarter).
  auto gauge = [&](const char* name, Vec2 pos, FillMethod method, float fill) {
    GameObject* g = GameObject::CreateUI(name, &canvasGo->transform());
    auto* r = g->rectTransform();
    r->anchorMin = r->anchorMax = {0, 0};
    r->pivot = {0, 0};
    r->anchoredPosition = pos;
    r->sizeDelta = {300, 300};
    auto* img = g->AddComponent<Image>();
    img->color = {0, 0, 1, 1};
    img->type = ImageType::Filled;
    img->fillMethod = method;
    img->fillOrigin = 0;
    img->SetFillAmount(fill);
    return img;
  };
  Image* bar = gauge("Bar", {60, 60}, FillMethod::Horizontal, 0.5f);
  Image* dial = gauge("Dial", {500, 60}, FillMethod::Radial360, 0.25f);
  // A needle: a long flat bar turned a quarter about its middle stands upright.
  GameObject* needleGo = GameObject::CreateUI("Needle", &canvasGo->transform());
  auto* nr = needleGo->rectTransform();
  nr->anchorMin = nr->anchorMax = {0, 0};
  nr->pivot = {0.5f, 0.5f};
  nr->anchoredPosition = {1500, 300};
  nr->sizeDelta = {300, 24};
  nr->localRotation = Quat::Euler(0, 0, 90);
  auto* needle = needleGo->AddComponent<Image>();
  needle->color = {0, 0, 1, 1};

  h.frame(3);
  EXPECT_EQ(Display::width, 1280);
  EXPECT_EQ(Display::height, 720);
  Texture2D shot;
  ASSERT_NO_FATAL_FAILURE(shoot("shot.png", shot));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  Vec3 carPx = cam->WorldToScreenPoint({0, 0.6f, 0});
  Vec3 groundPx = cam->WorldToScreenPoint({4.5f, 0, 0});
  Color car = shot.GetPixel(static_cast<int>(carPx.x), static_cast<int>(carPx.y));
  Color ground = shot.GetPixel(static_cast<int>(groundPx.x), static_cast<int>(groundPx.y));
  EXPECT_GT(Diff(car, ground), 0.3f) << "car " << car.r << "," << car.g << "," << car.b << " ground " << ground.r
                                     << "," << ground.g << "," << ground.b;
  EXPECT_GT(car.r, car.g + 0.2f) << "the body is red";

  // The title's rectangle holds glyphs: some near-white pixels, but far from all.
  Rect tr = text->screenRect();
  int bright = 0, total = 0;
  for (int y = static_cast<int>(tr.y); y < static_cast<int>(tr.y + tr.height); y += 2)
    for (int x = static_cast<int>(tr.x); x < static_cast<int>(tr.x + tr.width); x += 2) {
      Color c = shot.GetPixel(x, y);
      bright += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
      ++total;
    }
  ASSERT_GT(total, 0);
  EXPECT_GT(bright, total / 100) << "glyph pixels in the title";
  EXPECT_LT(bright, total / 2);
  auto blueAt = [&](Image* img, float fx, float fy) {
    Rect r = img->screenRect();
    Color c = shot.GetPixel(static_cast<int>(r.x + r.width * fx), static_cast<int>(r.y + r.height * fy));
    return c.b > 0.9f && c.r < 0.1f && c.g < 0.1f;
  };
  EXPECT_TRUE(blueAt(bar, 0.25f, 0.5f));
  EXPECT_FALSE(blueAt(bar, 0.75f, 0.5f));
  EXPECT_TRUE(blueAt(dial, 0.25f, 0.25f));
  EXPECT_FALSE(blueAt(dial, 0.75f, 0.25f));
  EXPECT_FALSE(blueAt(dial, 0.25f, 0.75f));
  EXPECT_FALSE(blueAt(dial, 0.75f, 0.75f));
  {
    Rect nrect = needle->screenRect();
    Vec2 mid = nrect.center();
    float reach = nrect.width * 0.4f;  // along the bar before it turned
    auto blue = [&](float x, float y) {
      Color c = shot.GetPixel(static_cast<int>(x), static_cast<int>(y));
      return c.b > 0.9f && c.r < 0.1f && c.g < 0.1f;
    };
    EXPECT_TRUE(blue(mid.x, mid.y + reach)) << "the turned needle reaches up";
    EXPECT_FALSE(blue(mid.x + reach, mid.y)) << "and no longer lies flat";
  }

  // Outside the title there is sky, not white glyphs.
  Color sky = shot.GetPixel(20, 700);
  EXPECT_LT(sky.r + sky.g + sky.b, 2.7f);
}

// Enough Chinese glyphs to outgrow the atlas's first page, met in the same frame and batch as
// Latin text already placed: every label must still show glyphs, none may read blank.
TEST_F(WindowFixture, TextOfAnotherScriptGrowsTheGlyphAtlasWithoutLosingGlyphs) {
  RUN_WITH_DISPLAY("WindowFixture.TextOfAnotherScriptGrowsTheGlyphAtlasWithoutLosingGlyphs");
  ASSERT_TRUE(open());
  GameObject* canvasGo = screenCanvas();
  auto label = [&](const std::string& s, float y) {
    GameObject* go = GameObject::CreateUI("Label", &canvasGo->transform());
    auto* rt = go->rectTransform();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, y};
    rt->sizeDelta = {1800, 60};
    auto* t = go->AddComponent<Text>();
    t->text = s;
    t->fontSize = 28;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color::white();
    return t;
  };
  auto utf8 = [](uint32_t cp) {
    std::string o;
    o += static_cast<char>(0xE0 | (cp >> 12));
    o += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    o += static_cast<char>(0x80 | (cp & 0x3F));
    return o;
  };
  std::vector<Text*> texts = {label("COUNTERSTEER Drift Night", -20)};
  uint32_t cp = 0x4E00;
  for (int line = 0; line < 5; ++line) {
    std::string s;
    for (int k = 0; k < 40; ++k) s += utf8(cp++);
    texts.push_back(label(s, -100.f - 100.f * line));
  }
  // The shot is of the very frame the atlas grows in.
  Texture2D shot;
  ASSERT_NO_FATAL_FAILURE(shoot("cjk.png", shot));
  for (size_t i = 0; i < texts.size(); ++i) {
    Rect r = texts[i]->screenRect();
    int bright = 0, total = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(1280, static_cast<int>(r.x + r.width)); ++x) {
        Color c = shot.GetPixel(x, y);
        bright += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        ++total;
      }
    ASSERT_GT(total, 0);
    // Thin strokes on a wide strip: a blank label has none, a wrongly mapped one smears blocks.
    EXPECT_GT(bright, total / 400) << "glyph pixels in label " << i;
    EXPECT_LT(bright, total / 8) << "label " << i;
  }
}

TEST_F(WindowFixture, DevicesReachInputAndScreenServesTheWindow) {
  RUN_WITH_DISPLAY("WindowFixture.DevicesReachInputAndScreenServesTheWindow");
  ASSERT_TRUE(open());
  window->pollEvents();  // what the X server says about the new window comes first
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_a;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&e);
  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 100;
  m.motion.y = 20;
  SDL_PushEvent(&m);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "%s", "ж");
  SDL_PushEvent(&t);
  ASSERT_TRUE(window->pollEvents());
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_EQ(Input::mousePosition(), (Vec2{100, 700})) << "origin lower-left";
  EXPECT_EQ(Input::inputString(), "ж");

  // A joystick plugged in while running: named, its raw buttons and axes readable, gone when unplugged.
  int dev = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
  ASSERT_GE(dev, 0) << SDL_GetError();
  window->pollEvents();
  ASSERT_EQ(Input::GetJoystickNames().size(), 1u);
  SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(dev));
  ASSERT_NE(joy, nullptr);
  SDL_JoystickSetVirtualButton(joy, 2, SDL_PRESSED);
  SDL_JoystickSetVirtualAxis(joy, 1, -32767);
  window->pollEvents();
  EXPECT_TRUE(Input::GetJoystickButton(2));
  EXPECT_TRUE(Input::GetButton("Key2"));
  EXPECT_NEAR(Input::GetAxis("Axis2"), -1.f, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("-Axis2"), 1.f, 1e-3f);
  SDL_JoystickDetachVirtual(dev);
  window->pollEvents();
  EXPECT_TRUE(Input::GetJoystickNames().empty());
  EXPECT_FALSE(Input::GetJoystickButton(2));

  // A script's pad is one of SDL's game controllers: it arrives and leaves through the device
  // events and reads in the controller layout (triggers resting at 0).
  std::vector<std::string> plugs;
  Subscription watch =
      Gamepads::hotPlug().Add([&](const GamepadEvent& g) { plugs.push_back((g.connected ? "+" : "-") + g.name); });
  VirtualPad* pad = window->virtualPad();
  ASSERT_NE(pad, nullptr);
  std::string why;
  ASSERT_TRUE(pad->connect("Test Pad", why)) << why;
  window->pollEvents();
  EXPECT_EQ(Input::GetJoystickNames(), std::vector<std::string>{"Test Pad"});
  EXPECT_EQ(Input::GetAxis("Axis3"), 0);
  pad->setButton(PadButton::Y, true);
  pad->setAxis(PadAxis::RightTrigger, 0.5f);
  pad->setAxis(PadAxis::LeftX, -1);
  window->pollEvents();
  EXPECT_TRUE(Input::GetJoystickButton(3));
  EXPECT_NEAR(Input::GetAxis("Axis6"), 0.5f, 1e-3f);
  EXPECT_NEAR(Input::GetAxis("Axis1"), -1.f, 1e-3f);
  ASSERT_TRUE(pad->disconnect(why)) << why;
  window->pollEvents();
  EXPECT_TRUE(Input::GetJoystickNames().empty());
  EXPECT_FALSE(Input::GetJoystickButton(3));
  EXPECT_EQ(plugs, (std::vector<std::string>{"+Test Pad", "-Test Pad"}));
  Gamepads::hotPlug().Remove(watch);

  Screen& s = GetScreen();
  EXPECT_EQ(&s, &window->screen());
  auto modes = s.resolutions();
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back().width, 1280) << "largest last";
  s.SetResolution(1024, 600, false);
  window->pollEvents();
  EXPECT_EQ(s.currentResolution().width, 1024);
  s.SetCursorVisible(false);
  EXPECT_FALSE(s.cursorVisible());

  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  EXPECT_FALSE(window->pollEvents()) << "closing the window ends the loop";
}

TEST_F(WindowFixture, RunLoopWritesScreenshotAndSoundKeepsPlaying) {
  RUN_WITH_DISPLAY("WindowFixture.RunLoopWritesScreenshotAndSoundKeepsPlaying");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  WindowOptions o;
  o.msaa = 0;
  o.width = 320;
  o.height = 200;
  ASSERT_TRUE(open(o));
  GameObject* camGo = GameObject::Create("Cam");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 1, 0, 1};
  // Smoke in front of the camera: drawn as puffs, counted on the CPU.
  GameObject* smoke = GameObject::Create("Smoke");
  smoke->transform().localPosition = {0, 0, 5};
  auto* ps = smoke->AddComponent<ParticleSystem>();
  ps->emissionRate = 100;
  // A looped tone keeps the mixer busy through the dummy device.
  std::vector<int16_t> tone(4800);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(8000 * std::sin(i * 0.06));
  auto* src = camGo->AddComponent<AudioSource>();
  src->clip = AudioClip::Create("tone", tone, 1, 48000);
  src->loop = true;
  src->Play();

  // The loop runs until half a second of game time has passed, however long a loaded machine
  // takes to draw it (its frames are then long, and each gives the clock at most a third of a
  // second); the time limit is only a backstop.
  struct QuitAtGameTime : Component {
    float seconds = 0.5f;
    void Update() override {
      if (Time::time >= seconds) Engine::Quit(0);
    }
  };
  camGo->AddComponent<QuitAtGameTime>();
  std::string png = h.dataDir() + "/loop.png";
  int code = RunWindowLoop(*window, 120, png);
  ASSERT_TRUE(Engine::quitRequested()) << "half a second of game time took more than two minutes";
  Engine::CancelQuit();
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_GT(ps->particleCount(), 10);
  Texture2D shot;
  ASSERT_TRUE(shot.LoadFromFile(png));
  EXPECT_EQ(shot.width(), 320);
  Color corner = shot.GetPixel(2, 2);
  EXPECT_GT(corner.g, 0.9f);
  EXPECT_LT(corner.r, 0.1f);
  EXPECT_GT(window->lastFrame().drawCalls, 0);
}

}  // namespace

namespace {
// The frame is read back from the window's own back buffer: from the end of its drawing until
// it is shown, with or without multisampling, at full and at reduced render scale.
TEST_F(WindowFixture, ReadBackSeesTheDrawnFrameUntilItIsShown) {
  RUN_WITH_DISPLAY("WindowFixture.ReadBackSeesTheDrawnFrameUntilItIsShown");
  struct Case {
    int msaa;
    float scale;
  };
  const float keptScale = QualitySettings::renderScale;
  for (const Case c : {Case{0, 1.f}, Case{0, 0.75f}, Case{4, 1.f}, Case{4, 0.5f}}) {
    SCOPED_TRACE(::testing::Message() << c.msaa << " samples at scale " << c.scale);
    QualitySettings::renderScale = c.scale;
    WindowOptions o;
    o.msaa = c.msaa;
    o.width = 160;
    o.height = 100;
    ASSERT_TRUE(open(o));
    auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = {0, 0, 1, 1};
    Engine::Frame(1.0 / 60);
    Texture2D picture(160, 100);
    ASSERT_TRUE(picture.ReadPixels(0, 0, 160, 100)) << "drawn, not yet shown";
    EXPECT_GT(picture.GetPixel(80, 50).b, 0.9f);
    EXPECT_GT(picture.GetPixel(159, 99).b, 0.9f) << "the scaled view fills the window";
    EXPECT_LT(picture.GetPixel(0, 0).r, 0.1f);
    window->present();
    EXPECT_FALSE(picture.ReadPixels(0, 0, 160, 100)) << "once shown there is nothing to read";
    cam->backgroundColor = {1, 0, 0, 1};
    Engine::Frame(1.0 / 60);
    ASSERT_TRUE(picture.ReadPixels(0, 0, 160, 100));
    EXPECT_GT(picture.GetPixel(80, 50).r, 0.9f) << "the next frame";
    Engine::ResetWorld();
    window.reset();
  }
  QualitySettings::renderScale = keptScale;
}

// A camera's render texture gets the depth buffer it asks for: with one, the nearer of two
// walls shows although it is drawn first; without one, the wall drawn last covers it.
TEST_F(WindowFixture, RenderTexturesGetTheDepthTheyAskFor) {
  RUN_WITH_DISPLAY("WindowFixture.RenderTexturesGetTheDepthTheyAskFor");
  WindowOptions o;
  o.msaa = 0;
  o.width = 160;
  o.height = 100;
  ASSERT_TRUE(open(o));
  auto unlit = [](const char* name, Color c) {
    MaterialPtr m = Paint(name, c);
    m->unlit = true;
    return m;
  };
  for (int bits : {24, 16, 0}) {
    SCOPED_TRACE(::testing::Message() << bits << " bits of depth");
    auto target = std::make_shared<RenderTexture>(64, 64, bits);
    auto* eye = GameObject::Create("Eye")->AddComponent<Camera>();
    eye->targetTexture = target;
    eye->clearFlags = CameraClearFlags::SolidColor;
    // Opaque draws go near to far in 30 m bands: the near wall first, the far one after it.
    Solid("Near", "Box", {8, 8, 0.1f}, {0, 0, 3}, unlit("Near", {1, 0, 0, 1}));
    Solid("Far", "Box", {120, 120, 0.1f}, {0, 0, 45}, unlit("Far", {0, 1, 0, 1}));
    // The window shows the texture on a wall well away from both.
    GameObject* viewer = GameObject::Create("Viewer");
    viewer->transform().localPosition = {300, 0, 0};
    viewer->AddComponent<Camera>();
    MaterialPtr show = unlit("Show", Color::white());
    show->SetMainTexture(target);
    Solid("Screen", "Box", {20, 20, 0.1f}, {300, 0, 4}, show);
    Engine::Frame(1.0 / 60);
    Texture2D shot(160, 100);
    ASSERT_TRUE(shot.ReadPixels(0, 0, 160, 100));
    const Color c = shot.GetPixel(80, 50);
    if (bits) {
      EXPECT_GT(c.r, 0.9f) << "the near wall";
      EXPECT_LT(c.g, 0.1f);
    } else {
      EXPECT_GT(c.g, 0.9f) << "no depth: the wall drawn last";
      EXPECT_LT(c.r, 0.1f);
    }
    Engine::ResetWorld();
  }
}

// A script asks for a shot and quits in the same step batch, after the frame
// has rendered: the loop ends before another frame could write it.
TEST_F(WindowFixture, RunLoopWritesAShotLeftPendingByQuit) {
  RUN_WITH_DISPLAY("WindowFixture.RunLoopWritesAShotLeftPendingByQuit");
  WindowOptions o;
  o.msaa = 0;
  o.width = 160;
  o.height = 100;
  ASSERT_TRUE(open(o));
  auto* cam = GameObject::Create("Cam")->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {1, 0, 0, 1};
  Engine::Frame(1.0 / 60);
  std::string png = h.dataDir() + "/pending.png", error;
  ASSERT_TRUE(window->captureScreenshot(png, error)) << error;
  Engine::Quit(0);
  int code = RunWindowLoop(*window, 0, "");
  Engine::CancelQuit();
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(window->hasPendingScreenshot());
  Texture2D shot;
  ASSERT_TRUE(shot.LoadFromFile(png));
  EXPECT_GT(shot.GetPixel(2, 2).r, 0.9f);
}
}  // namespace

namespace {
// A mesh that only its filter holds is drawn from the GPU's copy once uploaded and lets go of
// its arrays; one that code also holds (to edit it) keeps them. Refilled, a released mesh draws
// its new arrays; a new context cannot upload it again and draws nothing instead of crashing.
TEST_F(WindowFixture, MeshesOnlyTheirFilterHoldsLetGoOfTheirArraysOnceDrawn) {
  RUN_WITH_DISPLAY("WindowFixture.MeshesOnlyTheirFilterHoldsLetGoOfTheirArraysOnceDrawn");
  WindowOptions o;
  o.width = 160;
  o.height = 100;
  ASSERT_TRUE(open(o));
  GameObject* camGo = GameObject::Create("Cam");
  camGo->transform().localPosition = {0, 0, -6};
  camGo->transform().LookAt({0, 0, 0});
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = {0, 0, 0, 1};
  MaterialPtr red = Paint("Red", {1, 0, 0});
  red->unlit = true;
  auto place = [&](const char* name, float x, std::shared_ptr<Mesh> mesh) {
    GameObject* go = GameObject::Create(name);
    go->transform().localPosition = {x, 0, 0};
    go->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
    return go->GetComponent<MeshFilter>();
  };
  MeshFilter* alone = place("Alone", -1.5f, Mesh::Box({1, 1, 1}));
  std::shared_ptr<Mesh> held = Mesh::Box({1, 1, 1});
  place("Held", 1.5f, held);
  const Bounds box = held->bounds();
  // Red seen in the left and in the right half of the middle row.
  auto halves = [&] {
    Texture2D picture(160, 100);
    EXPECT_TRUE(picture.ReadPixels(0, 0, 160, 100));
    bool left = false, right = false;
    for (int x = 0; x < 160; ++x)
      if (picture.GetPixel(x, 50).r > 0.9f) (x < 80 ? left : right) = true;
    window->present();
    return std::pair{left, right};
  };

  Engine::Frame(1.0 / 60);
  EXPECT_EQ(halves(), std::pair(true, true));
  Mesh& released = *alone->mesh();
  EXPECT_TRUE(released.arraysReleased());
  EXPECT_TRUE(released.positions.empty() && released.indices.empty());
  EXPECT_EQ(released.triangleCount(), 12u) << "still counted and culled as before";
  EXPECT_EQ(released.bounds().min, box.min);
  EXPECT_EQ(released.bounds().max, box.max);
  EXPECT_FALSE(held->arraysReleased());
  EXPECT_EQ(held->triangleCount(), 12u);

  released.positions = held->positions;
  released.indices = held->indices;
  released.MarkChanged();
  EXPECT_FALSE(released.arraysReleased());
  Engine::Frame(1.0 / 60);
  EXPECT_EQ(halves(), std::pair(true, true)) << "refilled, it draws again";
  EXPECT_TRUE(released.arraysReleased());

  window.reset();
  ASSERT_TRUE(open(o));
  Engine::Frame(1.0 / 60);
  const auto [left, right] = halves();
  EXPECT_NE(left, right) << "the held box draws; the released one has nothing left to upload in a new context";
}

}  // namespace
