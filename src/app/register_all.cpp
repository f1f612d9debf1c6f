/*
 * Registers the component types in one fixed sequence, the engine's own first and then those of
 * the game folders. The input, replay and camera Install calls each come right after the
 * registration of their own folder's types. InstallGameEnvironment comes last, once all the types
 * are registered.
 */
#include "app/register_all.h"

#include "camera/register_camera.h"
#include "cars/register_cars.h"
#include "events/register_events.h"
#include "garage/register_garage.h"
#include "input/race_input.h"
#include "input/register_input.h"
#include "ui/register_ui_helpers.h"
#include "replay/register_replay.h"
#include "online/register_online.h"
#include "settings/register_settings.h"
#include "promo/register_promo.h"
#include "debug/register_debug.h"
#include "environment/game_environment.h"
#include "environment/register_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/render/register_render.h"
#include "platform/scene/register_types.h"
#include "platform/vehicle/components/register_vehicle.h"
#include "platform/ui/register_ui.h"

// Call this before the first scene is loaded; a later call would put the start-up hook in place
// too late to run for that scene.
void RegisterAllTypes() {
  engine::RegisterCoreTypes();
  engine::RegisterUiTypes();
  engine::RegisterRenderTypes();
  engine::RegisterAudioTypes();
  engine::RegisterVehicleTypes();
  RegisterEnvironmentTypes();
  RegisterCarsTypes();
  RegisterSettingsTypes();
  RegisterEventsTypes();
  RegisterUiHelperTypes();
  RegisterGarageTypes();
  RegisterInputTypes();
  InstallInput();
  RegisterReplayTypes();
  InstallReplay();
  RegisterOnlineTypes();
  RegisterPromoTypes();
  RegisterDebugTypes();
  RegisterCameraTypes();
  InstallCamera();
  // Start-up runs when the first scene has loaded, so the hook must be in place before.
  InstallGameEnvironment();
}
