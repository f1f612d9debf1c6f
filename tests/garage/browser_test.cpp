// The car browser: the panel texts, buying and selecting, the new-item and restriction marks,
// and putting the player's car back when the browser closes.
#include "environment/car_class_texts.h"
#include "garage/item_marks.h"
#include "garage_fixture.h"
#include "platform/locale/localization.h"
#include "platform/system/platform_info.h"
#include "platform/system/url.h"
#include "platform/vehicle/components/vehicle_settings.h"

namespace garagetest {
namespace {

// Drives the car browser in the loaded garage scene and reads back three things: the texts and
// marks on screen, the money held by the game manager, and the saved keys. A displayed car changes
// only after a delay, so tests that need it to arrive go through ShowCar, while those about the
// delay call Show_Car and advance the clock themselves. Saved keys that decide how the scene
// starts are written before OpenGarage. Language, platform, controller type and restriction
// filters are shared by the whole process, so they are set and put back inside the tests that
// change them where the next steps depend on it.
const char* kInfo = "Canvas/CarSelection/Info/";

// Loads the scene directly instead of through OpenGarage, because OpenGarage runs three frames and
// the browser has to open before any of them.
TEST_F(GarageTest, ThePanelShowsTheDisplayedCarsClassAndPrice) {
  ASSERT_NE(h.loadScene("Garage"), nullptr);
  // Opened before the displayed car has even started: the panel follows once it has.
  Menu_Manager::Instance->To_Car_Selection_Menu();
  h.frame(2);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Owned");
  EXPECT_FALSE(Active(std::string(kInfo) + "Buy"));
  struct Row {
    int car;
    const char* multiplier;
    const char* era;
    const char* aspiration;
    const char* drive;
  };
  // The class reads in words of the player's language; the fields keep the data's codes.
  const Row rows[] = {
      {12, "Multiplier   X  1.05", "Era: 4", "Aspiration: Turbocharged", "Drive: Front-wheel drive"},
      {2, "Multiplier   X  1.3", "Era: 3", "Aspiration: Twin-turbo", "Drive: All-wheel drive"},
      {0, "Multiplier   X  1", "Era: 2", "Aspiration: Naturally aspirated", "Drive: Front-engine, rear-drive"},
  };
  for (const Row& r : rows) {
    ShowCar(r.car);
    EXPECT_EQ(TextAt(std::string(kInfo) + "Multiplier"), r.multiplier);
    EXPECT_EQ(TextAt(std::string(kInfo) + "Era"), r.era);
    EXPECT_EQ(TextAt(std::string(kInfo) + "Aspiration"), r.aspiration);
    EXPECT_EQ(TextAt(std::string(kInfo) + "Drive"), r.drive);
  }
  // The last row showed car 0, so these are its codes: the panel reads "Naturally aspirated" while
  // the field still holds "NA".
  EXPECT_EQ(mb().Aspiration_Type, "NA");
  EXPECT_EQ(mb().Type_text, "FR");
  engine::Locale().SetLanguage("de");
  // The car is shown again after the language change so that the panel texts are written anew in
  // German; the two codes below must come out the same as in English.
  ShowCar(2);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Aspiration"), "Aufladung: Biturbo");
  EXPECT_EQ(TextAt(std::string(kInfo) + "Drive"), "Antrieb: Allradantrieb");
  EXPECT_EQ(mb().Aspiration_Type, "Twin-Turbo");
  EXPECT_EQ(mb().Type_text, "4WD");
  // Back to English before the price checks, which compare whole English phrases.
  engine::Locale().SetLanguage("en");
  ShowCar(1);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Buy: 18000 CR.");
  EXPECT_EQ(TextAt(std::string(kInfo) + "Buy/Cost2"), "18000 CR.");
  EXPECT_TRUE(Active(std::string(kInfo) + "Buy"));
  EXPECT_FALSE(Active(std::string(kInfo) + "Select"));
  EXPECT_EQ(TextAt(std::string(kInfo) + "Name"), "Kaze Raiden R");
  EXPECT_TRUE(Active("Canvas/CarSelection/List/Content/Car_1/Selected")) << "the displayed car's tile is outlined";
  EXPECT_FALSE(Active("Canvas/CarSelection/List/Content/Car_0/Selected"));
  EXPECT_EQ(h.get(std::string(kInfo) + "Flag").GetComponent<Image>()->sprite, "Garage/Pics/Flag_JAP");
  ShowCar(0);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Owned");
  EXPECT_FALSE(Active(std::string(kInfo) + "Buy"));
  EXPECT_TRUE(Active(std::string(kInfo) + "Select"));
}

// The class words are looked up by keys the code builds, which no screen file names: every
// complete table must carry them all.
TEST_F(GarageTest, EveryCarClassHasItsWordsInEveryCompleteTable) {
  // This is the shared localization object, not a copy, so each SetLanguage in the loop changes
  // the language for the whole process until the last line restores English.
  engine::Localization& tables = engine::Locale();
  for (const std::string& lang : tables.Languages()) {
    // Only tables that report themselves complete are held to this; a partial translation may lack
    // the words.
    if (!tables.IsComplete(lang)) continue;
    tables.SetLanguage(lang);
    for (Aspiration a : {Aspiration::NA, Aspiration::Turbo, Aspiration::Twin_Turbo, Aspiration::Supercharged})
      EXPECT_FALSE(tables.Text(AspirationTextKey(a)).empty()) << lang << " lacks " << AspirationTextKey(a);
    for (CarType t : {CarType::FR, CarType::_4WD, CarType::MR, CarType::RR, CarType::FF})
      EXPECT_FALSE(tables.Text(DriveTextKey(t)).empty()) << lang << " lacks " << DriveTextKey(t);
  }
  tables.SetLanguage("en");
}

TEST_F(GarageTest, BuyingWithExactlyThePriceLeavesNothingAndSelectsTheCar) {
  // Car 1 costs 18000, so the purchase leaves 18000 - 18000 = 0. This is the boundary at which a
  // price check that demanded more than the price would refuse.
  OpenGarage(18000);
  mm().To_Car_Selection_Menu();
  ShowCar(1);
  ASSERT_TRUE(h.click(std::string(kInfo) + "Buy"));
  h.frame();
  EXPECT_EQ(gm().Player_Money(), 0);
  // The fallback of -1 differs from the expected 0, so a key that was never written fails here
  // instead of passing as an empty purse.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, -1), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarOwned(1), 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID, -1), 1);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Owned");
  EXPECT_TRUE(Active(std::string(kInfo) + "Select"));
  // Bought and saved: a restart finds it.
  MyPlayerPrefs::ResetForTests();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarOwned(1), 0), 1);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, -1), 0);
}

TEST_F(GarageTest, OneCreditShortBuysNothingAndBlinks) {
  OpenGarage(17999);
  mm().To_Car_Selection_Menu();
  ShowCar(1);
  // Empties the sound log so that the single error sound counted below can only come from the
  // refused purchase.
  AudioLog::Clear();
  mb().Buy_Car_Button();
  h.frame();
  EXPECT_EQ(gm().Player_Money(), 17999);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, -1), 17999);
  // Checks that the key is absent, not merely 0: a refusal must leave no ownership entry in the
  // save at all.
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::CarOwned(1)));
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID, -1), 0);
  EXPECT_EQ(Blinks(), 1);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Buy: 18000 CR.");
}

// Money is plentiful throughout, so every refusal here comes from the state of the car and not
// from its price.
TEST_F(GarageTest, OwnedAndPrizeCarsAreNeverBoughtAndNothingActsOnACarStillOnItsWay) {
  OpenGarage(500000);
  mm().To_Car_Selection_Menu();
  // The starting car is owned: Buy does nothing.
  mb().Buy_Car_Button();
  EXPECT_EQ(gm().Player_Money(), 500000);
  // A prize car (state 3, price 0) is not for sale, even when its tile is reached.
  ShowCar(13);
  mb().Buy_Car_Button();
  EXPECT_EQ(gm().Player_Money(), 500000);
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::CarOwned(13)));
  // Tapping another tile and buying before it arrives charges nothing and selects nothing.
  mb().Show_Car(9);
  // One frame is far less than the 0.4 seconds a car is given to arrive, so car 9 has been asked
  // for but is not yet the displayed one.
  h.frame();
  mb().Buy_Car_Button();
  mb().Select_Car_Button();
  EXPECT_EQ(gm().Player_Money(), 500000);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID, -1), 0);
  h.seconds(0.4);
  h.frame(2);
  ASSERT_EQ(shown()->Car_ID, 9);
  mb().Buy_Car_Button();
  // The same button now works because car 9 has arrived: 500000 - 250000 = 250000. This also shows
  // that the early press was refused for its timing alone.
  EXPECT_EQ(gm().Player_Money(), 250000);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID, -1), 9);
}

// The second tap comes at 0.1 s, while car 3 is still on its way. At about 0.35 s car 3 is on
// show, and by about 0.55 s car 4 has replaced it, so a later tap neither cancels the earlier one
// nor gets lost.
TEST_F(GarageTest, TwoQuickTapsShowBothCarsInTurnAndEndWithTheLater) {
  OpenGarage();
  mm().To_Car_Selection_Menu();
  mb().Show_Car(3);
  h.seconds(0.1);
  mb().Show_Car(4);
  h.seconds(0.25);
  h.frame(2);
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->Car_ID, 3);
  h.seconds(0.2);
  h.frame(2);
  EXPECT_EQ(shown()->Car_ID, 4);
  EXPECT_EQ(TextAt(std::string(kInfo) + "Cost"), "Buy: 65000 CR.");
}

TEST_F(GarageTest, LeavingTheBrowserShowsTheSelectedCarButNotWhileTheSceneUnloads) {
  OpenGarage();
  mm().To_Car_Selection_Menu();
  // Showing car 5 does not select it, so car 0 remains the selected car that leaving the browser
  // has to bring back.
  ShowCar(5);
  mm().To_Main_Menu_Screen();
  h.frame(3);
  ASSERT_NE(shown(), nullptr);
  EXPECT_EQ(shown()->Car_ID, 0);

  mm().To_Car_Selection_Menu();
  ShowCar(5);
  // The scene is replaced while the browser is still open on a car that is not selected. Closing
  // the browser this way must not create the selected car again, which the count of zero confirms.
  ASSERT_NE(h.loadScene("Empty"), nullptr);
  h.frame(3);
  EXPECT_EQ(FindObjectsOfType<CarManager>().size(), 0u) << "no car was put into the next scene";
}

TEST_F(GarageTest, PrizeTilesShowOnceOwned) {
  // Written before the scene loads, so the tiles find car 14 owned when they start. Car 13 has no
  // such key and its tile stays hidden.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(14), 1);
  OpenGarage();
  EXPECT_FALSE(Active("Canvas/CarSelection/List/Content/Car_13"));
  EXPECT_TRUE(Active("Canvas/CarSelection/List/Content/Car_14"));
}

TEST_F(GarageTest, GreenMarksShowWhichCarsMeetTheRestriction) {
  OpenGarage();
  // Calls Refresh before reading the mark, so each answer reflects the filter values set just
  // before it and not those from the tile's last update. A missing tile or mark component is
  // reported as a failure and counts as unmarked.
  auto marked = [&](int car) {
    GameObject* tile = h.find("Canvas/CarSelection/List/Content/Car_" + std::to_string(car));
    auto* m = tile ? tile->GetComponent<UI_Pnl_NewCar>() : nullptr;
    EXPECT_NE(m, nullptr);
    if (!m) return false;
    m->Refresh();
    return m->FilterObj && m->FilterObj->activeSelf();
  };
  mm().To_Car_Selection_Menu();
  // Era 0 is a restriction like any other era; only a negative era means none.
  CarFilter::CarEraFilter = 0;
  EXPECT_FALSE(marked(6)) << "no marks while the filter is not in use";
  CarFilter::Use = true;
  EXPECT_TRUE(marked(6));    // era 0
  EXPECT_TRUE(marked(11));   // era 0
  EXPECT_FALSE(marked(0));   // era 2
  // Lifts the era restriction so that only origin and aspiration decide. Both must match: car 0
  // fails on aspiration alone and car 3 on origin.
  CarFilter::CarEraFilter = -1;
  CarFilter::OriginFilter = CarOrigin::Japan;
  CarFilter::AspirationFilter = Aspiration::Turbo;
  EXPECT_TRUE(marked(1));
  EXPECT_TRUE(marked(12));
  EXPECT_FALSE(marked(0));   // NA
  EXPECT_FALSE(marked(3));   // Germany
  CarFilter::Reset();
  // Set again after Reset so that the marks are in use whatever Reset leaves behind.
  CarFilter::Use = true;
  CarFilter::CarIdFilters = {0, 12};
  EXPECT_TRUE(marked(12));
  EXPECT_FALSE(marked(1));
  // Id 0 is a real car and must be found in the list like any other, not be taken for "no car".
  EXPECT_TRUE(UI_Pnl_NewCar::CheckCarID(0));
  EXPECT_FALSE(UI_Pnl_NewCar::CheckCarID(1));
}

TEST_F(GarageTest, ATapClearsTheRedMarkUntilAWriterSetsItAgain) {
  MyPlayerPrefs::SetInt("Car_ID_3_Show_State", 1);
  MyPlayerPrefs::SetInt("MainMenu_Show_State", 1);
  OpenGarage();
  EXPECT_TRUE(Active("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Cars/New_car"));
  ASSERT_TRUE(h.click("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Cars"));
  // Reading 0 with a fallback of -1 shows that the tap stored a cleared state and did not just
  // hide the mark.
  EXPECT_EQ(MyPlayerPrefs::GetInt("MainMenu_Show_State", -1), 0);
  EXPECT_FALSE(Active("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Cars/New_car"));
  const std::string tile = "Canvas/CarSelection/List/Content/Car_3";
  h.frame();
  EXPECT_TRUE(Active(tile + "/New_car"));
  ASSERT_TRUE(h.click(tile));
  EXPECT_FALSE(Active(tile + "/New_car"));
  EXPECT_EQ(MyPlayerPrefs::GetInt("Car_ID_3_Show_State", -1), 0);
  // Shown again only when a prize writer sets the key and the tile comes back.
  mm().To_Main_Menu_Screen();
  mm().To_Car_Selection_Menu();
  EXPECT_FALSE(Active(tile + "/New_car"));
  // The mark is expected only after the browser has been left and entered again, which brings the
  // tile back and makes it read the key.
  MyPlayerPrefs::SetInt("Car_ID_3_Show_State", 1);
  mm().To_Main_Menu_Screen();
  mm().To_Car_Selection_Menu();
  EXPECT_TRUE(Active(tile + "/New_car"));
}

TEST_F(GarageTest, AWonItemPopUpHeldShutIsDestroyedOnceASecondLater) {
  OpenGarage();
  NewItemShow* p = NewItemShow::ShowWheel("", "Wheels/Pics/Wheel_20");
  ASSERT_NE(p, nullptr);
  // The check needs a Ref, which turns false once the object is destroyed; the plain pointer p
  // would dangle.
  Ref<GameObject> popup(p->gameObject());
  h.frame();
  h.axis("Submit", 1);
  h.frame(30);  // held for half a second: one close, not thirty
  h.axis("Submit", 0);
  EXPECT_TRUE(popup);
  // About 1.05 s have now passed since the first close. Had each held frame restarted the
  // one-second wait, the last restart at about 0.5 s would have kept the pop-up alive until about
  // 1.5 s.
  h.seconds(0.55);
  EXPECT_FALSE(popup);
}

TEST_F(GarageTest, TheSelectedTileIsScrolledIntoViewOnceAndNeverUnderTouchControls) {
  // The controller type is a static setting, so it is kept here and put back at the end for the
  // tests that follow.
  const auto oldType = DriveSettings::controllerType;
  OpenGarage();
  mm().To_Car_Selection_Menu();
  h.frame();
  RectTransform& content = *h.get("Canvas/CarSelection/List/Content").rectTransform();
  const float home = content.anchoredPosition.x;
  // Touch controls: selecting far tiles moves nothing.
  DriveSettings::controllerType = DriveSettings::ControllerType::Mobile;
  EventSystem::current()->SetSelectedGameObject(h.find("Canvas/CarSelection/List/Content/Car_11"));
  h.frame(2);
  EXPECT_EQ(content.anchoredPosition.x, home);

  // Car_11 is still selected and was never scrolled to, so leaving touch controls is enough to
  // bring it into view. The list moves left, hence a smaller x.
  DriveSettings::controllerType = DriveSettings::ControllerType::Keyboard;
  h.frame(2);
  const float moved = content.anchoredPosition.x;
  EXPECT_LT(moved, home) << "the far tile came into view";
  content.anchoredPosition.x = home;  // the player drags the list back
  h.frame(3);
  EXPECT_EQ(content.anchoredPosition.x, home) << "a tile that stays selected moves the list once";
  // Selecting a different tile allows one more scroll, even though the previous tile's scroll has
  // been used up.
  EventSystem::current()->SetSelectedGameObject(h.find("Canvas/CarSelection/List/Content/Car_10"));
  h.frame(2);
  EXPECT_LT(content.anchoredPosition.x, home);
  DriveSettings::controllerType = oldType;
}

TEST_F(GarageTest, LinksOpenOnlyHttpsAddressesAndHideWithoutOneAndTiltIsForPhones) {
  std::vector<std::string> opened;
  // Records addresses instead of opening them. The lambda holds a reference to the local vector,
  // so it has to be removed before the test returns.
  SetUrlOpenerForTests([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  OpenGarage();
  mm().To_Options_Screen();
  h.frame();
  EXPECT_FALSE(Active("Canvas/Options/Panel/MoreGames")) << "no address in content";
  EXPECT_FALSE(Active("Canvas/Options/Panel/Tilt")) << "no tilt on a desktop";
  EXPECT_TRUE(Active("Canvas/Options/Panel/Buttons"));
  mb().MoreGamesUrl = "https://example.org/games";
  // Called directly because the button was hidden when the options opened without an address.
  mb().MoreGames();
  mb().FacebookUrl = "file:///etc/passwd";
  mb().Facebook();
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/games"});
  SetUrlOpenerForTests(nullptr);

  // A stored tilt scheme keeps its key on a desktop.
  Engine::ResetWorld();
  MyPlayerPrefs::SetInt(PrefKeys::Control_Type, 2);
  OpenGarage();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Control_Type, 0), 2);
  // The platform is switched before the world is rebuilt and the garage reopened, so the options
  // decide on the tilt button as they would on a phone.
  SetRuntimePlatform(RuntimePlatform::Android);
  Engine::ResetWorld();
  OpenGarage();
  EXPECT_TRUE(Active("Canvas/Options/Panel/Tilt"));
  ResetRuntimePlatform();
}

}  // namespace
}  // namespace garagetest
