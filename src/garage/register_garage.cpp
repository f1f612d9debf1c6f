/*
 * Connects the garage to the rest of the program at two points: its component types become known
 * to the scene loader by name, and the race menus get callbacks that lead back into the garage.
 * RegisterGarageTypes does both, ending with InstallGarageLinks, which can also be called alone.
 * The callbacks capture nothing: those for the menus look up the current instance when they fire,
 * so they can stay installed while garage scenes come and go.
 */
#include "garage/register_garage.h"

#include "events/event_links.h"
#include "garage/car_browser.h"
#include "garage/item_marks.h"
#include "garage/menu_manager.h"
#include "garage/optional_arg.h"
#include "garage/paint_shop.h"
#include "garage/showroom_look.h"
#include "garage/tracks.h"
#include "garage/wheel_shop.h"
#include "platform/scene/describe.h"
#include "promo/register_promo.h"

void InstallGarageLinks() {
  // Installed once per process: the hooks call whichever garage is loaded, and skip without one.
  static engine::Subscription toMain, toCars, newCar, newWheel;
  // Dropping the handlers of an earlier call first keeps a repeat call from adding a second set,
  // which would answer one request twice. The subscriptions are static so that the next call still
  // has them to remove.
  RaceMenuLinks::ToMainMenu.Remove(toMain);
  RaceMenuLinks::ToCarSelectionMenu.Remove(toCars);
  RaceMenuLinks::ShowNewCar.Remove(newCar);
  RaceMenuLinks::ShowNewWheel.Remove(newWheel);
  // A plain assignment: a repeat call replaces it, so it needs no subscription.
  RaceMenuLinks::MenuManagerExists = [] { return static_cast<bool>(Menu_Manager::Instance); };
  toMain = RaceMenuLinks::ToMainMenu.Add([] {
    if (Main_Menu_Controller_New* m = Main_Menu_Controller_New::Instance.get()) m->To_Main_Menu();
  });
  toCars = RaceMenuLinks::ToCarSelectionMenu.Add([] {
    if (Menu_Manager* m = Menu_Manager::Instance.get()) m->To_Car_Selection_Menu();
  });
  newCar = RaceMenuLinks::ShowNewCar.Add([](std::string pic) { NewItemShow::ShowCar("", pic); });
  newWheel = RaceMenuLinks::ShowNewWheel.Add([](std::string pic) { NewItemShow::ShowWheel("", pic); });
}

void RegisterGarageTypes() {
  RegisterPromoTypes();  // the scene carries the reward button and the rate prompt
  // Scene data refers to components by these strings, so they must stay in step with it.
  // "Wheel_Buttons" is also the typeName of the click calls built in the wheel list.
  engine::RegisterComponent<Menu_Manager>("Menu_Manager");
  engine::RegisterComponent<ShowroomLook>("ShowroomLook");
  engine::RegisterComponent<Main_Menu_Controller_New>("Main_Menu_Controller_New");
  engine::RegisterComponent<HideMMBtn>("HideMMBtn");
  engine::RegisterComponent<PointFocus>("PointFocus");
  engine::RegisterComponent<Main_Menu_Controller>("Main_Menu_Controller");
  engine::RegisterComponent<Menu_Buttons>("Menu_Buttons");
  engine::RegisterComponent<UiCarSelect>("UiCarSelect");
  engine::RegisterComponent<Car_Buy_Manager>("Car_Buy_Manager");
  engine::RegisterComponent<UI_Pnl_NewCar>("UI_Pnl_NewCar");
  engine::RegisterComponent<NewItemShow>("NewItemShow");
  engine::RegisterComponent<ScrollFocused>("ScrollFocused");
  engine::RegisterComponent<Color_Buttons>("Color_Buttons");
  engine::RegisterComponent<Wheel_Buttons>("Wheel_Buttons");
  engine::RegisterComponent<HideCustomization>("HideCustomization");
  engine::RegisterComponent<Tracks>("Tracks");
  InstallGarageLinks();
}
