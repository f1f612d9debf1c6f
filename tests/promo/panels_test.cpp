// The promotional banner (its picture by system language, Yes opening the page, closing on real
// time) and the rate prompt (opening the game's page).
#include "promo_fixture.h"

#include "platform/scene/describe.h"
#include "platform/system/language.h"
#include "platform/system/url.h"
#include "platform/ui/animator.h"
#include "platform/ui/graphic.h"
#include "promo/promo_panels.h"

namespace promotest {
namespace {

// Runs the banner and the rate prompt with the URL opener swapped for a recorder, so each test can
// tell which pages would have opened. Most tests build a banner from JSON with optional parts, and
// its OnYes event calls a counting component in the same scene. The last test takes the pop-ups
// from the game's own resources instead.
class Receiver : public Component {
 public:
  // Static, so it outlives the component and carries over between tests; a test that reads it sets
  // it to 0 first.
  static inline int calls = 0;
  void Hit() { ++calls; }
  static void describe(Describer<Receiver>& d) { d.method("Hit", &Receiver::Hit); }
};

class BannerTest : public PromoTest {
 protected:
  std::vector<std::string> opened;
  void SetUp() override {
    PromoTest::SetUp();
    // The recorder captures this fixture, so TearDown has to remove it before the fixture goes.
    // Returning true reports the page as opened.
    SetUrlOpenerForTests([this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
  }
  void TearDown() override {
    SetUrlOpenerForTests(nullptr);
    ResetSystemLanguage();
    PromoTest::TearDown();
  }
  UI_Pnl_Baner* Banner(bool withRus, bool withAnimator) {
    RegisterComponent<Receiver>("Receiver");
    std::string json = R"({"objects": [{"name": "Receiver", "components": [{"type": "Receiver"}]},
      {"name": "Banner", "rect": {}, "active": false, "components": [{"type": "Canvas"},)";
    if (withAnimator) json += R"({"type": "Animator", "parameters": [{"name": "show", "value": true, "kind": "Alpha", "duration": 0.25}]},)";
    json += R"({"type": "UI_Pnl_Baner", "URL": "https://countersteer.example.org/season",
        "Img": {"ref": "Banner/Picture", "component": "Image"}, )";
    if (withRus) json += R"("Rus": "Promo/Banner_ru", )";
    if (withAnimator) json += R"("Anim": {"ref": "Banner", "component": "Animator"}, )";
    json += R"("OnYes": [{"target": "Receiver", "call": "Receiver.Hit"}]}],
      "children": [{"name": "Picture", "rect": {}, "components": [{"type": "Image", "sprite": "Promo/Banner_en"}]}]}]})";
    h.loadSceneText(json);
    // Loaded inactive and switched on here, so the banner wakes with its picture, animator and
    // receiver already in the scene.
    h.get("Banner").SetActive(true);
    h.frame();
    return h.get("Banner").GetComponent<UI_Pnl_Baner>();
  }
  std::string Picture() { return h.get("Banner/Picture").GetComponent<Image>()->sprite; }
};

TEST_F(BannerTest, TheRussianPictureShowsOnARussianSystemWhenTheBannerHasOne) {
  struct Case {
    SystemLanguage language;
    bool withRus;
    const char* picture;
  } cases[] = {
      {SystemLanguage::Russian, true, "Promo/Banner_ru"},
      {SystemLanguage::Russian, false, "Promo/Banner_en"},
      {SystemLanguage::German, true, "Promo/Banner_en"},
  };
  for (const Case& c : cases) {
    // Set before the banner is built, because the picture is read after its first frame.
    SetSystemLanguage(c.language);
    Banner(c.withRus, false);
    EXPECT_EQ(Picture(), c.picture) << SystemLanguageName(c.language) << (c.withRus ? " with" : " without");
    // The next case loads the same two names, so both must be gone at once, without waiting for a
    // frame.
    DestroyImmediate(&h.get("Banner"));
    DestroyImmediate(&h.get("Receiver"));
  }
}

TEST_F(BannerTest, YesOpensThePageRaisesOnYesAndClosesOnRealTime) {
  Receiver::calls = 0;
  UI_Pnl_Baner* banner = Banner(false, true);
  Time::timeScale = 0;  // a banner over a paused game
  banner->Yes();
  banner->Yes();  // a second press while it closes does nothing more
  EXPECT_EQ(opened, std::vector<std::string>{"https://countersteer.example.org/season"});
  EXPECT_EQ(Receiver::calls, 1);
  h.seconds(0.5);
  EXPECT_NE(h.find("Banner"), nullptr) << "the animator hides it first";
  // 1.2 s in all: the banner has to go between 0.5 and 1.2 s of real time, although the game clock
  // stands still.
  h.seconds(0.7);
  EXPECT_EQ(h.find("Banner"), nullptr);
  Time::timeScale = 1;
}

TEST_F(BannerTest, TheShippedPopUpsOpenTheirPagesAndClose) {
  h.loadSceneText(R"({"objects": []})");
  GameObject* banner = Instantiate(Resources::Load("Promo/Banner"));
  h.frame();
  banner->GetComponent<UI_Pnl_Baner>()->No();
  h.frame();
  EXPECT_EQ(h.find("Banner"), nullptr);
  EXPECT_TRUE(opened.empty());

  RateUs::Show(1);
  h.frame();
  RateUs* prompt = h.get("RateUs").GetComponent<RateUs>();
  EXPECT_EQ(prompt->Img->sprite, prompt->Sprites[1]);
  prompt->Rate();
  h.frame();
  // Stops the test before opened[0] is read from an empty list. No() added nothing, so the one
  // entry comes from Rate().
  ASSERT_EQ(opened.size(), 1u);
  // rfind from position 0 is a prefix test: only the scheme is pinned, not the page.
  EXPECT_EQ(opened[0].rfind("https://", 0), 0u) << opened[0];
  EXPECT_EQ(h.find("RateUs"), nullptr);
}

}  // namespace
}  // namespace promotest
