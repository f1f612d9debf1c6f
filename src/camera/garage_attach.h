// What the camera layer adds to the garage when it has loaded: the photo-mode screen, its own
// shutter, and the main page's photo button bound to it. The garage scene names no camera types
// (the garage's tests load it without this layer); its Menu_Manager says which button enters
// photo mode and what is hidden meanwhile.
#pragma once

namespace engine {
class GameObject;
}

// Adds photo mode to the loaded garage (a second call adds nothing); returns the photo-mode
// object, or null when no garage is loaded.
engine::GameObject* AttachGaragePhotoMode();
void InstallGaragePhotoMode();
