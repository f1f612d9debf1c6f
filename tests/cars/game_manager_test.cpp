/*
 * Drives the game manager, the balance label and the displayed car through small scenes built from
 * JSON strings. A test names its car templates, loads a scene, calls the manager through GM() and
 * steps frames with h so that spawns, scene loads and animations can finish. Results are then read
 * from the live objects, the preference store, the audio log and captured log lines. The live
 * balance and the stored one are separate, and several tests depend on which of the two a call
 * changes. Saved preferences outlive Restart(), which is how a test tells a stored value from one
 * held in memory.
 */
#include <gtest/gtest.h>

#include "cars/balance.h"
#include "cars/game_manager.h"
#include "cars_fixture.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_clip.h"
#include "platform/ui/graphic.h"
#include "support/log_capture.h"

namespace carstest {
namespace {

using engine::DriveSettings;
using engine::Text;

// The credit labels as the showroom has them: a still label and the animated one over it with
// its count and error sounds.
const char* kLabels = R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Still", "rect": {}, "components": [{"type": "Text", "fontSize": 40}]},
    {"name": "Balance", "rect": {}, "components": [{"type": "Text", "fontSize": 40, "color": [1, 1, 1, 1]},
      {"type": "BalanceAdd", "Txt": {"ref": "Canvas/Balance"}, "MaxFont": 43,
       "Sound": {"ref": "Canvas/Balance/Count"}, "Error": {"ref": "Canvas/Balance/Error"},
       "PlayerMoneyText": {"ref": "Canvas/Still"}}],
     "children": [{"name": "Count", "components": [{"type": "AudioSource", "playOnAwake": false}]},
                  {"name": "Error", "components": [{"type": "AudioSource", "playOnAwake": false}]}]}]})";

// Makes a silent mono clip of the given length: 0.5 s becomes 0.5 * 44100 = 22050 zero samples.
// The name is what the audio log counts by, and the length sets how long the balance label counts.
engine::AudioClipPtr Clip(const std::string& name, float seconds) {
  return engine::AudioClip::Create(name, std::vector<int16_t>(static_cast<size_t>(seconds * 44100), 0), 1, 44100);
}

// Each expected string holds exactly three spaces, because the number is laid out as four groups
// and an empty leading group still leaves its separator. So 1000 is two spaces, then "1 000", and
// 0 shows no digit at all. The last row is the largest int, which fills all four groups.
TEST_F(CarsTest, CreditFormats) {
  struct Case {
    int amount;
    const char* grouped;
  } cases[] = {{0, "   "},           {7, "   7"},           {500, "   500"},
               {1000, "  1 000"},    {1234567, " 1 234 567"}, {999999999, " 999 999 999"},
               {1234567890, "1 234 567 890"}, {2147483647, "2 147 483 647"}};
  for (const Case& c : cases) EXPECT_EQ(GroupedCredits(c.amount), c.grouped) << c.amount;
  EXPECT_EQ(AnimatedCreditText(1000), "  1 000 CR.");
  // The plain form has neither the leading spaces nor the grouping.
  EXPECT_EQ(PlainCreditText(1000), "1000 CR.");
}

TEST_F(CarsTest, AFreshInstallStartsWithTheSceneDefaults) {
  UseTemplates({});
  // The starting car is 2 rather than 0, so the stored id cannot pass by being an unset key's
  // zero.
  Load("[" + TestGameManager(/*startingCar*/ 2) + "]");
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 5000);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID), 2);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Anonymous");
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Control_Type), 1);
  EXPECT_EQ(GM().Player_Money(), 5000);
  EXPECT_EQ(GM().Control_Type, 1);
  EXPECT_EQ(DriveSettings::controllerType, DriveSettings::ControllerType::Mobile);
  EXPECT_EQ(DriveSettings::mobileController, DriveSettings::MobileController::TouchScreen);
  EXPECT_TRUE(GM().pm);
  EXPECT_EQ(GameEnvironment::LoadingHost(), &GM()) << "level loads run on the kept manager";

  // What was stored wins from then on.
  MyPlayerPrefs::SetInt(PrefKeys::Player_Money, 777);
  // Scheme 2 has to come back as Gyro below, so the stored number is checked through the drive
  // settings it leads to and not just read back.
  MyPlayerPrefs::SetInt(PrefKeys::Control_Type, 2);
  MyPlayerPrefs::SetString(PrefKeys::CurentName, "Rin");
  MyPlayerPrefs::Save();
  Restart();
  // This is the same scene as on the first load, so 777 in place of 5000 can only come from the
  // store.
  Load("[" + TestGameManager(2) + "]");
  EXPECT_EQ(GM().Player_Money(), 777);
  EXPECT_EQ(MyPlayerPrefs::GetString(PrefKeys::CurentName), "Rin");
  EXPECT_EQ(DriveSettings::mobileController, DriveSettings::MobileController::Gyro);
}

TEST_F(CarsTest, SpeedUnitsFollowTheSystemLanguage) {
  UseTemplates({});
  // The first entry spells out std::pair so that the element type of the list can be deduced; bare
  // braces alone would not give it one.
  for (auto [lang, mph] : {std::pair{engine::SystemLanguage::English, true}, {engine::SystemLanguage::German, false},
                           {engine::SystemLanguage::Japanese, false}, {engine::SystemLanguage::Russian, false}}) {
    // The language has to be set before the load, as the units are checked straight after it with
    // no frame in between.
    engine::SetSystemLanguage(lang);
    Restart();
    Load("[" + TestGameManager() + "]");
    EXPECT_EQ(DriveSettings::units, mph ? engine::SpeedUnits::MPH : engine::SpeedUnits::KMH)
        << engine::SystemLanguageName(lang);
  }
}

TEST_F(CarsTest, ControlSchemes) {
  UseTemplates({});
  Load("[" + TestGameManager() + "]");
  using CT = DriveSettings::ControllerType;
  using MC = DriveSettings::MobileController;
  // The row order matters: Controls_UI comes last and leaves scheme 1 stored with the Mobile type,
  // which the gamepad checks after the loop start from.
  struct Case {
    void (GameManager::*op)();
    int stored;
    CT type;
    MC mobile;
  } cases[] = {{&GameManager::Controls_Accelerometer, 2, CT::Mobile, MC::Gyro},
               {&GameManager::Controls_Wheel, 3, CT::Mobile, MC::SteeringWheel},
               {&GameManager::Controls_GamePad, 4, CT::Custom, MC::TouchScreen},
               {&GameManager::Controls_UI, 1, CT::Mobile, MC::TouchScreen}};
  for (const Case& c : cases) {
    (GM().*c.op)();
    EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Control_Type), c.stored);
    EXPECT_EQ(DriveSettings::controllerType, c.type) << c.stored;
    EXPECT_EQ(DriveSettings::mobileController, c.mobile) << c.stored;
    // Only scheme 2 steers by accelerometer and only scheme 3 by wheel. The gamepad row follows
    // the wheel row and puts the mobile controller back to TouchScreen, so the wheel must not stay
    // active there.
    EXPECT_EQ(DriveSettings::useAccelerometerForSteering(), c.stored == 2);
    EXPECT_EQ(DriveSettings::useSteeringWheelForSteering(), c.stored == 3);
  }
  // Connecting a pad changes only the live type to Custom. The stored scheme is still 1, and
  // disconnecting returns to the type that belongs to it.
  GM().OnGPConnect();
  EXPECT_EQ(DriveSettings::controllerType, CT::Custom);
  GM().OnGPDisconnect();
  EXPECT_EQ(DriveSettings::controllerType, CT::Mobile);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Control_Type), 1) << "a pad coming and going writes no key";
}

TEST_F(CarsTest, CreditsLoadedAtStartAreNotCountedAndAPurchaseCountsOverTheClip) {
  UseTemplates({});
  Load(std::string("[") + kLabels + ", " + TestGameManager() + "]");
  BalanceAdd* label = BalanceAdd::Instance.get();
  ASSERT_NE(label, nullptr);
  // The scene's audio source has no clip, so one is set before the purchase; its half second is
  // the count length measured below.
  label->Sound->clip = Clip("count", 0.5f);
  Text& still = *h.get("Canvas/Still").GetComponent<Text>();
  Text& txt = *label->Txt;
  EXPECT_FALSE(label->gameObject()->activeSelf()) << "waits hidden";
  EXPECT_EQ(still.text, "  5 000 CR.");
  EXPECT_EQ(engine::AudioLog::Count("count"), 0) << "loading the credits at start is not counted";

  // With an argument Player_Money sets the balance, without one it reads it. The two labels swap
  // within this call, before any frame runs.
  GM().Player_Money(1000);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_FALSE(still.gameObject()->activeSelf());
  std::vector<std::string> shown;
  double countStart = -1, countEnd = -1;
  // The cap of 120 frames ends the loop even if the label never hides.
  for (int i = 0; i < 120 && label->gameObject()->activeSelf(); ++i) {
    h.frame();
    if (countStart < 0 && engine::AudioLog::Count("count") > 0) countStart = engine::Time::unscaledTime;
    // Text is collected only from the count sound on, and only when it changed, because the check
    // below wants each entry strictly lower than the one before.
    if (countStart >= 0 && (shown.empty() || shown.back() != txt.text)) shown.push_back(txt.text);
    if (countEnd < 0 && countStart >= 0 && txt.text == "  1 000 CR.") countEnd = engine::Time::unscaledTime;
  }
  ASSERT_GE(countStart, 0) << "the count sound played";
  // The tolerance is one and a half frames at 60 a second, since both times are read only at frame
  // ends.
  EXPECT_NEAR(countEnd - countStart, 0.5, 1.5 / 60) << "the count lasts the clip's length";
  ASSERT_GT(shown.size(), 10u);
  EXPECT_EQ(shown.back(), "  1 000 CR.") << "ends exactly on the new balance";
  for (size_t i = 1; i < shown.size(); ++i) {
    std::string a = shown[i - 1], b = shown[i];
    // stoi stops at the first space after a digit, so "  4 200 CR." would read as 4. With the
    // spaces erased it is "4200CR." and reads as 4200.
    std::erase(a, ' ');
    std::erase(b, ' ');
    EXPECT_GT(std::stoi(a), std::stoi(b)) << "counts down: " << shown[i - 1] << " then " << shown[i];
  }
  EXPECT_FALSE(label->gameObject()->activeSelf()) << "hidden again";
  EXPECT_TRUE(still.gameObject()->activeSelf());
  EXPECT_EQ(still.text, "  1 000 CR.");
  EXPECT_EQ(txt.fontSize, 40) << "back to its size";
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 5000) << "setting the credits does not save them";
  GM().Save_Game();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 1000);
}

TEST_F(CarsTest, BuyingNeedsTheWholePrice) {
  // The car costs 5000, so the balances of 4999 and 5000 used below lie on either side of the
  // limit.
  UseTemplates({{"Torvane_Cars/Car_ID_5", TestCar(5, 0, 5000)}});
  Load(std::string("[") + kLabels + ", " + TestGameManager() +
       R"(, {"name": "Select_Car_Sound", "components": [{"type": "AudioSource", "playOnAwake": false}]},
            {"name": "Car_Spawn_Position", "transform": {"position": [1, 0, 2]}}])");
  BalanceAdd* label = BalanceAdd::Instance.get();
  label->Error->clip = Clip("error", 0.2f);
  GM().Shown_Car_ID = 5;
  GM().Spawn_Shown_Car();
  h.frame();
  CarManager* car = CarManager::Instance.get();
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->Car_ID, 5);
  car->Select_Car_Sound = Clip("select_5", 0.3f);

  // One credit short: the balance blinks and nothing changes.
  GM().Player_Money(4999);
  // A changed balance brings up the label by itself. That has to be over, and the log emptied,
  // before Buy_Car, or the sound count and the active label would prove nothing about the refusal.
  h.seconds(2);
  engine::AudioLog::Clear();
  GM().Buy_Car();
  EXPECT_EQ(engine::AudioLog::Count("error"), 1);
  EXPECT_TRUE(label->gameObject()->activeSelf());
  EXPECT_EQ(label->Txt->color, engine::Color::red());
  EXPECT_EQ(GM().Player_Money(), 4999);
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::CarOwned(5)));
  EXPECT_EQ(car->Owned_State, 0);
  h.seconds(1.5);
  EXPECT_FALSE(label->gameObject()->activeSelf()) << "the blink is over";
  EXPECT_EQ(label->Txt->color, engine::Color::white());

  // Exactly the price: bought, owned, selected, and the balance written (not yet flushed).
  GM().Player_Money(5000);
  h.seconds(2);
  GM().Buy_Car();
  EXPECT_EQ(GM().Player_Money(), 0);
  // A purchase writes the balance key itself: no Save_Game was called, while setting the credits
  // alone leaves the store as it was.
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarOwned(5)), 1);
  EXPECT_EQ(car->Owned_State, 1);
  EXPECT_EQ(GM().Selected_Car_ID, 5);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Selected_Car_ID), 5);
  // The car on display becomes the selected one as it stands; no second object is spawned for it.
  EXPECT_EQ(GM().Current_Selected_Car.get(), car->gameObject());
  EXPECT_EQ(engine::AudioLog::Count("select_5"), 1);
}

TEST_F(CarsTest, BrowsingReplacesTheDisplayedCarAndLeavingShowsTheSelectedOne) {
  UseTemplates({{"Torvane_Cars/Car_ID_0", TestCar(0, 1)}, {"Torvane_Cars/Car_ID_3", TestCar(3)}});
  Load("[" + TestGameManager() + R"(, {"name": "Car_Spawn_Position", "transform": {"position": [1, 0, 2], "rotation": [0, 30, 0]}}])");
  GM().Main_Menu_1st_Car_Spawn();
  h.frame();
  GameObject* first = GM().Current_Shown_Car.get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetComponent<CarManager>()->Car_ID, 0);
  EXPECT_EQ(first->transform().position(), engine::Vec3(1, 0, 2));
  EXPECT_EQ(GM().Selected_Car_String, "Torvane_Cars/Car_ID_0");

  GM().Shown_Car_ID = 3;
  GM().Spawn_Shown_Car();
  // The replaced car has this frame to leave the scene before the cars are counted.
  h.frame();
  EXPECT_EQ(CarManager::Instance->Car_ID, 3);
  EXPECT_EQ(GM().Current_Selected_Car.get(), nullptr) << "the selected car's object went with the display";
  EXPECT_EQ(engine::FindObjectsOfType<CarManager>().size(), 1u);

  // Car 3 was only looked at and never selected, so the menu goes back to car 0.
  GM().Main_Menu_Car_Spawn();
  h.frame();
  EXPECT_EQ(CarManager::Instance->Car_ID, 0);
  EXPECT_EQ(engine::FindObjectsOfType<CarManager>().size(), 1u);

  // A stored car without a template is car 0, with a line saying so.
  cstest::LogCapture log;
  // The id changes only in the store, so the spawn has to read it from there. With no template for
  // 99 the manager's own Selected_Car_ID ends at 0 as well.
  MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, 99);
  GM().Main_Menu_Car_Spawn();
  h.frame();
  ASSERT_TRUE(GM().Current_Shown_Car);
  EXPECT_EQ(CarManager::Instance->Car_ID, 0);
  EXPECT_EQ(GM().Selected_Car_ID, 0);
  EXPECT_TRUE(log.contains("car id 99 names no car")) << log.joined();
}

TEST_F(CarsTest, TheRaceCarStartsShiftedInTheStartPointsOwnAxes) {
  UseTemplates({{"Torvane_Cars/Car_ID_2", TestCar(2)}});
  Load("[" + TestGameManager(2) + R"(, {"name": "Car_Spawn_Position", "transform": {"position": [-50, 0, 0]}},
          {"name": "Start", "transform": {"position": [10, 0.5, 5], "rotation": [0, 90, 0]},
           "components": [{"type": "CarSpawn"}]}])");
  // The shift of 3 is along the start's right-hand side, which is -Z here: (10, 0.5, 5) becomes
  // (10, 0.5, 2). Added in world axes it would give x = 13. The garage point lies far off at x =
  // -50, so using the wrong point would show at once.
  GM().Active_Car_Spawn({3, 0, 0});
  GameObject* car = GM().Current_Shown_Car.get();
  ASSERT_NE(car, nullptr);
  // Turned 90 degrees to the right, the start's right-hand side points along -Z.
  engine::Vec3 p = car->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 0.5, 1e-4);
  EXPECT_NEAR(p.z, 2, 1e-4);
  engine::Vec3 fwd = car->transform().forward();
  EXPECT_NEAR(fwd.x, 1, 1e-4) << "faces where the start faces";
  EXPECT_EQ(GM().Current_Selected_Car.get(), car);

  // Without a race start the garage spawn point stands in; the old car goes.
  engine::DestroyImmediate(&h.get("Start"));
  GM().Active_Car_Spawn({0, 0, 0});
  h.frame();
  EXPECT_EQ(GM().Current_Shown_Car->transform().position(), engine::Vec3(-50, 0, 0));
  EXPECT_EQ(engine::FindObjectsOfType<CarManager>().size(), 1u);
}

TEST_F(CarsTest, AnEditedCreditValueIsDetectedAndKeepsTheLastGoodBalance) {
  UseTemplates({});
  Load("[" + TestGameManager() + "]");
  GM().Player_Money(1200);
  cstest::LogCapture log;
  // Flips fifteen bits of the masked word directly, without going through the setter, as an edit
  // of the memory would.
  GM().player_Money.pokeMaskedForTests(GM().player_Money.rawMaskedForTests() ^ 0x7fff0000u);
  EXPECT_EQ(GM().Player_Money(), 1200);
  // The second read has to give 1200 again without a second error, so one edit is reported once
  // and not at every read.
  EXPECT_EQ(GM().Player_Money(), 1200);
  EXPECT_EQ(log.errors(), 1) << log.joined();
  GM().Save_Game();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 1200) << "the edit never reaches the save";
}

TEST_F(CarsTest, SavingFlushesTheStoreAndTellsTheListeners) {
  UseTemplates({});
  Load("[" + TestGameManager() + "]");
  int saved = 0;
  // OnGameSaved is static and the listener refers to the local counter, so it has to be removed
  // before the test returns.
  auto sub = GameManager::OnGameSaved.Add([&] { ++saved; });
  GM().Player_Money(321);
  GM().Save_Game();
  GameManager::OnGameSaved.Remove(sub);
  EXPECT_EQ(saved, 1);
  // No scene is loaded after the restart, so no manager is there to supply 321; it can only come
  // from the store.
  Restart();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money), 321) << "on disk";
}

TEST_F(CarsTest, TheGarageListensOnlyInTheMainMenuAndKeepsOneManager) {
  UseGameContent();
  const std::string manager = R"([{"name": "GameManager", "components": [{"type": "AudioListener"},
      {"type": "GameManager", "AL": {"ref": "GameManager", "component": "AudioListener"}}]}])";
  // The garage has to be the current scene before the manager arrives, as the listener's state
  // depends on the scene.
  engine::SceneManager::LoadSceneNow("Garage");
  Load(manager);
  // The raw pointer serves to check that the same object is still the instance after the scene
  // loads.
  GameManager* gm = &GM();
  engine::AudioListener* al = gm->AL.get();
  ASSERT_NE(al, nullptr);
  engine::SceneManager::LoadSceneAsync("Empty");
  // The load is asynchronous, so frames have to pass before the new scene and the listener's state
  // can be checked.
  h.frame(2);
  EXPECT_EQ(GameManager::Instance.get(), gm) << "kept across loads";
  EXPECT_FALSE(al->enabled());
  engine::SceneManager::LoadSceneAsync("Garage");
  h.frame(2);
  EXPECT_TRUE(al->enabled());
  // A second manager arriving with the garage removes itself at once.
  Load(manager);
  // No frame runs between the load and this count, so a removal put off to the end of the frame
  // would still show two managers.
  EXPECT_EQ(engine::FindObjectsOfType<GameManager>().size(), 1u);
  EXPECT_EQ(GameManager::Instance.get(), gm);
}

}  // namespace
}  // namespace carstest
