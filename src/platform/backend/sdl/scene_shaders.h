// Internal to the window backend: the GLSL of the 3D renderer. The lit and sky fragment
// programs carry a "%COLOUR%" mark where kColourFns (colour space, tone map, sky) goes.
#pragma once

namespace engine {

extern const char* const kColourFns;
extern const char* const kLitVs;
extern const char* const kLitFs;
extern const char* const kDepthVs;
extern const char* const kDepthFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kUnlitVs;
extern const char* const kUnlitFs;

}  // namespace engine
