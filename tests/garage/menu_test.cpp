// The garage's sections, the camera glide, the page slides, the quit dialog and the hooks the
// race menus call.
#include "garage/item_marks.h"
#include "garage_fixture.h"
#include "platform/input/input.h"
#include "platform/scene/resources.h"
#include "ui/dialogs.h"

namespace garagetest {
namespace {

TEST_F(GarageTest, EachSectionSetsItsIdAndPanelsAndLeavesTheUntouchedOneAlone) {
  OpenGarage();
  struct Row {
    const char* name;
    void (Menu_Manager::*op)();
    int id;
    // wheel, paint, car, tuning, track, options, main: 1 on, 0 off, -1 untouched
    int panels[7];
  };
  const Row rows[] = {
      {"cars", &Menu_Manager::To_Car_Selection_Menu, 1, {0, 0, 1, 0, 0, 0, 0}},
      {"wheels", &Menu_Manager::To_Wheel_Selection_Menu, 2, {1, 0, 0, 0, 0, 0, 0}},
      {"paint", &Menu_Manager::To_Paint_Selection_Menu, 3, {0, 1, 0, 0, -1, 0, 0}},
      {"tuning", &Menu_Manager::To_Tuning_Section, 4, {0, 0, 0, 1, 0, 0, 0}},
      {"tracks", &Menu_Manager::To_Track_Section, 5, {0, 0, 0, 0, 1, 0, 0}},
      {"challenge", &Menu_Manager::To_Challenge_Screen, 5, {0, 0, 0, 0, 0, 0, 0}},
      {"options", &Menu_Manager::To_Options_Screen, 0, {0, 0, 0, 0, 0, 1, 0}},
      {"main", &Menu_Manager::To_Main_Menu_Screen, 0, {0, 0, 0, 0, 0, 0, 1}},
      {"main from car shop", &Menu_Manager::To_Main_Menu_Screen_From_Car_Shop, 0, {0, 0, 0, 0, 0, 0, 1}},
  };
  Ref<GameObject>* panels[7] = {&mm().Wheel_Selection_Menu, &mm().Paint_Selection_Menu, &mm().Car_Selection_Menu,
                                &mm().Tuning_Section_Menu,  &mm().Track_Section_Menu,  &mm().Options_Menu,
                                &mm().New_Menu};
  for (const Row& r : rows) {
    for (bool trackBefore : {false, true}) {
      // Every panel on first, so "off" and "untouched" differ visibly.
      for (auto* p : panels) (*p)->SetActive(true);
      mm().Track_Section_Menu->SetActive(trackBefore);
      (mm().*r.op)();
      EXPECT_EQ(mm().Menu_ID, r.id) << r.name;
      for (int i = 0; i < 7; ++i) {
        const bool want = r.panels[i] < 0 ? trackBefore : r.panels[i] == 1;
        EXPECT_EQ((*panels[i])->activeSelf(), want) << r.name << " panel " << i;
      }
    }
  }
}

TEST_F(GarageTest, TheCameraGlidesToTheSectionAndHoldsWhileItsTransformIsCleared) {
  OpenGarage();
  Transform& cam = mm().Menu_Camera_Transform->transform();
  mm().To_Track_Section();
  h.seconds(5);
  const Vec3 track = mm().Target_Track_Section->transform().position();
  EXPECT_LT((cam.position() - track).length(), 0.05f);

  // Photo mode holds the camera: sections still switch, the camera stays.
  Ref<GameObject> held = mm().Menu_Camera_Transform;
  mm().Menu_Camera_Transform.reset();
  mm().To_Car_Selection_Menu();
  h.seconds(1);
  EXPECT_TRUE(mm().Car_Selection_Menu->activeSelf());
  EXPECT_LT((cam.position() - track).length(), 0.05f);

  mm().Menu_Camera_Transform = held;
  h.seconds(5);
  EXPECT_LT((cam.position() - mm().Target_Car_Selection->transform().position()).length(), 0.05f);

  // Options keep the main-menu viewpoint; the paused game clock stops the glide.
  mm().To_Options_Screen();
  Time::timeScale = 0;
  const Vec3 before = cam.position();
  h.seconds(1);
  EXPECT_EQ(cam.position(), before);
  Time::timeScale = 1;
  h.seconds(5);
  EXPECT_LT((cam.position() - mm().Target_Main_Menu->transform().position()).length(), 0.05f);
}

TEST_F(GarageTest, SlidesRunOneAtATimeOnRealTimeAndSurviveDeactivation) {
  OpenGarage();
  RectTransform& strip = *mm().MainMenuObj;
  const float y = strip.anchoredPosition.y;

  // Two requests in one frame: the first wins, the second is dropped.
  mm().SlideCarrer();
  mm().SlideEvents();
  EXPECT_TRUE(mm().sld);
  h.seconds(0.5);
  EXPECT_FALSE(mm().sld);
  EXPECT_EQ(strip.anchoredPosition.x, -1900.f);
  EXPECT_EQ(strip.anchoredPosition.y, y);

  // The paused game clock does not stop a slide.
  Time::timeScale = 0;
  mm().SlideCarrer(-1900.f);  // back by its distance: x = -1900 - (-1900)
  h.seconds(0.5);
  EXPECT_EQ(strip.anchoredPosition.x, 0.f);
  Time::timeScale = 1;

  // Deactivated mid-slide: the slide ends at its end position and the next one runs.
  mm().SlideOnlineEvents();
  h.frame(3);
  mm().gameObject()->SetActive(false);
  EXPECT_FALSE(mm().sld);
  EXPECT_EQ(strip.anchoredPosition.x, -3300.f);
  mm().gameObject()->SetActive(true);
  mm().SlideOnSpecialEvents();
  h.seconds(0.5);
  EXPECT_EQ(strip.anchoredPosition.x, -3700.f);

  // The strip's back button shows once the strip is away from home, and takes it home.
  h.frame();
  EXPECT_TRUE(Active("Canvas/MainMenu/Main/StripBack"));
  ASSERT_TRUE(h.click("Canvas/MainMenu/Main/StripBack"));
  h.seconds(0.5);
  EXPECT_EQ(strip.anchoredPosition.x, 0.f);
  EXPECT_FALSE(Active("Canvas/MainMenu/Main/StripBack"));
}

TEST_F(GarageTest, PagesOfTheMainMenuSwitchAndTheMainPageClearsTheRestrictionMarks) {
  OpenGarage();
  auto& c = *Main_Menu_Controller_New::Instance;
  c.To_Career_Amateur();
  EXPECT_FALSE(c.Main_Menu->activeSelf());
  EXPECT_TRUE(c.Career_Amateur->activeSelf());
  EXPECT_FALSE(c.Career_Beginner->activeSelf());
  c.To_SpecialEvents();
  EXPECT_TRUE(c.Special_Events->activeSelf());
  EXPECT_FALSE(c.Career_Amateur->activeSelf());
  CarFilter::Use = true;
  AudioLog::Clear();
  c.To_Main_Menu();
  EXPECT_FALSE(CarFilter::Use);
  EXPECT_TRUE(c.Main_Menu->activeSelf());
  EXPECT_FALSE(c.Special_Events->activeSelf());
  EXPECT_EQ(AudioLog::Count("Garage/Sounds/UI_Exit"), 1);
  c.To_Main_Menu(true);
  EXPECT_EQ(AudioLog::Count("Garage/Sounds/UI_Exit"), 1) << "the silent form plays nothing";
  // Without the special-events page nothing changes.
  c.Special_Events.reset();
  c.To_SpecialEvents();
  EXPECT_TRUE(c.Main_Menu->activeSelf());
}

TEST_F(GarageTest, EscapeGoesBackAndOnTheMainPageAsksToQuit) {
  OpenGarage();
  mm().To_Paint_Selection_Menu();
  h.frame();
  h.press("Escape");
  h.frame(2);
  EXPECT_TRUE(mm().New_Menu->activeSelf());
  EXPECT_FALSE(mm().Paint_Selection_Menu->activeSelf());

  h.press("Escape");
  h.frame(2);
  ASSERT_TRUE(UI_Dialog_YesNo::Current);
  EXPECT_EQ(TextAt("DialogYN/Box/Txt"), GameEnvironment::LocalText("Exit"));
  // The focus starts on No: a stray Enter (or pad confirm) keeps the game.
  EventSystem* es = EventSystem::current();
  ASSERT_NE(es, nullptr);
  ASSERT_NE(es->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(es->currentSelectedGameObject()->name, "No");
  h.press("Return");
  h.frame(2);
  EXPECT_FALSE(UI_Dialog_YesNo::Current);
  EXPECT_FALSE(Engine::quitRequested());
  // With the focus lost, Enter brings it back to No and answers nothing.
  h.press("Escape");
  h.frame(2);
  ASSERT_TRUE(UI_Dialog_YesNo::Current);
  es->SetSelectedGameObject(nullptr);
  h.press("Return");
  h.frame(2);
  ASSERT_TRUE(UI_Dialog_YesNo::Current);
  ASSERT_NE(es->currentSelectedGameObject(), nullptr);
  EXPECT_EQ(es->currentSelectedGameObject()->name, "No");
  EXPECT_FALSE(Engine::quitRequested());
  h.press("Escape");  // No
  h.frame(2);
  EXPECT_FALSE(UI_Dialog_YesNo::Current);
  EXPECT_FALSE(Engine::quitRequested());

  // Escape on a won-item pop-up closes the pop-up only.
  ASSERT_NE(NewItemShow::ShowCar("", "Torvane_Cars/Pics/Car_13"), nullptr);
  h.frame();
  h.press("Escape");
  h.frame(2);
  EXPECT_FALSE(UI_Dialog_YesNo::Current);
  h.seconds(1.2);
  EXPECT_EQ(h.find("ShowNewCar"), nullptr);

  gm().Player_Money(777);
  mm().Quit_Game();
  h.frame(2);
  ASSERT_TRUE(h.click("DialogYN/Box/Yes"));  // saved, then the game ends with 0
  h.frame(2);
  EXPECT_TRUE(Engine::quitRequested());
  MyPlayerPrefs::ResetForTests();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, 0), 777) << "read back from disk";
}

// A pop-up over a page takes Escape for itself: the press closes it and nothing behind it.
TEST_F(GarageTest, EscapeOnAPopUpClosesThePopUpOnly) {
  OpenGarage();
  auto shown = [&](const char* path) {
    GameObject* g = h.find(path);
    return g && g->activeInHierarchy();
  };
  mm().To_Options_Screen();
  h.frame(2);
  ASSERT_TRUE(h.click("Canvas/Options/Panel/Settings"));
  h.frame(2);
  ASSERT_TRUE(shown("Canvas/Options/PausePanel"));
  // The settings close on their own Escape (the input layer's, not loaded here); the options
  // page behind must not take the same press.
  h.press("Escape");
  h.frame(2);
  EXPECT_TRUE(mm().Options_Menu->activeSelf()) << "the press for the settings also left the options";
  ASSERT_TRUE(h.click("Canvas/Options/PausePanel/Panel/BtnResume"));
  h.frame(2);
  ASSERT_FALSE(shown("Canvas/Options/PausePanel"));
  h.press("Escape");
  h.frame(2);
  ASSERT_TRUE(mm().New_Menu->activeSelf());
  // The account panel, as the pilot panel's log-in button opens it.
  Instantiate(Resources::Load("Online/RegisterPanel"), &h.get("Canvas").transform());
  h.frame(2);
  ASSERT_TRUE(shown("Canvas/RegisterPanel"));
  h.press("Escape");
  h.frame(2);
  EXPECT_FALSE(shown("Canvas/RegisterPanel")) << "Escape leaves the account panel";
  EXPECT_FALSE(UI_Dialog_YesNo::Current) << "and asks nothing behind it";
}

TEST_F(GarageTest, TheResultsScreensGarageButtonOpensTheCarBrowser) {
  OpenGarage();
  ASSERT_TRUE(RaceMenuLinks::MenuManagerExists);
  EXPECT_TRUE(RaceMenuLinks::MenuManagerExists());
  Main_Menu_Controller_New::Instance->To_Career_Beginner();
  RaceMenuLinks::ToMainMenu.Invoke();
  CarFilter::Use = true;  // as a refused briefing does
  RaceMenuLinks::ToCarSelectionMenu.Invoke();
  EXPECT_TRUE(Main_Menu_Controller_New::Instance->Main_Menu->activeSelf());
  EXPECT_FALSE(Main_Menu_Controller_New::Instance->Career_Beginner->activeSelf());
  EXPECT_EQ(mm().Menu_ID, Menu_Manager::kCarSelection);
  EXPECT_TRUE(mm().Car_Selection_Menu->activeSelf());
  EXPECT_TRUE(CarFilter::Use);

  // A new prize car announced by the results screen.
  RaceMenuLinks::ShowNewCar.Invoke("Torvane_Cars/Pics/Car_13");
  h.frame();
  GameObject* popup = h.find("ShowNewCar");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(h.get("ShowNewCar/Box/Pic").GetComponent<Image>()->sprite, "Torvane_Cars/Pics/Car_13");
}

}  // namespace
}  // namespace garagetest
