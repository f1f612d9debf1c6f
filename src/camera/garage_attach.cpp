/*
 * Adds photo mode to a garage after it loads. The handler runs on every scene load, and
 * AttachGaragePhotoMode does nothing where there is no Menu_Manager; otherwise it creates the
 * template, gives its ScreenShot the shutter and the menu's list of things to hide, and binds the
 * menu's photo button.
 */
#include "camera/garage_attach.h"

#include "camera/race_attach.h"
#include "camera/screen_shot.h"
#include "garage/menu_manager.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/transform.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"

namespace {
// Kept between calls so that installing again replaces the earlier handler instead of adding a
// second.
engine::Subscription gLoaded;
}  // namespace

engine::GameObject* AttachGaragePhotoMode() {
  Menu_Manager* menu = Menu_Manager::Instance.get();
  if (!menu) return nullptr;
  if (ScreenShot* s = engine::FindObjectOfType<ScreenShot>()) return s->gameObject();
  engine::GameObject* tpl = engine::Resources::Load("Camera/PhotoMode");
  if (!tpl) {
    engine::Log::Warning("Photo mode is missing: no Camera/PhotoMode template");
    return nullptr;
  }
  engine::GameObject* photo = engine::Instantiate(tpl);
  photo->name = kPhotoModeName;
  ScreenShot* shot = photo->GetComponent<ScreenShot>();
  // A template without ScreenShot still yields its object, but the menu's button is left unbound.
  if (!shot) return photo;
  // The main page's button goes with the menus it sits in, so photo mode brings its own shutter,
  // shown only while photo mode is on.
  if (engine::Transform* shutter = photo->transform().Find("Shutter")) {
    shot->CamBtn = shutter->gameObject();
    shot->ShowObj.emplace_back(shutter->gameObject());
  }
  shot->HideObj = menu->Photo_Hide;
  BindShutter(menu->Photo_Button.get());
  return photo;
}

void InstallGaragePhotoMode() {
  engine::SceneManager::sceneLoaded().Remove(gLoaded);
  gLoaded = engine::SceneManager::sceneLoaded().Add([](engine::Scene&, engine::LoadSceneMode) { AttachGaragePhotoMode(); });
}
