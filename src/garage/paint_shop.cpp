/*
 * Runs the paint panel: a paint is first previewed on the displayed car, then bought or put back.
 * Preview stores the paint in Shopping_Paint_ID, the cost in Color_Price and the car's id in
 * previewCarId_. Purchase_Color relies on these and charges only while previewing_ is set for the
 * same car. Update drops the preview when another car is shown, and Exit_Without_Buying restores
 * the owned paint.
 */
#include "garage/paint_shop.h"

#include <string>
#include <utility>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/ui_refs.h"
#include "garage/car_browser.h"
#include "platform/audio/audio_codecs.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

// Prices go by id range: 17 costs 1000, 18 costs 3000, 26 costs 2500 and 42 costs 5000. An id
// outside the catalogue gives -1, a cost that Preview refuses. The tests run in ascending order,
// so each needs only its upper bound.
int Color_Buttons::BandPrice(int id) {
  if (id < 0 || id >= kPaintCount) return -1;
  if (id <= 17) return 1000;
  if (id <= 25) return 3000;
  if (id <= 41) return 2500;
  return 5000;
}

void Color_Buttons::Start() {
  // By the registered instance: the manager object is named "GameManager" in content, and it
  // is the one kept across scene loads.
  if (GameManager* gm = GameManager::Instance.get()) Game_Manager = engine::Ref<engine::GameObject>(gm->gameObject());
}

// Works on Current_Car, which Update refreshes each frame; the button handlers ask
// Menu_Buttons::DisplayedCar() instead.
CarManager* Color_Buttons::Car() const {
  engine::GameObject* shown = Current_Car.get();
  return shown ? shown->GetComponent<CarManager>() : nullptr;
}

void Color_Buttons::Update() {
  GameManager* gm = GameManager::Instance.get();
  Current_Car = gm ? gm->Current_Shown_Car : engine::Ref<engine::GameObject>();
  // A preview belongs to the car it was put on; a new car on display starts from its own paint.
  if (CarManager* car = Car(); !car || car->Car_ID != previewCarId_) previewing_ = false;
  SetText(Color_Price_Text, std::to_string(Color_Price) + " " + GameEnvironment::LocalText("CR") + ".");
}

void Color_Buttons::Preview(int id, int cost) {
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = gm ? Menu_Buttons::DisplayedCar() : nullptr;
  if (!car) return;
  // Checked before anything is changed, so a refused paint leaves the earlier preview and its
  // price standing.
  if (id < 0 || id >= static_cast<int>(gm->Car_Colors.size()) || !gm->Car_Colors[id] || cost < 0) {
    engine::Log::Warning("Paint {0} is not in the catalogue (or has no price); ignored", id);
    return;
  }
  Current_Car = engine::Ref<engine::GameObject>(car->gameObject());
  // Kept apart from Paint_ID, which stays the owned paint until a purchase and is what
  // Exit_Without_Buying returns to.
  car->Shopping_Paint_ID = id;
  CarSetup::Update_Color(car->gameObject(), car->Car_Body_Material, car->Car_Body_Main_Texture, id);
  Color_Price = cost;
  previewing_ = true;
  previewCarId_ = car->Car_ID;
  if (engine::AudioSource* src = Menu_Source.get(); src && Paint_Select) src->PlayOneShot(Paint_Select);
}

void Color_Buttons::Button_Color(int id) {
  // The price list comes from the scene and may differ in length from the catalogue, so the id is
  // checked against the list here and against Car_Colors in Preview.
  if (id < 0 || id >= static_cast<int>(price.size())) {
    engine::Log::Warning("Paint {0} has no price in the paint panel; ignored", id);
    return;
  }
  Preview(id, price[id]);
}

void Color_Buttons::Purchase_Color() {
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = gm ? Menu_Buttons::DisplayedCar() : nullptr;
  if (!car) return;
  // Buy charges what is previewed on this car now: nothing previewed since the last purchase
  // (a double click) charges nothing, and neither does a car the player cannot paint.
  if (!previewing_ || previewCarId_ != car->Car_ID) return;
  // Returning here leaves the preview on, so the paint can still be viewed on a car that cannot be
  // painted.
  if (car->Owned_State != 1 || car->NotCustomize) {
    engine::Log::Info("Car {0} cannot be painted here (state {1})", car->Car_ID, car->Owned_State);
    return;
  }
  // Cleared before the money test, so a failed purchase uses up the preview too: after the shop,
  // the paint must be picked again. Having exactly the price is enough.
  previewing_ = false;
  if (gm->Player_Money() < Color_Price) {
    car->Update_Car();
    gm->OpenShop();
    return;
  }
  // The owned paint changes first, because the stored value and Update_Car below both come after
  // it.
  car->Paint_ID = car->Shopping_Paint_ID;
  MyPlayerPrefs::SetInt(PrefKeys::CarPaint(car->Car_ID), car->Paint_ID);
  car->Update_Car();
  // Called without an argument Player_Money reads the balance, with one it sets it: 4000 less 2500
  // leaves 1500. Save_Game follows once both paint and money have changed.
  gm->Player_Money(gm->Player_Money() - Color_Price);
  gm->Save_Game();
  if (engine::AudioSource* src = Menu_Source.get(); src && Paint_Buy) src->PlayOneShot(Paint_Buy);
}

void Color_Buttons::Exit_Without_Buying() {
  // Cleared even if no car is displayed, so a later Purchase_Color charges nothing.
  previewing_ = false;
  CarManager* car = Menu_Buttons::DisplayedCar();
  if (car) CarSetup::Update_Color(car->gameObject(), car->Car_Body_Material, car->Car_Body_Main_Texture, car->Paint_ID);
}

namespace {
template <size_t... N>
void DescribePaintHandlers(engine::Describer<Color_Buttons>& d, std::index_sequence<N...>) {
  // Builds "Button_Color_ID0", "Button_Color_ID1" and so on, one per index. The array is static so
  // that the c_str() pointers handed over stay valid after this function returns.
  static const std::string names[] = {("Button_Color_ID" + std::to_string(N))...};
  (d.method(names[N].c_str(), &Color_Buttons::Button_Color_ID<static_cast<int>(N)>), ...);
}
}  // namespace

void Color_Buttons::describe(engine::Describer<Color_Buttons>& d) {
  d.field("Color_Price", &Color_Buttons::Color_Price, "credits for the previewed paint")
      .field("Color_Price_Text", &Color_Buttons::Color_Price_Text)
      .field("Menu_Source", &Color_Buttons::Menu_Source)
      .field("Paint_Select", &Color_Buttons::Paint_Select, "preview sound")
      .field("Paint_Buy", &Color_Buttons::Paint_Buy, "purchase sound")
      .field("price", &Color_Buttons::price, "per-paint prices for Button_Color");
  d.method("Button_Color", &Color_Buttons::Button_Color)
      .method("Purchase_Color", &Color_Buttons::Purchase_Color)
      .method("Exit_Without_Buying", &Color_Buttons::Exit_Without_Buying);
  // Uses the same kPaintCount that bounds BandPrice, so raising it adds handlers and priced ids
  // together.
  DescribePaintHandlers(d, std::make_index_sequence<kPaintCount>());
}
