/*
 * Draws players' names into textures for the cars' plates. Create makes the NameShot object and
 * puts its texture on the plate's material once; after that MadeNameTexture redraws the same
 * texture in place, and the plate needs no new material. InstallNamePlates gives both steps to
 * CarManager as hooks.
 */
#include "camera/name_shot.h"

#include "camera/pixel_font.h"
#include "cars/car_manager.h"
#include "platform/core/objects.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene/describe.h"
#include "platform/scene/resources.h"

NameShot* NameShot::Create(engine::GameObject* TextObj) {
  if (!TextObj) return nullptr;
  engine::GameObject* go = nullptr;
  // Far below the world, out of every view, as the plate renderers always stood.
  const engine::Vec3 at{0, -5000, 0};
  const engine::Quat rot = engine::Quat::Euler(90, 0, 0);
  if (engine::GameObject* tpl = engine::Resources::Load("NameShot"))
    go = engine::Instantiate(tpl, at, rot);
  else
    go = engine::GameObject::Create("NameShot");
  go->transform().SetPositionAndRotation(at, rot);
  NameShot* ns = go->GetComponent<NameShot>();
  if (!ns) ns = go->AddComponent<NameShot>();
  // Width and Height may come from the template, so each is raised to at least 1 pixel. The plate
  // is blank in its background colour until a name is drawn.
  ns->Texture = std::make_shared<engine::Texture2D>(std::max(1, ns->Width), std::max(1, ns->Height), ns->Plate);
  ns->Texture->name = "NamePlate";
  // If there is no renderer or material, the NameShot is still returned and its texture is simply
  // not shown.
  if (auto* r = TextObj->GetComponent<engine::MeshRenderer>())
    if (auto m = r->material()) m->SetMainTexture(ns->Texture);
  return ns;
}

// Redraws on each call without comparing names, so skipping an unchanged name is up to the caller.
void NameShot::MadeNameTexture(const std::string& nm) {
  Name = nm;
  if (Texture) DrawPixelText(*Texture, Name, Ink, Plate);
}

void NameShot::describe(engine::Describer<NameShot>& d) {
  d.field("Name", &NameShot::Name, "the name on the plate");
  d.field("Ink", &NameShot::Ink, "colour of the letters");
  d.field("Plate", &NameShot::Plate, "colour of the plate");
  d.field("Width", &NameShot::Width, "texture pixels across (208)");
  d.field("Height", &NameShot::Height, "texture pixels high (48)");
}

void InstallNamePlates() {
  CarManager::NamePlate.create = [](engine::GameObject* textObj) -> engine::Component* {
    return NameShot::Create(textObj);
  };
  CarManager::NamePlate.render = [](engine::Component* plate, const std::string& name) {
    // A null plate or a component of another type is ignored.
    if (auto* ns = dynamic_cast<NameShot*>(plate)) ns->MadeNameTexture(name);
  };
}
