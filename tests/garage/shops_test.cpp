// The paint and wheel shops and the track page: prices, purchases, refusals and what a
// purchase leaves in the store.
#include "garage/paint_shop.h"
#include "garage/tracks.h"
#include "garage/wheel_shop.h"
#include "garage_fixture.h"
#include "support/log_capture.h"

namespace garagetest {
namespace {

// Drives the three shop pages by real clicks or by direct calls, then checks the balance, the car
// on display and the stored keys. A purchase has two halves: a preview sets the car's Shopping id,
// and buying turns it into the fitted id and a saved key. Ownership has to be stored before
// OpenGarage, while a page's prices and buttons are ready to read a frame or two after its menu
// opens. Refusals are told apart by blinks, which add up until AudioLog is cleared.
class ShopsTest : public GarageTest {
 protected:
  Color_Buttons& paint() { return *h.get("Canvas/Paint").GetComponent<Color_Buttons>(); }
  Tracks& tracks() { return *h.get("Canvas/Tracks").GetComponent<Tracks>(); }
  Wheel_Buttons& wheels() { return *Wheel_Buttons::Instance; }
  void Select(int car) {
    MyPlayerPrefs::SetInt(PrefKeys::CarOwned(car), 1);
    MyPlayerPrefs::SetInt(PrefKeys::Selected_Car_ID, car);
  }
  // The ASSERT inside ends this helper alone, so a test goes on after a failed click and its later
  // checks fail as well.
  void Preview(int paintId) {
    ASSERT_TRUE(h.click("Canvas/Paint/Swatches/" + Group(paintId) + "/Swatches/Swatch_" + std::to_string(paintId)));
    h.frame();
  }
  // Swatches are grouped by finish, and these bounds are not the price bands: paints 41 and 42
  // both sit in Paint_Matte but cost 2500 and 5000.
  static std::string Group(int id) {
    return id < 38 ? "Paint_Usual" : id < 50 ? "Paint_Matte" : id < 58 ? "Paint_Chrome" : "Paint_Special";
  }
};

TEST_F(ShopsTest, PaintPricesFollowTheirBands) {
  OpenGarage();
  mm().To_Paint_Selection_Menu();
  h.frame();
  // Both ends of each price band: 0-17, 18-25, 26-41 and 42-61, so a bound that is off by one
  // shows up.
  const std::pair<int, int> bands[] = {{0, 1000}, {17, 1000}, {18, 3000}, {25, 3000}, {26, 2500},
                                       {41, 2500}, {42, 5000}, {61, 5000}};
  for (auto [id, price] : bands) {
    Preview(id);
    EXPECT_EQ(paint().Color_Price, price) << "paint " << id;
    EXPECT_EQ(TextAt("Canvas/Paint/Buy/Price"), std::to_string(price) + " CR.");
    EXPECT_EQ(shown()->Shopping_Paint_ID, id);
  }
  // The scene carries its own price table, which has to agree with BandPrice for every paint and
  // not just at the band ends.
  for (int id = 0; id < Color_Buttons::kPaintCount; ++id)
    EXPECT_EQ(paint().price.at(id), Color_Buttons::BandPrice(id)) << "the scene's price table, paint " << id;
}

TEST_F(ShopsTest, APaintCostsEachTimeItIsBoughtButADoubleClickChargesOnce) {
  OpenGarage(2000);
  mm().To_Paint_Selection_Menu();
  h.frame();
  Preview(5);
  ASSERT_TRUE(h.click("Canvas/Paint/Buy/BuyPaint"));
  // The 1000 left after the first click would still cover a second charge, so an unchanged balance
  // shows that the click was ignored and not refused for lack of money.
  ASSERT_TRUE(h.click("Canvas/Paint/Buy/BuyPaint"));
  EXPECT_EQ(gm().Player_Money(), 1000);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarPaint(0), -1), 5);
  EXPECT_EQ(shown()->Paint_ID, 5);
  // The same paint chosen again costs again, and exactly the price is enough.
  Preview(5);
  ASSERT_TRUE(h.click("Canvas/Paint/Buy/BuyPaint"));
  EXPECT_EQ(gm().Player_Money(), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::Player_Money, -1), 0);
  // The reset comes before the last read so that the 5 has to come back from the saved store.
  MyPlayerPrefs::ResetForTests();
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarPaint(0), -1), 5) << "saved";
}

TEST_F(ShopsTest, ARefusedPaintRestoresTheCarAndLeavingWithoutBuyingToo) {
  // One credit short of the 1000 that paint 3 costs.
  OpenGarage(999);
  mm().To_Paint_Selection_Menu();
  h.frame();
  const int kept = shown()->Paint_ID;
  Preview(3);
  // Cleared after the preview click, so the single blink counted below belongs to the refusal.
  AudioLog::Clear();
  paint().Purchase_Color();
  EXPECT_EQ(gm().Player_Money(), 999);
  EXPECT_EQ(Blinks(), 1);
  EXPECT_EQ(shown()->Paint_ID, kept);
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::CarPaint(0)));
  Preview(4);
  paint().Exit_Without_Buying();
  EXPECT_EQ(shown()->Paint_ID, kept);
}

TEST_F(ShopsTest, PaintIsNotSoldForACarThePlayerCannotPaintAndBadIndicesAreIgnored) {
  OpenGarage(100000);
  mm().To_Car_Selection_Menu();
  ShowCar(3);  // not owned
  mm().To_Paint_Selection_Menu();
  h.frame();
  // The preview is allowed on a car that is not owned; the purchase is what must fail, and with
  // 100000 credits money cannot be the reason.
  Preview(2);
  paint().Purchase_Color();
  EXPECT_EQ(gm().Player_Money(), 100000);
  EXPECT_FALSE(MyPlayerPrefs::HasKey(PrefKeys::CarPaint(3)));

  cstest::LogCapture log;
  const int before = shown()->Shopping_Paint_ID;
  // 61 is the last paint, so 62 is the first index past the end and -1 the first before the start.
  // Neither may disturb the preview already on the car.
  paint().Button_Color(62);
  paint().Button_Color(-1);
  EXPECT_EQ(shown()->Shopping_Paint_ID, before);
  EXPECT_TRUE(log.contains("Paint 62"));
}

TEST_F(ShopsTest, ACarThatCannotBeCustomisedHidesTheEntriesAndTakesNoPaintOrWheels) {
  // Car 14 is stored as owned and the balance is ample, so the refusal below can come neither from
  // ownership nor from money.
  Select(14);
  OpenGarage(100000);
  mm().To_Paint_Selection_Menu();
  h.frame();
  Preview(2);
  paint().Purchase_Color();
  EXPECT_EQ(gm().Player_Money(), 100000);
  mm().To_Main_Menu_Screen();
  h.frame();
  // The entries are set each time the main page becomes active.
  GameObject& sections = h.get("Canvas/MainMenu/Main/Strip/Home/Sections");
  sections.SetActive(false);
  sections.SetActive(true);
  EXPECT_FALSE(Active("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Paint"));
  EXPECT_FALSE(Active("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Wheels"));
  EXPECT_TRUE(Active("Canvas/MainMenu/Main/Strip/Home/Sections/Btn_Cars"));
}

TEST_F(ShopsTest, TheWheelListLeavesOutPrizeSetsAndHidesBuyForTheFittedSet) {
  // A 0 under this key puts prize set 21 in the list, while set 20, left as it was, stays out.
  MyPlayerPrefs::SetInt(PrefKeys::WheelHide("21"), 0);  // won
  OpenGarage();
  mm().To_Wheel_Selection_Menu();
  h.frame();
  const std::string content = "Canvas/Wheels/List/Content/";
  EXPECT_NE(h.find(content + "Wheel_19"), nullptr);
  EXPECT_NE(h.find(content + "Wheel_21"), nullptr);
  EXPECT_EQ(h.find(content + "Wheel_20"), nullptr);
  EXPECT_FALSE(Active(content + "BtnPref"));
  EXPECT_FALSE(Active("Canvas/Wheels/Buy/BuyWheels"));
  // The price for the fitted set is a single space, not an empty string.
  EXPECT_EQ(TextAt("Canvas/Wheels/Buy/Price"), " ");
  EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), h.find(content + "Wheel_0"));
  ASSERT_TRUE(h.click(content + "Wheel_3"));
  // The page gets 0.4 s after a choice before its Buy button and price are read.
  h.seconds(0.4);
  EXPECT_TRUE(Active("Canvas/Wheels/Buy/BuyWheels"));
  EXPECT_EQ(TextAt("Canvas/Wheels/Buy/Price"), "1500 CR.");
  ASSERT_TRUE(h.click(content + "Wheel_0"));
  h.seconds(0.4);
  EXPECT_FALSE(Active("Canvas/Wheels/Buy/BuyWheels")) << "the fitted set again";
}

TEST_F(ShopsTest, WheelsBoughtWithExactlyThePriceOrRefusedOneCreditShort) {
  OpenGarage(1499);
  mm().To_Wheel_Selection_Menu();
  h.frame();
  wheels().BtnSelectWheel(3);
  h.seconds(0.4);
  AudioLog::Clear();
  wheels().Purchase_Wheels();
  EXPECT_EQ(gm().Player_Money(), 1499);
  EXPECT_EQ(Blinks(), 1);
  // Unlike a refused paint, a refused wheel set stays on the car, so the purchase below needs no
  // new selection once the money is there.
  EXPECT_EQ(shown()->Shopping_Wheel_ID, 3) << "the preview stays";
  gm().Player_Money(1500);
  wheels().Purchase_Wheels();
  // By this second call set 3 is fitted and the balance is 0; it must not push the balance below
  // zero.
  wheels().Purchase_Wheels();
  EXPECT_EQ(gm().Player_Money(), 0);
  EXPECT_EQ(MyPlayerPrefs::GetInt(PrefKeys::CarWheel(0), -1), 3);
  EXPECT_FALSE(Active("Canvas/Wheels/Buy/BuyWheels"));
}

TEST_F(ShopsTest, AWheelPreviewBelongsToTheCarItWasPutOn) {
  Select(0);
  // Car 12 is owned too, so ownership cannot be what stops the purchase after the switch.
  MyPlayerPrefs::SetInt(PrefKeys::CarOwned(12), 1);
  OpenGarage(100000);
  mm().To_Wheel_Selection_Menu();
  h.frame();
  wheels().BtnSelectWheel(19);  // 34000 credits
  h.seconds(0.4);
  // Another car comes on display: Buy must not charge the old preview's price for it.
  gm().Shown_Car_ID = 12;
  gm().Spawn_Shown_Car();
  h.frame(2);
  wheels().UpdateInfo();
  // Car 12 has no preview of its own. Had set 19 carried over, the balance would drop from 100000
  // to 66000.
  wheels().Purchase_Wheels();
  EXPECT_EQ(gm().Player_Money(), 100000);
  EXPECT_FALSE(Active("Canvas/Wheels/Buy/BuyWheels"));

  cstest::LogCapture log;
  wheels().BtnSelectWheel(20);  // a prize set not won
  wheels().BtnSelectWheel(99);
  h.seconds(0.4);
  // Both refused choices leave the preview equal to the fitted set, so there is nothing to buy.
  EXPECT_EQ(shown()->Shopping_Wheel_ID, shown()->Wheel_ID);
  EXPECT_TRUE(log.contains("Wheel 20"));
}

TEST_F(ShopsTest, ATrackIsBoughtOnceAndStaysOpen) {
  OpenGarage(15000);
  mm().To_Track_Section();
  h.frame(2);
  // Price returns a reference, and the purchase reads the value at the time of the click, so it
  // can be changed after the page has opened.
  tracks().Price(2) = 10000;
  AudioLog::Clear();
  ASSERT_TRUE(h.click("Canvas/Tracks/Grid/Track_2/Blocker/Buy"));
  EXPECT_EQ(gm().Player_Money(), 5000);
  EXPECT_EQ(Blinks(), 1) << "less than the price is left";
  EXPECT_FALSE(Active("Canvas/Tracks/Grid/Track_2/Blocker"));
  // Called directly because the Buy button went away with its blocker.
  tracks().buy_track_2();
  EXPECT_EQ(gm().Player_Money(), 5000) << "never paid twice";
  // Short of the price: nothing is bought.
  tracks().Price(3) = 5001;
  tracks().buy_track_3();
  EXPECT_EQ(gm().Player_Money(), 5000);
  EXPECT_TRUE(Active("Canvas/Tracks/Grid/Track_3/Blocker"));
  // One blink from the first purchase and one from the refusal of track 3. The repeated
  // buy_track_2 adds none, so it stopped before looking at the money.
  EXPECT_EQ(Blinks(), 2);

  // After a restart the bought track is open and the others are not.
  Engine::ResetWorld();
  // The world is torn down first and the store reset after it, so the new garage has to take the
  // lock from what was saved.
  MyPlayerPrefs::ResetForTests();
  OpenGarage();
  mm().To_Track_Section();
  h.frame(2);
  EXPECT_EQ(tracks().Lock(2), 1);
  EXPECT_FALSE(Active("Canvas/Tracks/Grid/Track_2/Blocker"));
  EXPECT_TRUE(Active("Canvas/Tracks/Grid/Track_3/Blocker"));
  // Track 1 has no blocker object at all, whereas a bought track keeps one that is inactive.
  EXPECT_FALSE(h.find("Canvas/Tracks/Grid/Track_1/Blocker"));
}

TEST_F(ShopsTest, ANegativeTrackPriceIsRejectedWhenThePageStarts) {
  OpenGarage(15000);
  // Set before the page opens, because prices are checked when the page starts.
  tracks().Price(4) = -500;
  cstest::LogCapture log;
  mm().To_Track_Section();
  h.frame(2);
  EXPECT_TRUE(log.contains("Track 4 has a negative price"));
  tracks().buy_track_4();
  // Taking away a price of -500 would have raised the balance to 15500.
  EXPECT_EQ(gm().Player_Money(), 15000);
  EXPECT_TRUE(Active("Canvas/Tracks/Grid/Track_4/Blocker"));
}

}  // namespace
}  // namespace garagetest
