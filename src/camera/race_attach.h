// What the camera layer adds to a race when its car is placed: the drift roll on the race
// camera's camera, the photo-mode screen, and the HUD's photo button bound to its shutter. The
// track scenes and the HUD name no camera types, so they load where this layer is absent.
#pragma once

namespace engine {
class GameObject;
}

// The photo-mode object's name; buttons reach its shutter by it.
inline constexpr const char* kPhotoModeName = "PhotoMode";

// Binds `button`'s clicks to the photo-mode shutter (ScreenShot.CameraBtn) unless it is bound.
void BindShutter(engine::GameObject* button);

// Adds what is missing (a second call adds nothing); returns the photo-mode object, or null
// without a race HUD.
engine::GameObject* AttachRaceCamera();
void InstallRaceCamera();
