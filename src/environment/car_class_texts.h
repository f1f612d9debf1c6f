// The aspiration and drive layout of a car or a restriction as the player reads them: words of
// the current language from the text tables ("Aspiration.Turbo", "Drive.FR", ...), never the
// bare codes of the data.
#pragma once

#include <string>

#include "environment/car_classes.h"

// The text-table key of a class ("Aspiration.Twin_Turbo", "Drive.4WD"); "Any" for Any or a
// number the enumeration lacks.
const char* AspirationTextKey(Aspiration a);
const char* DriveTextKey(CarType t);

// Their texts in the current language.
std::string AspirationText(Aspiration a);
std::string DriveText(CarType t);
