// The car's name plate: the player's name drawn into a texture shown on the plate's mesh. The
// texture keeps the last name drawn, so it is drawn again only when the name changes.
#pragma once

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
template <class T>
class Describer;
class Texture2D;
}  // namespace engine

class NameShot : public engine::Component {
 public:
  std::string Name;                             // the name on the plate
  engine::Color Ink{0.08f, 0.08f, 0.1f, 1};     // letters
  engine::Color Plate{0.96f, 0.95f, 0.9f, 1};   // background
  int Width = 208, Height = 48;                 // pixels of the plate's texture (the plate is 0.52 x 0.12 m)
  std::shared_ptr<engine::Texture2D> Texture;   // shown on the plate

  // Makes a name plate renderer from the resources template "NameShot" (a bare one without it)
  // and shows its texture on the first material of `TextObj`'s renderer.
  static NameShot* Create(engine::GameObject* TextObj);
  void MadeNameTexture(const std::string& nm);

  static void describe(engine::Describer<NameShot>& d);
};

// Lets the cars make and write their name plates through NameShot.
void InstallNamePlates();
