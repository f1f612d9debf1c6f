// The car classification every race restriction is written in. The car folder builds its car
// records on these; they live here because race definitions (below the car folder) name them.
// The numbers travel to and from the online service: keep them.
#pragma once

enum class CarOrigin : int { Any = 0, Britain = 1, Germany = 2, Italy = 3, Japan = 4, USA = 5 };

enum class Aspiration : int { Any = 0, NA = 1, Turbo = 2, Twin_Turbo = 3, Supercharged = 4 };

// Drive layout; "_4WD" shows as "4WD" on screen.
enum class CarType : int { Any = 0, FR = 1, _4WD = 2, MR = 3, RR = 4, FF = 5 };
