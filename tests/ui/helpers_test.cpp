// The UI helpers: colour blending on real time, the ratio fitter's sizes and hiding, the yes/no
// dialog, the tutorial shown once, the spinning transform and the focus pointer's scale.
#include <gtest/gtest.h>

#include <filesystem>

#include "environment/fresh_save.h"
#include "environment/my_player_prefs.h"
#include "environment/register_environment.h"
#include "garage/menu_manager.h"
#include "garage/register_garage.h"
#include "platform/core/engine.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/render/register_render.h"
#include "platform/system/platform_info.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/register_ui.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "support/harness.h"
#include "ui/behaviours.h"
#include "ui/dialogs.h"
#include "ui/faders.h"
#include "ui/ratio_fitter.h"
#include "ui/register_ui_helpers.h"

namespace uitest {
namespace {

using namespace engine;

// The harness is a member, so it exists before SetUp and outlives TearDown; both can rely on it.
// Each test starts with a save folder of its own and a canvas that Widget hangs its objects on.
class UiHelpersTest : public ::testing::Test {
 protected:
  cstest::Harness h;
  GameObject* canvas = nullptr;

  void SetUp() override {
    UseFreshSave(std::filesystem::path(h.dataDir()) / "save");
    RegisterUiTypes();
    RegisterRenderTypes();
    RegisterEnvironmentTypes();
    RegisterUiHelperTypes();
    RegisterGarageTypes();
    canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
  }
  void TearDown() override {
    // The time scale, the platform, the prefs and the data folder are shared by the whole process,
    // and tests here change them, so they are put back for the next test.
    Engine::ResetWorld();
    Time::timeScale = 1;
    ResetRuntimePlatform();
    MyPlayerPrefs::ResetForTests();
    SetDataFolderOverride({});
  }
  // Passing false to SetParent keeps the local values instead of the world ones, so the widget is
  // laid out relative to the canvas.
  GameObject* Widget(const std::string& name, Vec2 size) {
    GameObject* g = GameObject::CreateUI(name);
    g->transform().SetParent(&canvas->transform(), false);
    g->rectTransform()->sizeDelta = size;
    return g;
  }
  // The tolerance is a little more than one frame of a one-second blend: 1/60 is about 0.017 per
  // channel, so a check that lands one frame early or late still passes.
  static bool Near(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f &&
           std::fabs(a.a - b.a) < 0.02f;
  }
};

TEST_F(UiHelpersTest, ColourLerpPingPongsOnRealTimeAndSkipsAHitch) {
  GameObject* g = Widget("Img", {10, 10});
  Image* img = g->AddComponent<Image>();
  auto* lerp = g->AddComponent<UIImageColorLerp>();
  lerp->Color1 = Color::white();
  lerp->Color2 = Color::red();
  lerp->PingPong = true;
  h.frame();
  Time::timeScale = 0;  // the blend runs while the game clock stands
  h.seconds(0.5);
  EXPECT_TRUE(Near(img->color, Color::Lerp(Color::white(), Color::red(), 0.5f)));
  // This brings the blend to about 1.02 s, just past its end, so the colour is at or near red and
  // the way back begins. Another 0.5 s then lands halfway back to white.
  h.seconds(0.52);
  EXPECT_TRUE(Near(img->color, Color::Lerp(Color::red(), Color::white(), 0.0f)));
  h.seconds(0.5);
  EXPECT_TRUE(Near(img->color, Color::Lerp(Color::red(), Color::white(), 0.5f)));
  const Color before = img->color;
  // A frame of 2 s is longer than a whole blend one way, yet the colour must stay where it was.
  h.backend().frameTime = 2.0;  // one hitch frame
  h.frame();
  h.backend().frameTime = 1.0 / 60.0;
  EXPECT_TRUE(Near(img->color, before));
}

TEST_F(UiHelpersTest, ColourLerpWithoutDurationJumpsToItsEndColourAndGoes) {
  GameObject* g = Widget("Img", {10, 10});
  Image* img = g->AddComponent<Image>();
  auto* lerp = g->AddComponent<UIImageColorLerp>();
  lerp->Color2 = Color::red();
  // With no duration there is no fraction to blend by: the end colour is set outright and the
  // component removes itself, while the image stays.
  lerp->time = 0;
  h.frame(3);
  EXPECT_TRUE(Near(img->color, Color::red()));
  EXPECT_EQ(g->GetComponent<UIImageColorLerp>(), nullptr);
}

TEST_F(UiHelpersTest, RatioFitterSizesAndHidesByAspect) {
  struct Row {
    RatioFitter::FitType type;
    float ratio, minWidth;
    Vec2 size;
    Vec2 wantSize;
    bool wantActive;
  };
  // ChangeWidth takes height times ratio: 100 * 2 = 200, raised to 300 when that is the minimum,
  // while -1 sets no minimum. ChangeHeight takes width over ratio: 400 / 2 = 200. For hiding,
  // 1024/768 is about 1.33, below 1.5, and 1920/1080 is about 1.78, above it.
  const Row rows[] = {
      {RatioFitter::FitType::ChangeWidth, 2, -1, {50, 100}, {200, 100}, true},
      {RatioFitter::FitType::ChangeWidth, 2, 300, {50, 100}, {300, 100}, true},
      {RatioFitter::FitType::ChangeHeight, 2, -1, {400, 50}, {400, 200}, true},
      {RatioFitter::FitType::HideIfLess, 1.5f, -1, {1024, 768}, {1024, 768}, false},
      {RatioFitter::FitType::HideIfLess, 1.5f, -1, {1920, 1080}, {1920, 1080}, true},
      {RatioFitter::FitType::HideIfMore, 1.5f, -1, {1920, 1080}, {1920, 1080}, false},
      // A zero height has no aspect: nothing is changed.
      {RatioFitter::FitType::ChangeWidth, 2, -1, {50, 0}, {50, 0}, true},
  };
  for (const Row& r : rows) {
    GameObject* g = Widget("Fit", r.size);
    // The object stays inactive until the fields are set, so the fitter does not start working
    // with its default values.
    g->SetActive(false);
    auto* f = g->AddComponent<RatioFitter>();
    f->Type = r.type;
    f->ratio = r.ratio;
    f->MinWidth = r.minWidth;
    g->SetActive(true);
    h.frame(2);
    EXPECT_EQ(g->rectTransform()->size().x, r.wantSize.x) << static_cast<int>(r.type) << " " << r.ratio;
    EXPECT_EQ(g->rectTransform()->size().y, r.wantSize.y) << static_cast<int>(r.type);
    EXPECT_EQ(g->activeSelf(), r.wantActive) << static_cast<int>(r.type) << " " << r.size.x;
    // The extra frame lets the widget go before the next row makes its own.
    Destroy(g);
    h.frame();
  }
}

TEST_F(UiHelpersTest, TheYesNoDialogAnswersOnceByKeyOrButton) {
  int yes = 0;
  UI_Dialog_YesNo* d = UI_Dialog_YesNo::Show();
  ASSERT_NE(d, nullptr);
  d->OnYes.Add([&] { ++yes; });
  // The Ref turns false once the object is destroyed, so the end of the dialog can be checked
  // without touching the raw pointer.
  Ref<GameObject> root(d->gameObject());
  h.frame();
  // A click and the Enter key in the same frame answer once.
  h.hold("Return", true);
  // Enter is already held when the button's answer comes in, so the next frame sees the key on a
  // dialog that has been answered. The count must still be 1.
  d->Yes();
  h.frame();
  h.hold("Return", false);
  h.frame();
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(root);

  d = UI_Dialog_YesNo::Show();
  d->OnYes.Add([&] { ++yes; });
  h.frame();
  // Escape closes the second dialog without calling OnYes, so the count stays at 1 and Current is
  // empty.
  h.press("Escape");
  h.frame();
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(UI_Dialog_YesNo::Current);

  InfoPanel* p = InfoPanel::NewPanel("Saved.");
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->Txt);
  EXPECT_EQ(p->Txt->text, "Saved.");
}

TEST_F(UiHelpersTest, TheTutorialShowsOncePerIdAndNeverOnAPhone) {
  // Makes a tutorial with the given id and tells whether its object is still alive three frames
  // later; one that should not show destroys its object.
  auto start = [&](const std::string& id) {
    GameObject* g = Widget("Tutorial", {10, 10});
    g->AddComponent<Tutorial>()->Id = id;
    Ref<GameObject> r(g);
    h.frame(3);
    return static_cast<bool>(r);
  };
  EXPECT_TRUE(start("Drift"));
  EXPECT_EQ(MyPlayerPrefs::GetInt("Tutorial Drift", 0), 1);
  EXPECT_FALSE(start("Drift"));
  // A new id is used here, so the flag saved for "Drift" cannot be what stops it. Nothing is saved
  // on the phone either, which leaves "Camera" unseen.
  SetRuntimePlatform(RuntimePlatform::Android);
  EXPECT_FALSE(start("Camera"));
  EXPECT_FALSE(MyPlayerPrefs::HasKey("Tutorial Camera"));
}

TEST_F(UiHelpersTest, RotateTransformTurnsTwentyDegreesASecondAndSwingsBack) {
  GameObject* g = GameObject::Create("Spinner");
  auto* r = g->AddComponent<RotateTransform>();
  h.frame();
  const float y0 = g->transform().localEulerAngles().y;
  h.seconds(1);
  // Repeat brings the difference into 0 to 360, so a turn across the wrap still counts: from 350
  // to 10 is -340, which becomes 20. One frame turns 20/60, about 0.33 degrees, so the tolerance
  // allows for one frame too many or too few.
  EXPECT_NEAR(Mathf::Repeat(g->transform().localEulerAngles().y - y0, 360), 20, 0.6f);

  GameObject* s = GameObject::Create("Swing");
  auto* sw = s->AddComponent<RotateTransform>();
  sw->PingPong = true;
  h.frame();
  // The checks fall about 0.5, 1.5 and 3.1 s after the first frame: on the way up to 20, at full
  // speed, and after the speed has changed sign.
  h.seconds(0.5);
  EXPECT_GT(sw->Speed.y, 5);
  EXPECT_LT(sw->Speed.y, 15);  // still speeding up
  h.seconds(1.0);
  EXPECT_NEAR(sw->Speed.y, 20, 0.01f);  // full speed
  h.seconds(1.6);
  EXPECT_LT(sw->Speed.y, 0);  // the other way round
  (void)r;
}

TEST_F(UiHelpersTest, TheFocusPointerSitsOnTheSelectionAndTreatsAZeroScaleAsOne) {
  // The controller type is static and TearDown does not reset it, so the test keeps the old value
  // and puts it back at its end.
  const auto oldType = DriveSettings::controllerType;
  DriveSettings::controllerType = DriveSettings::ControllerType::Keyboard;
  GameObject* es = GameObject::Create("EventSystem");
  es->AddComponent<EventSystem>();
  GameObject* pointerRoot = Widget("Focus", {10, 10});
  GameObject* tmpl = Widget("Pointer", {10, 10});
  tmpl->transform().SetParent(&pointerRoot->transform(), false);
  // Inactive while it is set up, so PointFocus has its Pointer before it first runs.
  pointerRoot->SetActive(false);
  auto* pf = pointerRoot->AddComponent<PointFocus>();
  pf->Pointer = Ref<RectTransform>(tmpl->rectTransform());
  pointerRoot->SetActive(true);
  GameObject* button = Widget("Button", {100, 40});
  // The pointer becomes a child of the button and takes the inverse of its scale to keep its own
  // size: 1/2 = 0.5 across. The zero height scale has no inverse and counts as 1, which gives 1
  // and not infinity.
  button->transform().localScale = {2, 0, 1};
  EventSystem::current()->SetSelectedGameObject(button);
  h.frame(2);
  ASSERT_TRUE(PointFocus::Instance);
  RectTransform* p = PointFocus::Instance->Pointer.get();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->parent(), &button->transform());
  EXPECT_EQ(p->localScale.x, 0.5f);
  EXPECT_EQ(p->localScale.y, 1.f);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  // Without a selection the pointer is only hidden, not destroyed, so p can still be read after
  // the frame.
  EventSystem::current()->SetSelectedGameObject(nullptr);
  h.frame();
  EXPECT_FALSE(p->gameObject()->activeSelf());
  DriveSettings::controllerType = oldType;
}

}  // namespace
}  // namespace uitest
