/*
 * Drives the garage's car selection: a panel that fills itself from the displayed car, a shop that
 * spawns its own cars, and a guard that restores a car when the panel closes. In the panel a tap
 * starts a delayed routine that has the game manager spawn a car; once that car has registered as
 * CarManager::Instance, UpdateCarInfo copies its data into texts, flag, tiles and buttons. Buying
 * and selecting act on that same displayed car and are refused while a tapped one is still
 * pending. The shop keeps its own Current_Car and polls its ownership each frame.
 */
#include "garage/car_browser.h"

#include <charconv>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "cars/vehicle_link.h"
#include "environment/car_class_texts.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/ui_refs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/describe.h"
#include "platform/scene/codec.h"
#include "garage/item_marks.h"
#include "promo/rewarded_ads.h"
#include "platform/system/platform_info.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

using engine::GameObject;
using engine::Ref;

namespace {
// A price of 5000 becomes "5000 ", the player's text for "CR", and a closing full stop.
std::string Credits(int amount) {
  return std::to_string(amount) + " " + GameEnvironment::LocalText("CR") + ".";
}

// The shortest text that reads back as the same float: 1.05f shows "1.05", 1.0f shows "1".
std::string Shortest(float v) {
  char buf[32];
  // to_chars writes no terminating null, so the string is built from the start of buf up to r.ptr.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string EnumName(std::type_index t, int v) { return engine::EnumRegistry::Name(t, v); }

// The search resumes behind the inserted text, so a replacement that itself contains `from` cannot
// loop forever. With an empty `to` it resumes at the same index, which now holds the next
// character, so "a__b" becomes "ab".
std::string Replace(std::string s, char from, const std::string& to) {
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, 1, to);
  return s;
}
}  // namespace

// --- Menu_Buttons --------------------------------------------------------------------------------

CarManager* Menu_Buttons::DisplayedCar() {
  // The car registered last and the car on the spawn point can differ for a moment during a swap;
  // comparing their game objects filters that out. Without a game manager there is nothing to
  // compare with and the registered car is returned as it is.
  CarManager* car = CarManager::Instance.get();
  GameManager* gm = GameManager::Instance.get();
  if (!car || !gm) return car;
  return car->gameObject() == gm->Current_Shown_Car.get() ? car : nullptr;
}

void Menu_Buttons::Watch_Rewarded_AD() { RewardedAds::Watch(); }

void Menu_Buttons::Awake() {
  Instance = Ref<Menu_Buttons>(this);
  OriginFlag = Car_Origin_Image;
}

void Menu_Buttons::OnDestroy() {
  // Clears the shared reference only while it still points here, so a menu that has already taken
  // over in its own Awake stays registered.
  if (Instance.get() == this) Instance.reset();
}

void Menu_Buttons::Start() {
  // The stored scheme is applied to the game manager once here; a value outside the four known
  // schemes leaves the manager's controls as they are.
  Control_Type = MyPlayerPrefs::GetInt(PrefKeys::Control_Type, PrefKeys::kDefaultControlType);
  if (GameManager* gm = GameManager::Instance.get()) {
    switch (Control_Type) {
      case GameManager::kControlsUI: gm->Controls_UI(); break;
      case GameManager::kControlsTilt: gm->Controls_Accelerometer(); break;
      case GameManager::kControlsWheel: gm->Controls_Wheel(); break;
      case GameManager::kControlsGamePad: gm->Controls_GamePad(); break;
      default: break;
    }
  }
  StartRoutine(FadeOut());
  // A tile is visible only when its stored state is exactly 1. With the mark's Id "Car_ID_7" the
  // key read is "Car_ID_7_Owned_State"; a tile without a mark uses its object name as the prefix,
  // and a key never written counts as not owned.
  for (auto& tile : SecretCars) {
    GameObject* t = tile.get();
    if (!t) continue;
    // The tile's new-item mark carries its key prefix, "Car_ID_<n>".
    const UI_Pnl_NewCar* mark = t->GetComponentInChildren<UI_Pnl_NewCar>(true);
    const std::string id = mark ? mark->Id : t->name;
    t->SetActive(MyPlayerPrefs::GetInt(id + "_Owned_State", 0) == 1);
  }
  // Tilt steering needs a device that tilts; a stored tilt scheme keeps driving with the keys.
  if (GameObject* tilt = TiltButton.get(); tilt && !engine::IsMobilePlatform(engine::GetRuntimePlatform()))
    tilt->SetActive(false);
  // Pairs hold pointers, so the loop works on the members themselves. The rfind from position 0 is
  // a starts-with test: an empty address or one with another scheme hides its button.
  const std::pair<const std::string*, Ref<GameObject>*> links[] = {
      {&MoreGamesUrl, &MoreGamesButton}, {&FacebookUrl, &FacebookButton}, {&InstagramUrl, &InstagramButton},
      {&YouTubeUrl, &YouTubeButton}, {&VKUrl, &VKButton}};
  for (auto& [url, button] : links)
    if (GameObject* b = button->get(); b && url->rfind("https://", 0) != 0) b->SetActive(false);
  UpdateCarInfo();
}

engine::Routine Menu_Buttons::FadeOut() {
  // The cover goes up at once and comes down after one second of game time, independently of how
  // far the panel has been filled.
  Show(Fadeout_Image, true);
  co_await engine::WaitForSeconds(1.f);
  Show(Fadeout_Image, false);
}

void Menu_Buttons::Update() {
  // A car that came on display without a tap (the garage opening, a return from the browser or
  // a race) fills the panel as soon as it has registered.
  if (CarManager* car = DisplayedCar(); car && car != filled_.get()) UpdateCarInfo();
}

void Menu_Buttons::UpdateCarInfo() {
  // Safe to call at any moment in a swap: with no displayed car it returns before touching
  // anything, and Update tries again on later frames.
  CarManager* car = DisplayedCar();
  if (!car) return;
  // Remembering the car here is what stops Update from refilling the panel each frame. It also
  // means a change to the same car, such as a purchase, needs a direct call.
  filled_ = engine::Ref<CarManager>(car);
  if (engine::Image* flag = OriginFlag.get()) {
    // pic stays null for CarOrigin::Any, and the flag's sprite is then not touched.
    const std::string* pic = nullptr;
    switch (car->Car_Origin) {
      case CarOrigin::Britain: pic = &Car_Origin_Image_GB; break;
      case CarOrigin::Germany: pic = &Car_Origin_Image_GER; break;
      case CarOrigin::Italy: pic = &Car_Origin_Image_ITA; break;
      case CarOrigin::Japan: pic = &Car_Origin_Image_JAP; break;
      case CarOrigin::USA: pic = &Car_Origin_Image_USA; break;
      case CarOrigin::Any: break;
    }
    if (pic) flag->SetSprite(*pic);
  }
  if (GameObject* tiles = Car_Tiles.get()) {
    // The whole name is compared, so "Car_1" does not also light up "Car_12". Tiles that do not
    // match are switched off in the same pass, which clears the previous highlight.
    const std::string mine = "Car_" + std::to_string(car->Car_ID);
    for (engine::Transform* t : tiles->transform().children())
      if (engine::Transform* sel = t->Find("Selected")) sel->gameObject()->SetActive(t->gameObject()->name == mine);
  }
  // Car_ID comes from the car and Car_Names from content, so the index is checked at both ends;
  // outside the list the name text is left alone.
  if (Car_Name && car->Car_ID >= 0 && car->Car_ID < static_cast<int>(Car_Names.size()))
    SetText(Car_Name, Car_Names[car->Car_ID]);
  SetText(Car_Multiplier_Text,
          GameEnvironment::LocalText("#Multiplier") + "   X  " + Shortest(static_cast<float>(car->Score_Multiplier)));
  SetText(Car_Era, GameEnvironment::LocalText("#Era") + ": " + std::to_string(car->car_era));
  // The fields keep the data's codes; the panel reads them in the player's language.
  Aspiration_Type = Replace(EnumName(typeid(::Aspiration), static_cast<int>(car->aspiration)), '_', "-");
  // The enum is written ::Aspiration above because inside this class the plain name means the text
  // field.
  SetText(Aspiration, GameEnvironment::LocalText("#Aspiration") + ": " + AspirationText(car->aspiration));
  Type_text = Replace(EnumName(typeid(CarType), static_cast<int>(car->car_type)), '_', "");
  SetText(Type, GameEnvironment::LocalText("#Type") + ": " + DriveText(car->car_type));
  // An owned car swaps Buy for Select and hides the short price line; a car for sale does the
  // reverse and writes its price to both lines.
  if (car->Owned_State == 1) {
    Show(Buy_Car_B, false);
    Show(Select_Car_B, true);
    SetText(Car_Cost, GameEnvironment::LocalText("#Owned"));
    if (Car_Cost2) Car_Cost2->gameObject()->SetActive(false);
  } else if (car->Owned_State == 0) {
    Show(Buy_Car_B, true);
    Show(Select_Car_B, false);
    SetText(Car_Cost, GameEnvironment::LocalText("#Buy") + ": " + Credits(car->Google_Car_Price));
    SetText(Car_Cost2, Credits(car->Google_Car_Price));
    if (Car_Cost2) Car_Cost2->gameObject()->SetActive(true);
  }
}

void Menu_Buttons::Show_Car(int Id) { StartRoutine(ShowCarRoutine(Id)); }

engine::Routine Menu_Buttons::ShowCarRoutine(int id) {
  // Counted while on the way, also when the routine is ended early (the guard's destructor).
  struct Pending {
    // A count rather than a flag, because taps can overlap: two quick taps raise it to 2, and when
    // the first routine ends it is still 1, so buying and selecting stay blocked until the second
    // car has been handled.
    int& n;
    explicit Pending(int& c) : n(c) { ++n; }
    ~Pending() { --n; }
  } pending(pending_);
  co_await engine::WaitForSeconds(kShowCarDelay);
  // Looked up only after the wait, since the manager may have gone during the delay.
  GameManager* gm = GameManager::Instance.get();
  if (!gm) co_return;
  // The id has to be set before the spawn call, which takes no argument of its own.
  gm->Shown_Car_ID = id;
  gm->Spawn_Shown_Car();
  co_await engine::NextFrame();  // the new car registers itself as it starts
  // If the new car has not registered by now, this call does nothing and Update fills the panel
  // once it has.
  UpdateCarInfo();
}

void Menu_Buttons::Buy_Car_Button() {
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = DisplayedCar();
  // Charging must follow the car the panel shows: never while another is on its way, and never
  // for a car that is already the player's or can only be won.
  if (!gm || !car || ShowCarPending()) return;
  if (car->Owned_State != 0) {
    engine::Log::Info("Car {0} is not for sale (state {1})", car->Car_ID, car->Owned_State);
    return;
  }
  // The balance before and after the call tells whether anything was charged: 5000 before and 2000
  // after leads to a save, while an unchanged 5000 skips it.
  const int before = gm->Player_Money();
  gm->Buy_Car();
  if (gm->Player_Money() != before) gm->Save_Game();
  // Called directly because the displayed car is still the same one, so Update would not notice
  // its new ownership.
  UpdateCarInfo();
}

void Menu_Buttons::Select_Car_Button() {
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = DisplayedCar();
  // Only a car in state 1 can be selected, and not while a tapped car is on its way, since the
  // choice would then fall on the car about to be replaced.
  if (!gm || !car || ShowCarPending() || car->Owned_State != 1) return;
  gm->Select_Car();
  MyPlayerPrefs::Save();
}

void Menu_Buttons::Exit_With_Not_Your_Car() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Main_Menu_Car_Spawn();
}

void Menu_Buttons::Controller_Type_UI() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_UI();
}

void Menu_Buttons::Controller_Type_Accel() {
  if (GameManager* gm = GameManager::Instance.get()) gm->Controls_Accelerometer();
}

void Menu_Buttons::Load_Track(std::string ID) {
  // The listener is switched off before the load is requested. A missing manager or listener skips
  // only this step; the level is loaded either way.
  if (GameManager* gm = GameManager::Instance.get())
    if (engine::AudioListener* al = gm->AL.get()) al->SetEnabled(false);
  GameEnvironment::LoadLevel(ID, "", LoadingScreen.get());
}

void Menu_Buttons::describe(engine::Describer<Menu_Buttons>& d) {
  // OriginFlag, Aspiration_Type, Type_text and filled_ are not listed, because Awake and
  // UpdateCarInfo set them at run time.
  d.field("Control_Type", &Menu_Buttons::Control_Type, "read from the store at start")
      .field("Buy_Car_B", &Menu_Buttons::Buy_Car_B)
      .field("Select_Car_B", &Menu_Buttons::Select_Car_B)
      .field("Car_Origin_Image", &Menu_Buttons::Car_Origin_Image)
      .field("Car_Origin_Image_GB", &Menu_Buttons::Car_Origin_Image_GB)
      .field("Car_Origin_Image_GER", &Menu_Buttons::Car_Origin_Image_GER)
      .field("Car_Origin_Image_ITA", &Menu_Buttons::Car_Origin_Image_ITA)
      .field("Car_Origin_Image_JAP", &Menu_Buttons::Car_Origin_Image_JAP)
      .field("Car_Origin_Image_USA", &Menu_Buttons::Car_Origin_Image_USA)
      .field("Car_Cost", &Menu_Buttons::Car_Cost, "long price line")
      .field("Car_Cost2", &Menu_Buttons::Car_Cost2, "short price line")
      .field("Car_Era", &Menu_Buttons::Car_Era)
      .field("Aspiration", &Menu_Buttons::Aspiration)
      .field("Car_Multiplier_Text", &Menu_Buttons::Car_Multiplier_Text)
      .field("Type", &Menu_Buttons::Type)
      .field("SecretCars", &Menu_Buttons::SecretCars, "prize-car tiles")
      .field("Fadeout_Image", &Menu_Buttons::Fadeout_Image, "cover shown for the first second")
      .field("LoadingScreen", &Menu_Buttons::LoadingScreen, "template for Load_Track")
      .field("Car_Names", &Menu_Buttons::Car_Names, "display names by Car_ID")
      .field("Car_Name", &Menu_Buttons::Car_Name)
      .field("MoreGamesUrl", &Menu_Buttons::MoreGamesUrl, "https; empty hides the button")
      .field("FacebookUrl", &Menu_Buttons::FacebookUrl)
      .field("InstagramUrl", &Menu_Buttons::InstagramUrl)
      .field("YouTubeUrl", &Menu_Buttons::YouTubeUrl)
      .field("VKUrl", &Menu_Buttons::VKUrl)
      .field("MoreGamesButton", &Menu_Buttons::MoreGamesButton)
      .field("FacebookButton", &Menu_Buttons::FacebookButton)
      .field("InstagramButton", &Menu_Buttons::InstagramButton)
      .field("YouTubeButton", &Menu_Buttons::YouTubeButton)
      .field("VKButton", &Menu_Buttons::VKButton)
      .field("TiltButton", &Menu_Buttons::TiltButton, "hidden off phones and tablets")
      .field("Car_Tiles", &Menu_Buttons::Car_Tiles, "the car tiles; the displayed car's shows \"Selected\"");
  // Registers the actions under their member names; the queries ShowCarPending and DisplayedCar
  // are for code and are left out.
  d.method("UpdateCarInfo", &Menu_Buttons::UpdateCarInfo)
      .method("Show_Car", &Menu_Buttons::Show_Car)
      .method("Buy_Car_Button", &Menu_Buttons::Buy_Car_Button)
      .method("Select_Car_Button", &Menu_Buttons::Select_Car_Button)
      .method("Exit_With_Not_Your_Car", &Menu_Buttons::Exit_With_Not_Your_Car)
      .method("MoreGames", &Menu_Buttons::MoreGames)
      .method("Facebook", &Menu_Buttons::Facebook)
      .method("Instagram", &Menu_Buttons::Instagram)
      .method("YouTube", &Menu_Buttons::YouTube)
      .method("VK", &Menu_Buttons::VK)
      .method("Controller_Type_UI", &Menu_Buttons::Controller_Type_UI)
      .method("Controller_Type_Accel", &Menu_Buttons::Controller_Type_Accel)
      .method("Load_Track", &Menu_Buttons::Load_Track)
      .method("Watch_Rewarded_AD", &Menu_Buttons::Watch_Rewarded_AD);
}

// --- UiCarSelect -----------------------------------------------------------------------------------

void UiCarSelect::OnDisable() {
  GameManager* gm = GameManager::Instance.get();
  // Nothing may be spawned while the application shuts down, and without a game manager there is
  // nobody to do it.
  if (quit || engine::Engine::quitRequested() || !gm) return;
  // Deactivation also comes from the scene being unloaded, when no car may be put into the
  // next scene: wait a frame and respawn only if this panel still exists.
  Ref<UiCarSelect> self(this);
  // Started on the game manager because this component is the one being disabled. The reference is
  // passed as a parameter, not captured: parameters are copied into the coroutine's frame, while
  // captures live in the lambda object, which is gone by the time the routine resumes.
  gm->StartRoutine([](Ref<UiCarSelect> self) -> engine::Routine {
    co_await engine::NextFrame();
    // Both pointers are fetched anew after the wait. A panel reopened within that frame is active
    // again, and then no car is respawned.
    UiCarSelect* s = self.get();
    GameManager* gm = GameManager::Instance.get();
    if (s && gm && !s->gameObject()->activeInHierarchy()) gm->Main_Menu_Car_Spawn();
  }(self));
}

void UiCarSelect::describe(engine::Describer<UiCarSelect>& d) { d.field("quit", &UiCarSelect::quit); }

// --- Car_Buy_Manager ------------------------------------------------------------------------------

void Car_Buy_Manager::Awake() {
  // Also serves as the reset in Exit_Car_Shop, so it has to stay repeatable: it looks up the spawn
  // point by name, returns both ids to 0 and puts the first slot's car on show.
  Spawn_Position = Ref<GameObject>(engine::Find("Car_Spawn_Position"));
  Shown_Car_ID = Selected_Car_ID = 0;
  SetText(Shown_Car_ID_Text, "0");
  SpawnSlot(0);
}

void Car_Buy_Manager::SpawnSlot(int slot) {
  // The range tests come before the element is read. An invalid or empty slot spawns nothing and
  // leaves Current_Car unchanged, so callers that need it cleared must do that first.
  if (slot < 0 || slot >= static_cast<int>(Garage_Cars.size()) || !Garage_Cars[slot]) return;
  // Without a spawn point the car is created from the template alone, with no position or rotation
  // passed.
  GameObject* p = Spawn_Position.get();
  GameObject* car = p ? engine::Instantiate(Garage_Cars[slot].get(), p->transform().position(), p->transform().rotation())
                      : engine::Instantiate(Garage_Cars[slot].get());
  vehicle_link::HoldForDisplay(vehicle_link::ControllerOf(car));
  Current_Car = Ref<GameObject>(car);
}

void Car_Buy_Manager::Exit_Car_Shop() {
  // The old car goes first, because Awake spawns the first slot again and overwrites Current_Car.
  if (GameObject* c = Current_Car.get()) engine::Destroy(c);
  Awake();
}

void Car_Buy_Manager::ShowSlot(int slot) {
  if (GameObject* c = Current_Car.get()) engine::Destroy(c);
  // SpawnSlot returns early for an empty slot; without this reset the price lookup below could
  // still work from the car just destroyed.
  Current_Car.reset();
  Shown_Car_ID = slot;
  SpawnSlot(slot);
  // Slots count from 0 but the text counts from 1: slot 2 reads "Current_Car_ID 3".
  SetText(Shown_Car_ID_Text, "Current_Car_ID " + std::to_string(slot + 1));
  CarManager* cm = Current_Car ? Current_Car->GetComponent<CarManager>() : nullptr;
  // The shop's price comes from Car_Price, whereas the panel shows Google_Car_Price.
  if (cm) SetText(Car_Cost_Text, Credits(cm->Car_Price));
}

void Car_Buy_Manager::Update() {
  // Polled each frame, so a change of ownership reaches the buttons without a notification.
  CarManager* cm = Current_Car ? Current_Car->GetComponent<CarManager>() : nullptr;
  if (!cm) return;
  const int state = cm->Owned_State;
  // States 0, 1 and 3 are for sale, owned and prize; with another value the buttons and label keep
  // what they last showed.
  if (state != 0 && state != 1 && state != 3) return;
  GameObject* buy = Buy_Car_Button_Object.get();
  Show(Buy_Car_Button, state != 1);
  Show(Select_Car_Button, state == 1);
  // A prize car (3) keeps the Buy button visible but unusable, so it can carry the "Prize Car"
  // label; only state 0 makes it clickable.
  if (GameObject* b = Buy_Car_Button.get())
    if (auto* btn = b->GetComponent<engine::Button>()) btn->SetInteractable(state == 0);
  // Tested for children first, since front() on an empty list is undefined.
  if (buy && !buy->transform().children().empty()) {
    if (auto* label = buy->transform().children().front()->gameObject()->GetComponent<engine::Text>()) {
      const char* key = state == 0 ? "Buy Car" : state == 1 ? "Owned" : "Prize Car";
      label->SetText(GameEnvironment::LocalText(key));
    }
  }
}

void Car_Buy_Manager::describe(engine::Describer<Car_Buy_Manager>& d) {
  d.field("Current_Car", &Car_Buy_Manager::Current_Car)
      .field("Buy_Car_Button", &Car_Buy_Manager::Buy_Car_Button)
      .field("Select_Car_Button", &Car_Buy_Manager::Select_Car_Button)
      .field("Car_Cost_Text", &Car_Buy_Manager::Car_Cost_Text)
      .field("Buy_Car_Button_Object", &Car_Buy_Manager::Buy_Car_Button_Object)
      .field("Spawn_Position", &Car_Buy_Manager::Spawn_Position)
      .field("Garage_Cars", &Car_Buy_Manager::Garage_Cars, "car templates, one per slot")
      .field("Previous_Car", &Car_Buy_Manager::Previous_Car)
      .field("Shown_Car_ID", &Car_Buy_Manager::Shown_Car_ID)
      .field("Selected_Car_ID", &Car_Buy_Manager::Selected_Car_ID)
      .field("Shown_Car_ID_Text", &Car_Buy_Manager::Shown_Car_ID_Text);
  // Selecet_Car_1 to Selecet_Car_5 show slots 0 to 4; the registered spelling is that of the
  // members.
  d.method("Exit_Car_Shop", &Car_Buy_Manager::Exit_Car_Shop)
      .method("Selecet_Car_1", &Car_Buy_Manager::Selecet_Car_1)
      .method("Selecet_Car_2", &Car_Buy_Manager::Selecet_Car_2)
      .method("Selecet_Car_3", &Car_Buy_Manager::Selecet_Car_3)
      .method("Selecet_Car_4", &Car_Buy_Manager::Selecet_Car_4)
      .method("Selecet_Car_5", &Car_Buy_Manager::Selecet_Car_5);
}
