/*
 * Registers this folder's enumerations, its wheel record and its components under the names scene
 * data uses, then connects the reporting of tampered protected values to the error log. A
 * component added to this folder needs its own line here before a scene can name it.
 */
#include "cars/register_cars.h"

#include "cars/balance.h"
#include "cars/car_manager.h"
#include "cars/car_props.h"
#include "cars/game_manager.h"
#include "cars/tuning_panels.h"
#include "platform/core/log.h"
#include "platform/scene/describe.h"
#include "platform/system/protected_value.h"

void RegisterCarsTypes() {
  using engine::RegisterComponent;
  using engine::RegisterEnum;
  RegisterEnum<EngineType>({{"Any", 0}, {"V6", 1}, {"V8", 2}, {"V12", 3}});
  RegisterEnum<TurboType>({{"Any", 0}, {"NA", 1}, {"Turbo", 2}, {"Twin_Turbo", 3}});
  // Wheel is a plain record and not a component; GameManager's described WheelsList holds elements
  // of this type.
  engine::RecordType<Wheel>();

  RegisterComponent<CarManager>("CarManager");
  RegisterComponent<CarSpawn>("CarSpawn");
  RegisterComponent<CarList>("CarList");
  RegisterComponent<GameManager>("GameManager");
  RegisterComponent<Showroom_Start>("Showroom_Start");
  RegisterComponent<BalanceAdd>("BalanceAdd");
  RegisterComponent<Money_Manager>("Money_Manager");
  RegisterComponent<Vehicle_Info>("Vehicle_Info");
  RegisterComponent<Car_Tuner>("Car_Tuner");
  RegisterComponent<Car_Tuner_Color>("Car_Tuner_Color");
  RegisterComponent<Caplier>("Caplier");
  RegisterComponent<Caplier_Rear>("Caplier_Rear");
  RegisterComponent<Car_Flames>("Car_Flames");
  RegisterComponent<Car_Garage_Steering>("Car_Garage_Steering");
  RegisterComponent<Bodykit_Manager>("Bodykit_Manager");
  RegisterComponent<Tech>("Tech");
  RegisterComponent<Tech1>("Tech1");

  // The message is passed as an argument instead of as the format, so braces inside it are not
  // taken for placeholders.
  engine::SetTamperReporter([](const std::string& message) { engine::Log::Error("{0}", message); });
}
