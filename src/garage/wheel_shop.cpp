/*
 * Runs the wheel section: builds one list item per set on sale, previews a tapped set on the
 * displayed car and sells it. A tap goes through BtnSelectWheel to PreviewRoutine, which after a
 * short wait writes the set into the car's Shopping_Wheel_ID; UpdateInfo then shows or hides price
 * and Buy. A preview is pending while Shopping_Wheel_ID differs from Wheel_ID, the fitted set, and
 * previewCarId_ ties it to one car. Purchase_Wheels makes the previewed set the fitted one.
 * HideCustomization separately shows or hides the entry buttons.
 */
#include "garage/wheel_shop.h"

#include <string>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "environment/ui_refs.h"
#include "garage/car_browser.h"
#include "garage/item_marks.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/scene/bound_event.h"
#include "platform/scene/describe.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"

using engine::GameObject;
using engine::Ref;

namespace {
// The wheel entry `id` of the catalogue when it is on sale; null (logged) otherwise.
const Wheel* ListedWheel(const GameManager& gm, int id) {
  // The id comes from a button's call argument, so it is checked before it is used as an index.
  // The pointer returned points into WheelsList and is valid only while that list is unchanged.
  if (id < 0 || id >= static_cast<int>(gm.WheelsList.size())) {
    engine::Log::Warning("Wheel {0} is not in the catalogue; ignored", id);
    return nullptr;
  }
  const Wheel& w = gm.WheelsList[id];
  if (w.GetHide()) {
    engine::Log::Warning("Wheel {0} is not on sale yet; ignored", id);
    return nullptr;
  }
  return &w;
}
}  // namespace

void Wheel_Buttons::Awake() {
  Instance = Ref<Wheel_Buttons>(this);
  BuildList();
}

void Wheel_Buttons::OnDestroy() {
  // Clears the shared reference only if it still names this object, so a newer instance that has
  // taken over is kept.
  if (Instance.get() == this) Instance.reset();
}

void Wheel_Buttons::OnEnable() {
  // Each visit starts from the displayed car's own set (its preview ended when the car was
  // respawned or the section was left).
  if (CarManager* car = Menu_Buttons::DisplayedCar()) {
    car->Shopping_Wheel_ID = car->Wheel_ID;
    // Marks the car as already known, so that UpdateInfo does not take it for a newly displayed
    // one.
    previewCarId_ = car->Car_ID;
    engine::EventSystem* es = engine::EventSystem::current();
    // Items may be shorter than the catalogue when BuildList could not run, and it holds null for
    // sets kept out of the list.
    if (es && car->Wheel_ID >= 0 && car->Wheel_ID < static_cast<int>(Items.size()) && Items[car->Wheel_ID])
      es->SetSelectedGameObject(Items[car->Wheel_ID].get());
  }
  UpdateInfo();
}

// Clones the template once for each set on sale. Without a game manager or template it leaves
// Items empty.
void Wheel_Buttons::BuildList() {
  GameManager* gm = GameManager::Instance.get();
  GameObject* pref = BtnPref.get();
  if (!gm || !pref) return;
  if (CarManager* car = Menu_Buttons::DisplayedCar()) car->Shopping_Wheel_ID = car->Wheel_ID;
  engine::Transform* parent = pref->transform().parent();
  // Sized to the whole catalogue, hidden sets included, so that an index means the same set in
  // Items and in WheelsList.
  Items.assign(gm->WheelsList.size(), {});
  for (size_t i = 0; i < gm->WheelsList.size(); ++i) {
    const Wheel& w = gm->WheelsList[i];
    if (w.GetHide()) continue;
    GameObject* item = engine::Instantiate(pref, parent);
    item->name = "Wheel_" + w.Id;
    item->transform().localScale = {1, 1, 1};
    // The item's picture: its "Pic" child when it has one (the item's own image is the tile).
    engine::Transform* pic = item->transform().Find("Pic");
    if (auto* img = (pic ? pic->gameObject() : item)->GetComponent<engine::Image>()) img->SetSprite(w.ShopPic);
    if (auto* price = item->transform().Find("Price")) {
      // A price of 2500 shows as 2500, the local text for "CR" and a full stop; zero or less shows
      // the "Garage.Free" text.
      if (auto* t = price->gameObject()->GetComponent<engine::Text>())
        t->SetText(w.Price > 0 ? std::to_string(w.Price) + " " + GameEnvironment::LocalText("CR") + "."
                               : GameEnvironment::LocalText("Garage.Free"));
    }
    // The call names its target method by string, so it must match the name given in describe. Its
    // argument is the catalogue index, not the text Id, and assigning the list replaces any calls
    // copied from the template.
    if (auto* b = item->GetComponent<engine::Button>()) {
      engine::PersistentCall call;
      call.target = Ref<GameObject>(gameObject());
      call.typeName = "Wheel_Buttons";
      call.method = "BtnSelectWheel";
      call.arg = static_cast<int>(i);
      b->onClick.calls = {call};
    }
    if (auto* mark = item->GetComponentInChildren<UI_Pnl_NewCar>(true)) {
      // The mark has to know its set before Refresh, since the clone starts with the template's
      // Id.
      mark->Id = "Wheel_ID_" + w.Id;
      mark->Refresh();
    }
    Items[i] = Ref<GameObject>(item);
    CarManager* car = Menu_Buttons::DisplayedCar();
    engine::EventSystem* es = engine::EventSystem::current();
    // Wheel_ID is matched with the Id text here but used as an index in OnEnable, which relies on
    // the entry at index 5 having the Id "5".
    if (car && es && std::to_string(car->Wheel_ID) == w.Id) es->SetSelectedGameObject(item);
  }
  // Hidden only after the loop, so the clones are made while the template is still in its scene
  // state.
  pref->SetActive(false);
  UpdateInfo();
}

// Rejects an unlisted set before the wait begins. Each accepted tap starts its own routine, so two
// quick taps lead to two previews in turn.
void Wheel_Buttons::BtnSelectWheel(int Id) {
  GameManager* gm = GameManager::Instance.get();
  if (!gm || !ListedWheel(*gm, Id)) return;
  StartRoutine(PreviewRoutine(Id));
}

engine::Routine Wheel_Buttons::PreviewRoutine(int id) {
  co_await engine::WaitForSeconds(kPreviewDelay);
  // Looked up after the wait, not before, because the manager or the displayed car may have
  // changed meanwhile. Only the upper bound of id is checked again; BtnSelectWheel has already
  // refused negative ones.
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = Menu_Buttons::DisplayedCar();
  if (!gm || !car || id >= static_cast<int>(gm->WheelsList.size())) co_return;
  car->Shopping_Wheel_ID = id;
  car->Update_Shop_Wheels();
  Wheel_Price = gm->WheelsList[id].Price;
  // Must precede UpdateInfo, which would otherwise see a different car and cancel the preview just
  // made.
  previewCarId_ = car->Car_ID;
  UpdateInfo();
}

// Brings the price text and Buy in line with the car's state. With set 2 fitted and set 5
// previewed at 3000, Buy and the price appear; with set 2 in both fields, both go.
void Wheel_Buttons::UpdateInfo() {
  CarManager* car = Menu_Buttons::DisplayedCar();
  if (!car) return;
  if (car->Car_ID != previewCarId_) {
    // Another car came on display: its own set is what is fitted, nothing is previewed.
    car->Shopping_Wheel_ID = car->Wheel_ID;
    previewCarId_ = car->Car_ID;
  }
  if (car->Shopping_Wheel_ID == car->Wheel_ID) {
    Show(Wheel_Buy_Button, false);
    SetText(Wheel_Price_Text, " ");
  } else {
    Show(Wheel_Buy_Button, true);
    SetText(Wheel_Price_Text, std::to_string(Wheel_Price) + " " + GameEnvironment::LocalText("CR") + ".");
  }
}

void Wheel_Buttons::Purchase_Wheels() {
  GameManager* gm = GameManager::Instance.get();
  CarManager* car = Menu_Buttons::DisplayedCar();
  if (!gm || !car) return;
  // What is charged is the set previewed on this very car; a fitted set is not sold again.
  if (car->Car_ID != previewCarId_ || car->Shopping_Wheel_ID == car->Wheel_ID) return;
  // Previewing is allowed on any displayed car; this is where a car that is not owned or not
  // customisable is turned away.
  if (car->Owned_State != 1 || car->NotCustomize) {
    engine::Log::Info("Car {0} cannot take other wheels here (state {1})", car->Car_ID, car->Owned_State);
    return;
  }
  // Credits equal to the price are enough: 3000 buys a set at 3000 and leaves 0.
  if (gm->Player_Money() < Wheel_Price) {
    gm->OpenShop();
    return;
  }
  car->Wheel_ID = car->Shopping_Wheel_ID;
  MyPlayerPrefs::SetInt(PrefKeys::CarWheel(car->Car_ID), car->Wheel_ID);
  gm->Player_Money(gm->Player_Money() - Wheel_Price);
  gm->Save_Game();
  // Both ids are now equal, so this hides Buy and blanks the price.
  UpdateInfo();
}

// Refreshes the car without storing or charging anything. It does not itself touch
// Shopping_Wheel_ID; OnEnable sets that back to the fitted set on the next visit.
void Wheel_Buttons::Exit_Without_Buying() {
  CarManager* car = Menu_Buttons::DisplayedCar();
  if (!car) return;
  car->Update_Wheels();
  car->Update_Car();
}

void Wheel_Buttons::describe(engine::Describer<Wheel_Buttons>& d) {
  d.field("Wheel_Price", &Wheel_Buttons::Wheel_Price, "credits for the previewed set")
      .field("Wheel_Price_Text", &Wheel_Buttons::Wheel_Price_Text)
      .field("Wheel_Buy_Button", &Wheel_Buttons::Wheel_Buy_Button)
      .field("BtnPref", &Wheel_Buttons::BtnPref, "list item template, cloned per listed set");
  d.method("BtnSelectWheel", &Wheel_Buttons::BtnSelectWheel)
      .method("UpdateInfo", &Wheel_Buttons::UpdateInfo)
      .method("Purchase_Wheels", &Wheel_Buttons::Purchase_Wheels)
      .method("Exit_Without_Buying", &Wheel_Buttons::Exit_Without_Buying);
}

// Decided only when the object is enabled, from the selected car and not the displayed one. With
// no manager, car or CarManager the buttons are shown.
void HideCustomization::OnEnable() {
  GameManager* gm = GameManager::Instance.get();
  GameObject* sel = gm ? gm->Current_Selected_Car.get() : nullptr;
  CarManager* car = sel ? sel->GetComponent<CarManager>() : nullptr;
  const bool can = !(car && car->NotCustomize);
  for (auto& b : Btn)
    if (GameObject* g = b.get()) g->SetActive(can);
}

void HideCustomization::describe(engine::Describer<HideCustomization>& d) {
  d.field("Btn", &HideCustomization::Btn, "customisation entry buttons");
}
