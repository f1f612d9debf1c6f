/*
 * Turns aspiration and drive-layout values into words in two steps: a switch picks a fixed key,
 * then GameEnvironment::LocalText looks it up, giving back the key when no text exists.
 */
#include "environment/car_class_texts.h"

#include "environment/game_environment.h"

// Without a default label, a compiler can warn when a new enumerator has no key.
const char* AspirationTextKey(Aspiration a) {
  switch (a) {
    case Aspiration::NA: return "Aspiration.NA";
    case Aspiration::Turbo: return "Aspiration.Turbo";
    case Aspiration::Twin_Turbo: return "Aspiration.Twin_Turbo";
    case Aspiration::Supercharged: return "Aspiration.Supercharged";
    case Aspiration::Any: break;
  }
  return "Any";
}

const char* DriveTextKey(CarType t) {
  switch (t) {
    case CarType::FR: return "Drive.FR";
    case CarType::_4WD: return "Drive.4WD";
    case CarType::MR: return "Drive.MR";
    case CarType::RR: return "Drive.RR";
    case CarType::FF: return "Drive.FF";
    case CarType::Any: break;
  }
  return "Any";
}

std::string AspirationText(Aspiration a) { return GameEnvironment::LocalText(AspirationTextKey(a)); }
std::string DriveText(CarType t) { return GameEnvironment::LocalText(DriveTextKey(t)); }
