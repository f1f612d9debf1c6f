#include "race/track_dressing.h"

#include <algorithm>

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_device.h"
#include "platform/ui/graphic.h"
#include "platform/scene/describe.h"
#include "platform/vehicle/components/track_builder.h"
#include "platform/vehicle/components/skidmarks_manager.h"
#include "platform/vehicle/components/vehicle_controller.h"
#include "race/car_link.h"
#include "environment/race_environment.h"
#include "race/game_gui.h"
#include "race/track_look.h"
#include "race/track_scenery.h"
#include "race/track_triggers.h"

using engine::Ref;

void TrackDressing::Start() {
  auto* builder = GetComponent<engine::TrackBuilder>();
  if (!builder) builder = engine::FindObjectOfType<engine::TrackBuilder>();
  if (!builder || !builder->built()) return;
  BuildScenery(*builder);
  if (engine::GameObject* finish = builder->finish(); finish && !finish->GetComponent<LapCounter>()) {
    // Off until a lap race asks for it (the time-limit keeper switches it on).
    finish->AddComponent<LapCounter>()->SetEnabled(false);
  }
  if (engine::GameObject* cone = ConePref.get()) {
    engine::GameObject* cones = engine::GameObject::Create("Cones");
    for (const engine::Vec3& p : builder->cones()) engine::Instantiate(cone, p, engine::Quat{}, &cones->transform());
  }
}

void TrackDressing::Update() {
  // The gantry's lamps follow the start counter: red one by one, green at the start.
  if (GameGUI* gui = GameGUI::Instance.get()) {
    engine::GameObject* counter = gui->Counter.get();
    bool showing = counter && counter->activeInHierarchy();
    if (RaceEnvironment::isStart)
      SetStartLights(showing ? 6 : 0);
    else if (showing) {
      counterTime_ += engine::Time::deltaTime;
      float per = std::max(gui->CounterLength, 0.1f) / 5.f;
      SetStartLights(std::min(5, 1 + static_cast<int>(counterTime_ / per)));
    } else {
      counterTime_ = 0;
      SetStartLights(0);
    }
  }
  engine::GameObject* car = RaceCarLink::Current().CarObject();
  if (!car || car == smoked_.get() || !SmokePref) return;
  smoked_ = Ref<engine::GameObject>(car);
  if (night_) AddHeadlightBeam(*car);
  auto* vc = car->GetComponent<engine::VehicleController>();
  if (!vc) return;
  // Mounts named after the wheel positions: the emitter switches itself off on a front one.
  const struct {
    const char* name;
    Ref<engine::Transform>& wheel;
  } rear[] = {{"RL", vc->wheelRL}, {"RR", vc->wheelRR}};
  for (const auto& w : rear) {
    engine::Transform* t = w.wheel.get();
    if (!t) continue;
    engine::GameObject* mount = engine::GameObject::Create(w.name, &car->transform());
    mount->transform().SetPosition(t->position());
    engine::Instantiate(SmokePref.get(), &mount->transform());
  }
}

void TrackDressing::BuildScenery(const engine::TrackBuilder& builder) {
  const engine::Track& track = *builder.data();
  track_look::ApplyLighting(track.data, engine::Light::sun());
  if (engine::Transform* old = builder.transform().Find("Scenery")) engine::DestroyImmediate(old->gameObject());
  engine::GameObject* root = engine::GameObject::Create("Scenery", &builder.transform());
  root->layer = builder.gameObject()->layer;
  TrackScenery sc = BuildTrackScenery(track, 160.f, engine::RenderDevice::current() != nullptr);
  engine::MaterialPtr looks[static_cast<int>(SceneryLook::Count)];
  int part = 0;
  for (SceneryMesh& m : sc.meshes) {
    int li = static_cast<int>(m.look);
    if (!looks[li]) looks[li] = track_look::MaterialFor(m.look, track.data);
    auto mesh = engine::Mesh::Create("Scenery_" + std::to_string(part), std::move(m.positions), std::move(m.indices),
                                     std::move(m.normals), std::move(m.uvs));
    mesh->colors = std::move(m.colors);
    mesh->MarkChanged();
    engine::GameObject* g = engine::GameObject::Create(looks[li]->name + "_" + std::to_string(part++), &root->transform());
    g->layer = root->layer;
    g->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
    auto* r = g->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(looks[li]);
    r->castShadows = track_look::CastsShadows(m.look);
  }
  // Five lamps on the gantry, each with its own material so they switch one by one.
  lamps_.clear();
  engine::GameObject* lights = engine::GameObject::Create("Start_Lights", &root->transform());
  for (int i = 0; i < 5; ++i) {
    engine::GameObject* lamp = engine::GameObject::Create("Lamp_" + std::to_string(i + 1), &lights->transform());
    lamp->transform().localPosition = sc.gantryLights[i];
    lamp->transform().localRotation = engine::Quat::LookRotation(sc.gantryFacing);
    lamp->AddComponent<engine::MeshFilter>()->SetMesh(engine::Mesh::Cylinder(0.32f, 0.1f, 16));
    lamp->transform().localRotation = lamp->transform().localRotation * engine::Quat::Euler(90, 0, 0);
    auto mat = std::make_shared<engine::Material>("Start_Lamp_" + std::to_string(i + 1));
    mat->unlit = true;
    auto* r = lamp->AddComponent<engine::MeshRenderer>();
    r->SetSharedMaterial(mat);
    r->castShadows = false;
    lamps_.push_back(mat);
  }
  lightState_ = -1;
  SetStartLights(0);
  night_ = track.data.timeOfDay != "day";

  // The skid marks of the run (the manager keeps them; they are drawn here).
  engine::SkidmarksManager* skids = engine::FindObjectOfType<engine::SkidmarksManager>();
  if (!skids) skids = gameObject()->AddComponent<engine::SkidmarksManager>();
  skids_ = engine::Ref<engine::SkidmarksManager>(skids);
  engine::GameObject* marks = engine::GameObject::Create("Skidmarks", &root->transform());
  marks->layer = root->layer;
  auto mat = std::make_shared<engine::Material>("Skidmarks");
  mat->blend = engine::BlendMode::Transparent;
  mat->SetFloat("_Glossiness", 0.f);
  skidStrips_.Attach(marks->transform(), std::move(mat));
}

void TrackDressing::AddHeadlightBeam(engine::GameObject& car) {
  // A cone of light on the road ahead of the car: an additive fan, bright near the bumper.
  auto* vc = car.GetComponent<engine::VehicleController>();
  float front = vc ? vc->params.chassisHalfExtents.z : 2.2f;
  std::vector<engine::Vec3> pos;
  std::vector<engine::Vec2> uv;
  std::vector<engine::Color> col;
  std::vector<uint32_t> idx;
  const float length = 16.f, spread = 0.32f;  // m, and half-angle tangent
  for (int side : {-1, 1}) {
    float x = side * 0.6f;
    uint32_t b = static_cast<uint32_t>(pos.size());
    pos.insert(pos.end(), {{x, 0.05f, front}, {x - 0.8f, 0.05f, front}, {x - length * spread, 0.05f, front + length},
                           {x + length * spread, 0.05f, front + length}, {x + 0.8f, 0.05f, front}});
    const engine::Color warm{1.f, 0.93f, 0.8f, 1}, off{1.f, 0.93f, 0.8f, 0};
    col.insert(col.end(), {warm, engine::Color{1, 0.93f, 0.8f, 0.6f}, off, off, engine::Color{1, 0.93f, 0.8f, 0.6f}});
    uv.insert(uv.end(), 5, engine::Vec2{0.5f, 0.5f});
    idx.insert(idx.end(), {b, b + 1, b + 2, b, b + 2, b + 3, b, b + 3, b + 4});
  }
  auto mesh = engine::Mesh::Create("Headlight_Beam", std::move(pos), std::move(idx), {}, std::move(uv));
  mesh->colors = std::move(col);
  mesh->MarkChanged();
  engine::GameObject* g = engine::GameObject::Create("Headlight_Beam", &car.transform());
  g->AddComponent<engine::MeshFilter>()->SetMesh(std::move(mesh));
  auto mat = std::make_shared<engine::Material>("Headlight_Beam");
  mat->unlit = true;
  mat->blend = engine::BlendMode::Additive;
  mat->SetColor({0.55f, 0.5f, 0.42f, 1});
  auto* r = g->AddComponent<engine::MeshRenderer>();
  r->SetSharedMaterial(mat);
  r->castShadows = false;
}

void TrackDressing::LateUpdate() {
  // Skid marks: dark strips where the tyres slid, kept for the run, the oldest fading out.
  // Without a renderer (headless) nobody would see them, so no mesh is made.
  if (engine::SkidmarksManager* skids = skids_.get())
    skidStrips_.Sync(*skids, engine::RenderDevice::current() != nullptr);
}

void TrackDressing::SetStartLights(int state) {
  if (state == lightState_) return;
  lightState_ = state;
  for (size_t i = 0; i < lamps_.size(); ++i) {
    int s = state >= 6 ? 2 : (static_cast<int>(i) < state ? 1 : 0);
    lamps_[i]->SetColor(track_look::StartLamp(s));
  }
  // The HUD's three lamps tell the same count as the gantry's five (lit at its 1st, 3rd and 5th),
  // so the small lights never show green while the gantry still shows red.
  GameGUI* gui = GameGUI::Instance.get();
  engine::GameObject* counter = gui ? gui->Counter.get() : nullptr;
  if (!counter) return;
  static constexpr const char* kHudLamps[] = {"Light1", "Light2", "Light3"};
  for (int i = 0; i < 3; ++i) {
    engine::Transform* t = counter->transform().Find(kHudLamps[i]);
    engine::Image* img = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
    if (!img) continue;
    int s = state >= 6 ? 2 : (state >= 1 + 2 * i ? 1 : 0);
    img->color = track_look::StartLamp(s);
  }
}

void TrackDressing::OnDestroy() {
  // The next scene (the garage) brings its own light; do not leave it this track's sky and fog.
  engine::RenderSettings::Reset();
}

void TrackDressing::describe(engine::Describer<TrackDressing>& d) {
  d.field("ConePref", &TrackDressing::ConePref, "cone template placed at the track's cone positions");
  d.field("SmokePref", &TrackDressing::SmokePref, "smoke emitter put on the car's rear wheels");
}
