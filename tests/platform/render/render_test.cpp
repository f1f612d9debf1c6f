// Render state as headless runs keep it: particles on the game clock,
// shared and instanced materials, cameras, visibility and pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/register_render.h"
#include "platform/render/render_device.h"
#include "platform/render/render_world.h"
#include "platform/render/texture.h"
#include "platform/render/trail.h"
#include "support/harness.h"
#include "support/log_capture.h"

namespace {
using namespace engine;

// Registering the types lets scene text name components, and clearing the registry keeps a
// material edited in one test from being found by the next.
struct Render : ::testing::Test {
  void SetUp() override {
    RegisterRenderTypes();
    Material::ClearRegistry();
  }
  cstest::Harness h;
};

// Each call makes a new object. Cap, looping, duration and gravity keep their defaults until the
// caller sets them, which has to happen before frames are stepped.
ParticleSystem* Emitter(float rate, float lifetime) {
  GameObject* go = GameObject::Create("Smoke");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->emissionRate = rate;
  ps->startLifetime = lifetime;
  return ps;
}

TEST_F(Render, ParticlesFollowRateLifetimeAndGameClock) {
  ParticleSystem* ps = Emitter(60, 1);  // one particle per 1/60 s frame
  h.frame(30);
  EXPECT_EQ(ps->particleCount(), 30);
  // 120 frames are two seconds by now. At 60 births a second and a life of one second, 60
  // particles are alive, give or take one just at the end of its life.
  h.frame(90);
  EXPECT_NEAR(ps->particleCount(), 60, 1) << "births and deaths balance after one lifetime";

  // A frozen game clock freezes the smoke too.
  Time::timeScale = 0;
  int before = ps->particleCount();
  h.frame(30);
  EXPECT_EQ(ps->particleCount(), before);
  // The scale is static and particles age by the same clock, so without this reset the stopped
  // smoke below would never die out.
  Time::timeScale = 1;

  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  // Half a lifetime passes, so the particles born in the last half second before Stop are still
  // there.
  h.frame(30);
  EXPECT_GT(ps->particleCount(), 0) << "stopping lets live particles finish";
  // 30 + 31 frames is one more than the 60-frame lifetime, enough for even the last particle born
  // before Stop.
  h.frame(31);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isAlive());

  ps->Emit(25);
  EXPECT_EQ(ps->particleCount(), 25) << "a burst works while stopped";
  // With true, Stop drops the live particles at once instead of letting them age out.
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Render, ParticleEdgeCases) {
  // 30 frames would give 500 births, and none dies within its 10 seconds, so the cap alone holds
  // the count at 50.
  ParticleSystem* capped = Emitter(1000, 10);
  capped->maxParticles = 50;
  h.frame(30);
  EXPECT_EQ(capped->particleCount(), 50);

  ParticleSystem* idle = Emitter(100, 1);
  // Switching emission off prevents births but does not end playback, so the system still counts
  // as playing after a second.
  idle->emissionEnabled = false;
  ParticleSystem* once = Emitter(60, 10);
  once->loop = false;
  // 60 births a second for 0.25 s make 15 particles. Their 10 s life outlasts the 60 frames, so
  // the count shows births only.
  once->duration = 0.25f;
  h.frame(60);
  EXPECT_EQ(idle->particleCount(), 0);
  EXPECT_TRUE(idle->isPlaying());
  EXPECT_NEAR(once->particleCount(), 15, 1) << "a one-shot cycle emits for its duration only";
  EXPECT_FALSE(once->isPlaying());

  // Gravity pulls world-space particles down; the emitter's own motion does not drag them.
  ParticleSystem* drop = Emitter(0, 5);
  // With no rate and no start speed, gravity is the only thing that can move the single particle.
  drop->startSpeed = 0;
  drop->gravityModifier = 1;
  drop->Emit(1);
  h.frame(60);
  ASSERT_EQ(drop->particleCount(), 1);
  // A second of fall from rest covers 9.81 / 2, about 4.9. The wide tolerance leaves room for the
  // error of adding up 60 steps, while the speed, a plain sum of g times dt, is held tightly.
  EXPECT_NEAR(drop->particles()[0].position.y, -4.9f, 0.2f);
  EXPECT_NEAR(drop->particles()[0].velocity.y, -9.81f, 0.01f);
}

TEST_F(Render, MaterialInstancesAndPropertyCopies) {
  // The registry was emptied in SetUp, so this call makes the material and the next one must
  // return the same pointer.
  MaterialPtr body = Material::Find("Body");
  EXPECT_EQ(Material::Find("Body"), body) << "shared by name";
  body->SetColor({0.2f, 0.2f, 0.2f, 1});

  GameObject* car = GameObject::Create("Car");
  car->AddComponent<MeshFilter>()->primitive = "Box";
  auto* r = car->AddComponent<MeshRenderer>();
  r->sharedMaterials = {body, Material::Find("Glass")};

  // The first call puts copies of its own in place of the renderer's shared materials, and later
  // calls return those copies. The cloned car at the end of the test relies on this.
  const auto& mats = r->materials();
  ASSERT_EQ(mats.size(), 2u);
  EXPECT_EQ(mats[0]->name, "Body (Instance)");
  EXPECT_EQ(mats[1]->name, "Glass (Instance)");
  EXPECT_EQ(r->materials()[0], mats[0]) << "instances are made once";
  mats[0]->SetColor(Color::red());
  EXPECT_EQ(body->color(), (Color{0.2f, 0.2f, 0.2f, 1})) << "editing an instance leaves the shared one";

  // A paint takes over every property but the name.
  Material paint("Paint_12");
  // The paint differs from the instance in colour, floats and blend mode, so each kind of property
  // is seen to arrive.
  paint.SetColor({0, 0, 1, 1});
  paint.SetFloat("_Glossiness", 0.9f);
  paint.SetColor("_EmissionColor", {0.1f, 0, 0, 1});
  paint.blend = BlendMode::Transparent;
  auto livery = std::make_shared<Texture2D>(2, 2, Color::white());
  // Texture and _Metallic are set here because the paint has neither. A copy that merged
  // properties instead of replacing them would leave both behind.
  mats[0]->SetMainTexture(livery);
  mats[0]->SetFloat("_Metallic", 0.5f);
  mats[0]->CopyPropertiesFromMaterial(paint);
  EXPECT_EQ(mats[0]->name, "Body (Instance)");
  EXPECT_EQ(mats[0]->color(), (Color{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(mats[0]->GetFloat("_Glossiness"), 0.9f);
  EXPECT_FALSE(mats[0]->HasProperty("_Metallic")) << "properties the paint lacks go";
  EXPECT_EQ(mats[0]->mainTexture(), nullptr) << "the paint has no texture, so neither has the copy";
  EXPECT_EQ(mats[0]->blend, BlendMode::Transparent);
  mats[0]->SetMainTexture(livery);  // what the car code does after painting
  EXPECT_EQ(mats[0]->mainTexture(), livery);

  // A copy of the car draws with the same materials as the original.
  GameObject* copy = Instantiate(car);
  auto* cr = copy->GetComponent<MeshRenderer>();
  ASSERT_EQ(cr->sharedMaterials.size(), 2u);
  // The clone holds the very instance made for the first car, not Body and not a new copy, so an
  // edit through this pointer shows on both cars.
  EXPECT_EQ(cr->sharedMaterials[0], mats[0]);
  // Two filters with the same primitive and size share one mesh object.
  EXPECT_EQ(copy->GetComponent<MeshFilter>()->mesh(), car->GetComponent<MeshFilter>()->mesh());
}

TEST_F(Render, SceneFilesNameMaterialsTexturesAndPrimitives) {
  // The capture has to exist before the scene is loaded, because the complaint about the unknown
  // primitive is logged on the way.
  cstest::LogCapture log;
  // The three roots cover a material given by name beside one described in place, a camera drawing
  // into a texture, and a primitive that does not exist.
  auto roots = h.loadSceneText(R"({"objects": [
    {"name": "Cone", "layer": 3, "components": [
      {"type": "MeshFilter", "primitive": "Cone", "size": [0.4, 0.7, 0.4]},
      {"type": "MeshRenderer", "castShadows": false, "materials": [
        "Cone_Orange",
        {"name": "Stripe", "color": "#FFFFFF80", "blend": "Transparent", "mainTexture": "stripes",
         "floats": {"_Glossiness": 0.7}}]}]},
    {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 45, "clearFlags": "SolidColor",
      "targetTexture": {"width": 320, "height": 64}}]},
    {"name": "Bad", "components": [{"type": "MeshFilter", "primitive": "Teapot"}, {"type": "MeshRenderer"}]}
  ]})");
  ASSERT_EQ(roots.size(), 3u);
  auto* r = roots[0]->GetComponent<MeshRenderer>();
  ASSERT_EQ(r->sharedMaterials.size(), 2u);
  // A plain string in the list goes through the registry, so the scene and code that calls Find
  // share one material.
  EXPECT_EQ(r->sharedMaterials[0], Material::Find("Cone_Orange"));
  const MaterialPtr& stripe = r->sharedMaterials[1];
  EXPECT_EQ(stripe->name, "Stripe");
  EXPECT_EQ(stripe->blend, BlendMode::Transparent);
  // Alpha 80 in hex is 128 of 255, or 0.502, hence the tolerance.
  EXPECT_NEAR(stripe->color().a, 0.5f, 0.01f);
  ASSERT_NE(stripe->mainTexture(), nullptr);
  EXPECT_EQ(stripe->mainTexture()->name, "stripes");
  EXPECT_FALSE(r->castShadows);
  auto mesh = roots[0]->GetComponent<MeshFilter>()->mesh();
  ASSERT_NE(mesh, nullptr);
  // Height is measured up from the base, so 0.7 puts the tip at y 0.7. Width is split around the
  // axis, so 0.4 reaches x 0.2.
  EXPECT_NEAR(mesh->bounds().max.y, 0.7f, 1e-4f);
  EXPECT_NEAR(mesh->bounds().max.x, 0.2f, 1e-3f);

  auto* cam = roots[1]->GetComponent<Camera>();
  EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  ASSERT_NE(cam->targetTexture, nullptr);
  EXPECT_EQ(cam->targetTexture->width(), 320);
  // 320 / 64 gives 5, whatever size the display has.
  EXPECT_FLOAT_EQ(cam->aspect(), 5.f) << "a camera with a target takes its shape";

  // An unknown primitive does not stop the load: the object is there, its filter has no mesh, and
  // the log names the word.
  EXPECT_EQ(roots[2]->GetComponent<MeshFilter>()->mesh(), nullptr);
  EXPECT_TRUE(log.contains("Teapot")) << log.joined();
}

TEST_F(Render, CameraProjectsBothWays) {
  // The pixel values below depend on this size, with 640, 360 as the centre of the screen.
  Display::width = 1280;
  Display::height = 720;
  GameObject* a = GameObject::Create("A");
  a->AddComponent<Camera>()->depth = -1;
  GameObject* go = GameObject::Create("Main");
  go->tag = "MainCamera";
  go->transform().localPosition = {0, 2, -10};
  auto* cam = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam) << "the tagged camera wins over a lower depth";
  ASSERT_EQ(Camera::allCameras().size(), 2u);
  // The list runs from lower to higher depth, so the camera at -1 comes first although it is not
  // the main one.
  EXPECT_EQ(Camera::allCameras()[0], a->GetComponent<Camera>());

  // The point lies on the camera's axis and so lands in the centre. The z that comes back is the
  // distance in front of the camera, from -10 to 0, and not a depth between 0 and 1.
  Vec3 ahead = cam->WorldToScreenPoint({0, 2, 0});
  EXPECT_NEAR(ahead.x, 640, 0.01f);
  EXPECT_NEAR(ahead.y, 360, 0.01f);
  EXPECT_NEAR(ahead.z, 10, 1e-4f);
  Vec3 right = cam->WorldToScreenPoint({1, 3, 0});
  EXPECT_GT(right.x, 640) << "+X is to the right on screen";
  EXPECT_GT(right.y, 360) << "+Y is up";

  // The way back needs the z from the forward projection, since a pixel alone fixes only a line
  // through the scene.
  Vec3 back = cam->ScreenToWorldPoint({right.x, right.y, right.z});
  EXPECT_NEAR(back.x, 1, 1e-3f);
  EXPECT_NEAR(back.y, 3, 1e-3f);
  EXPECT_NEAR(back.z, 0, 1e-3f);
  // The ray starts on the near plane and not at the camera's own position, so its origin is
  // nearClipPlane ahead of z -10.
  Ray ray = cam->ScreenPointToRay({640, 360});
  EXPECT_NEAR(ray.direction.z, 1, 1e-4f);
  EXPECT_NEAR(ray.origin.z, -10 + cam->nearClipPlane, 1e-3f);

  // With the tagged camera inactive, main() falls back to an active one without the tag.
  go->SetActive(false);
  EXPECT_EQ(Camera::main(), a->GetComponent<Camera>());
}

// Counts the calls instead of keeping a flag, so a message sent twice differs from one sent once.
struct VisibilityProbe : Component {
  int invisible = 0, visible = 0;
  void OnBecameInvisible() override { ++invisible; }
  void OnBecameVisible() override { ++visible; }
};

// A renderer keeps its world box between frames: every edit that changes the box must show.
TEST_F(Render, ARendererBoxFollowsEditsToItsFilterAndItsTransforms) {
  GameObject* parent = GameObject::Create("Parent");
  GameObject* go = GameObject::Create("Shape", &parent->transform());
  auto* f = go->AddComponent<MeshFilter>();
  f->primitive = "Box";
  auto* r = go->AddComponent<MeshRenderer>();
  // Reads the box anew at each call. From the second call on there is an earlier box to go stale,
  // so an edit that goes unnoticed would return the old corner.
  auto top = [&] { return r->bounds().max; };
  auto near = [](Vec3 a, Vec3 b) { return (a - b).length() < 1e-4f; };
  // The default box has sides of 1 around the origin, so its corner is at 0.5.
  EXPECT_TRUE(near(top(), {0.5f, 0.5f, 0.5f}));
  f->size = {2, 4, 2};
  EXPECT_TRUE(near(top(), {1, 2, 1})) << "the filter's size";
  f->primitive = "Cone";
  f->size = {0.4f, 0.7f, 0.4f};
  EXPECT_NEAR(top().y, 0.7f, 1e-4f) << "the filter's primitive";
  // No setter runs here, so the renderer has to notice the parent's new position by itself when
  // asked: 10 + 0.7.
  parent->transform().localPosition.y = 10;
  EXPECT_NEAR(top().y, 10.7f, 1e-4f) << "a field written directly one level up";
  // The scale acts on the mesh before the parent's offset is added: 2 * 0.7 + 10 = 11.4.
  go->transform().localScale = {1, 2, 1};
  EXPECT_NEAR(top().y, 11.4f, 1e-4f) << "its own scale";
  // The primitive was last set to Cone, so the mesh given here has to win over it. Half a unit
  // box, scaled by 2 and raised by 10, ends at 11.
  f->SetMesh(Mesh::Primitive("Box", {1, 1, 1}, 4));
  EXPECT_NEAR(top().y, 11.f, 1e-4f) << "a mesh set in code";
}

TEST_F(Render, ObjectsHearWhenEveryCameraLosesThem) {
  GameObject* camGo = GameObject::Create("Cam");
  camGo->transform().localPosition = {0, 1, -10};
  auto* cam = camGo->AddComponent<Camera>();
  GameObject* cone = GameObject::Create("Cone");
  cone->AddComponent<MeshFilter>()->primitive = "Cone";
  auto* r = cone->AddComponent<MeshRenderer>();
  auto* probe = cone->AddComponent<VisibilityProbe>();

  // Messages come from the check made during a frame, so one has to pass before the probe can have
  // heard anything.
  h.frame();
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(probe->visible, 1);
  camGo->transform().SetEulerAngles({0, 180, 0});  // look away
  // Two frames, so that a message repeated in the second would raise the count to 2.
  h.frame(2);
  EXPECT_FALSE(r->isVisible());
  EXPECT_EQ(probe->invisible, 1) << "told once, not every frame";

  // A second camera that still sees it keeps it visible.
  camGo->transform().SetEulerAngles({0, 0, 0});
  // The cone has to be back in view before the cameras change places, or the next check would
  // start from the invisible state.
  h.frame();
  GameObject* cam2 = GameObject::Create("Cam2");
  cam2->transform().localPosition = {0, 1, 10};
  cam2->transform().SetEulerAngles({0, 180, 0});
  cam2->AddComponent<Camera>();
  // The first camera turns away in the same frame in which the second starts to look from the far
  // side, so at no check is the cone out of sight of both.
  camGo->transform().SetEulerAngles({0, 180, 0});
  h.frame();
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(probe->invisible, 1);

  // A layer a camera does not draw is not seen by it.
  cone->layer = 8;
  // The layer number is a bit position in the mask, so layer 8 is hidden by clearing bit 8.
  cam->cullingMask = ~(1 << 8);
  cam2->GetComponent<Camera>()->cullingMask = ~(1 << 8);
  // The first camera faces the cone again, which leaves the masks as the only reason for it to go
  // unseen.
  camGo->transform().SetEulerAngles({0, 0, 0});
  h.frame();
  EXPECT_FALSE(r->isVisible());
  EXPECT_EQ(probe->invisible, 2);
}

// Only objects with a listener are checked each frame; the others answer when asked, and an
// object that starts listening hears of changes only, in the order its renderers went live.
TEST_F(Render, VisibilityFollowsTheObjectsThatListen) {
  // Both objects write to one shared list, which makes the order between them visible. The pointer
  // has to be set before a frame can send a message, as the callbacks use it unchecked.
  struct Ordered : Component {
    std::vector<std::string>* log = nullptr;
    void OnBecameInvisible() override { log->push_back(gameObject()->name + " out"); }
    void OnBecameVisible() override { log->push_back(gameObject()->name + " in"); }
  };
  struct Inherited : Ordered {};
  static_assert(detail::HearsVisibility<Inherited>(), "an override further up counts");
  static_assert(!detail::HearsVisibility<MeshRenderer>() && !detail::HearsVisibility<Camera>());

  GameObject* camGo = GameObject::Create("Cam");
  camGo->transform().localPosition = {0, 1, -10};
  camGo->AddComponent<Camera>();
  auto cone = [](const char* name, float x) {
    GameObject* go = GameObject::Create(name);
    go->transform().localPosition = {x, 0, 0};
    go->AddComponent<MeshFilter>()->primitive = "Cone";
    return go->AddComponent<MeshRenderer>();
  };
  // A's renderer goes live before B's. This order, not the order of listening, decides the log
  // further down.
  MeshRenderer* a = cone("A", -1);
  MeshRenderer* b = cone("B", 1);
  EXPECT_FALSE(a->isVisible()) << "not seen before a check looked";
  h.frame();
  EXPECT_TRUE(RenderWorld::watched().empty());
  EXPECT_TRUE(a->isVisible());
  // No frame runs between the move and the question, so the answer for an unwatched object is
  // worked out when asked and not taken from the last check.
  b->transform().localPosition = {0, 0, -20};  // behind the camera
  EXPECT_FALSE(b->isVisible());
  b->transform().localPosition = {1, 0, 0};

  // B starts listening before A: while both are in view nothing is told.
  std::vector<std::string> log;
  b->gameObject()->AddComponent<Inherited>()->log = &log;
  a->gameObject()->AddComponent<Ordered>()->log = &log;
  ASSERT_EQ(RenderWorld::watched().size(), 2u);
  h.frame(2);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // log.
  EXPECT_TRUE(log.empty()) << log.front();
  camGo->transform().SetEulerAngles({0, 180, 0});
  h.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"A out", "B out"}));

  // The last listener gone, the object leaves the check and still answers.
  DestroyImmediate(a->gameObject()->GetComponent<Ordered>());
  EXPECT_EQ(RenderWorld::watched().size(), 1u);
  camGo->transform().SetEulerAngles({0, 0, 0});
  h.frame();
  EXPECT_EQ(log.back(), "B in");
  // A came back into view without a message, since nothing on it listens, yet its answer is
  // current.
  EXPECT_TRUE(a->isVisible());
  // An inactive object is not visible even with the camera facing it. The one still watched is B.
  a->gameObject()->SetActive(false);
  EXPECT_TRUE(RenderWorld::watched().size() == 1u && !a->isVisible());
}

TEST_F(Render, PicturesRoundTripThroughPng) {
  // Unequal sides and marks in opposite corners reveal a swapped axis or a flipped row order.
  Texture2D t(3, 2, Color::black());
  t.SetPixel(0, 0, Color::red());             // bottom-left
  t.SetPixel(2, 1, Color{0, 0, 1, 0.5f});     // top-right, half transparent
  std::vector<uint8_t> png = t.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  // Bytes 1 to 3 of the PNG signature spell the format's name.
  EXPECT_EQ(png[1], 'P');
  Texture2D back;
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.GetPixel(0, 0), Color::red()) << "row 0 stays the bottom row";
  // Half opacity falls between two steps of an 8-bit channel, so it cannot come back exactly.
  EXPECT_NEAR(back.GetPixel(2, 1).a, 0.5f, 0.01f);
  EXPECT_EQ(back.GetPixel(1, 1), Color::black());

  std::vector<uint8_t> junk{1, 2, 3, 4};
  EXPECT_FALSE(back.LoadImage(junk));
  EXPECT_EQ(back.width(), 3) << "bad data keeps the picture";

  // The capture begins after the junk load, so only the missing picture can add to the count.
  cstest::LogCapture log;
  // Find returns an object even when the picture is missing, one of width 0, so callers get no
  // null. Asking twice shows that the error is not repeated.
  auto missing = Texture2D::Find("no/such/picture");
  EXPECT_EQ(missing->width(), 0);
  EXPECT_EQ(missing->width(), 0);
  EXPECT_EQ(log.errors(), 1) << "logged once: " << log.joined();

  // Headless nothing is drawn, so there is nothing to read or capture.
  EXPECT_FALSE(t.ReadPixels(0, 0, 1, 1));
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot(h.dataDir() + "/x.png"));
  EXPECT_TRUE(log.contains("draws nothing")) << log.joined();
}

TEST_F(Render, FilePicturesLetGoOfTheirPixelsOnlyWhileTheFileHoldsThem) {
  auto pic = Texture2D::Find("Garage/Pics/Flag_GER");
  // A copy, not a reference, so it can be compared after the picture has let go of its own pixels.
  const std::vector<uint8_t> decoded = pic->pixels();
  ASSERT_FALSE(decoded.empty()) << "the picture is in content";
  // This h hides the fixture's harness for the rest of the test.
  const int w = pic->width(), h = pic->height();
  const uint64_t version = pic->version();
  ASSERT_TRUE(pic->ReleaseFilePixels());
  EXPECT_EQ(pic->width(), w) << "its size stays known";
  EXPECT_EQ(pic->height(), h);
  EXPECT_EQ(pic->pixels(), decoded) << "decoded again when asked for";
  EXPECT_EQ(pic->version(), version) << "the same picture: a GPU copy of it stays current";

  // After an edit the memory holds the only copy of the red pixel, so releasing it would lose the
  // change.
  pic->SetPixel(0, 0, Color::red());
  pic->Apply();
  EXPECT_FALSE(pic->ReleaseFilePixels()) << "changed in code: the file no longer holds it";
  EXPECT_EQ(pic->GetPixel(0, 0), Color::red());
  Texture2D made(2, 2, Color::white());
  EXPECT_FALSE(made.ReleaseFilePixels()) << "made in code: there is no file to decode again";
  // 2 x 2 pixels of four bytes each, still held after the refusal.
  EXPECT_EQ(made.pixels().size(), 16u);
  // Find could hand the edited picture to a later test, so the cache is emptied.
  Texture2D::ClearCache();
}

TEST_F(Render, TrailsKeepTheNewestPointsAndAge) {
  GameObject* go = GameObject::Create("Skid");
  auto* t = go->AddComponent<TrailRenderer>();
  t->maxPoints = 16;
  // The points run from x 0 to 39, far past the cap of 16, so the oldest have to go and 39 has to
  // stay.
  for (int i = 0; i < 40; ++i) t->AddPoint({{static_cast<float>(i), 0, 0}});
  EXPECT_LE(t->pointCount(), 16);
  EXPECT_FLOAT_EQ(t->points().back().position.x, 39);
  // The point before the front one was dropped, so there is nothing left to join it to.
  EXPECT_TRUE(t->points().front().breakBefore) << "the cut end starts a new strip";
  t->Clear();
  EXPECT_EQ(t->pointCount(), 0);

  // Follow mode: points as the object moves, gone after `time`.
  t->emitting = true;
  t->time = 0.5f;
  t->minVertexDistance = 0.5f;
  // At 0.25 a frame the object covers the minimum distance every second frame. 30 frames last 0.5
  // s, just the trail's time, so about 15 points are alive at the end.
  for (int i = 0; i < 30; ++i) {
    go->transform().localPosition = {i * 0.25f, 0, 0};
    h.frame();
  }
  EXPECT_NEAR(t->pointCount(), 15, 1);
  t->emitting = false;
  // 40 frames are 0.67 s, longer than the 0.5 s a point lives, and no new ones are added.
  h.frame(40);
  EXPECT_EQ(t->pointCount(), 0);
}

}  // namespace
