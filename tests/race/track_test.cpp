// Track-side pieces: zones, switches by identifier and cones.
#include "race_fixture.h"

#include "platform/render/mesh_renderer.h"

namespace racetest {
namespace {

// The two waits add up to 10.1 s, so the entries fall just before and just after the ten-second
// limit, and an entry that came too early must leave both lists as they were.
TEST_F(RaceTest, AZoneIgnoresTheCarForTenSecondsAfterItBecameActive) {
  auto* on = GameObject::Create("Ramp");
  on->SetActive(false);
  auto* off = GameObject::Create("Wall");
  auto* zone = GameObject::Create("Zone")->AddComponent<BlockActivator>();
  zone->ActivateList = {Ref<GameObject>(on)};
  zone->DeActivateList = {Ref<GameObject>(off)};
  h.seconds(9.9);
  zone->Entered(carObject);
  EXPECT_FALSE(on->activeSelf());
  EXPECT_TRUE(off->activeSelf());
  h.seconds(0.2);
  zone->Entered(GameObject::Create("Traffic"));  // not the player's car
  EXPECT_FALSE(on->activeSelf());
  zone->Entered(carObject);
  EXPECT_TRUE(on->activeSelf());
  EXPECT_FALSE(off->activeSelf());
  ASSERT_TRUE(BlockActivator::ObjList);
  EXPECT_EQ(BlockActivator::ObjList->size(), 1u);

  // A replay puts the track back as it started.
  BlockActivator::DeActivate();
  EXPECT_FALSE(on->activeSelf());
  // Once its only zone is destroyed the shared list has to be gone too. It is checked a frame
  // later, not right after the call.
  Destroy(zone->gameObject());
  h.frame();
  EXPECT_FALSE(BlockActivator::ObjList);
}

TEST_F(RaceTest, ASwitchReachesEveryStartedObjectSharingTheId) {
  h.loadSceneText(R"({"objects": [
    {"name": "GateA", "components": [{"type": "TriggerObject", "Id": "gate"}]},
    {"name": "GateB", "components": [{"type": "TriggerObject", "Id": "gate"}]},
    {"name": "Other", "components": [{"type": "TriggerObject", "Id": "Gate"}]}]})");
  // Lets the three objects start before anything is switched, since only started ones are reached.
  h.frame();
  // GateB is off beforehand, so one Switch has to move the two gates in opposite directions: a
  // plain "on" or "off" would fail one of the checks.
  h.get("GateB").SetActive(false);
  h.loadSceneText(R"({"objects": [{"name": "Activator", "components": [
    {"type": "TriggerActivator", "OnStart": [{"ID": "gate", "AType": "Switch"}]}]}]})");
  h.frame();
  EXPECT_FALSE(h.get("GateA").activeSelf());
  EXPECT_TRUE(h.get("GateB").activeSelf());
  EXPECT_TRUE(h.get("Other").activeSelf());  // ids are case-sensitive
  TriggerObject::SetActive.Invoke("gate", true);
  EXPECT_TRUE(h.get("GateA").activeSelf());
}

TEST_F(RaceTest, AConeIsPushedAlongTheContactNormalWithACappedImpulse) {
  auto* root = GameObject::Create("Cone");
  auto* rb = root->AddComponent<Rigidbody>();
  rb->useGravity = false;
  rb->mass = 2;
  auto* cone = root->AddComponent<ConusBlocker>();
  // The expected pushes fit the normal with its y taken as 1, times twice the impulse, capped at
  // 5. Impulse 1 gives 2 x (0.6, 1, 0.8) = (1.2, 2, 1.6); impulse 100 stops at 5 x the same; 2.5
  // lands exactly on the cap.
  struct Case {
    Vec3 normal;
    float impulse;
    Vec3 push;
  } cases[] = {
      {{0.6f, 0.f, 0.8f}, 100, {3.f, 5.f, 4.f}},
      {{0.6f, 0.f, 0.8f}, 1, {1.2f, 2.f, 1.6f}},
      {{0.f, 1.f, -1.f}, 2.5f, {0.f, 5.f, -5.f}},
  };
  for (const Case& c : cases) {
    Vec3 p = cone->PushFor(c.normal, c.impulse);
    EXPECT_NEAR(p.x, c.push.x, 1e-5);
    EXPECT_NEAR(p.y, c.push.y, 1e-5);
    EXPECT_NEAR(p.z, c.push.z, 1e-5);
  }
  h.frame();
  cone->Hit(GameObject::Create("Traffic"), {0.6f, 0, 0.8f}, 100);  // only the player's car counts
  cone->Hit(carObject, {0.6f, 0, 0.8f}, 100);
  h.frame();
  // One counted hit gives (3, 5, 4) / 2 kg = (1.5, 2.5, 2). Had the traffic's hit counted as well,
  // the speed would be larger.
  const Vec3 v = rb->velocity();  // impulse / mass
  EXPECT_NEAR(v.x, 1.5f, 1e-3);
  EXPECT_NEAR(v.y, 2.5f, 1e-3);
  EXPECT_NEAR(v.z, 2.0f, 1e-3);
  EXPECT_EQ(AudioLog::Count("Cone_Hit"), 0);  // no crash player set on this cone
}

TEST_F(RaceTest, AKnockedConeIsBackHomeAtRestTwentySecondsAfterLeavingTheView) {
  GameObject* pref = Resources::Load("Race/Cone");
  ASSERT_NE(pref, nullptr);
  GameObject* root = Instantiate(pref, Vec3{4, 0, 7}, Quat{});
  auto* rb = root->GetComponent<Rigidbody>();
  // Without gravity the knocked cone keeps drifting away, so being home later can only come from
  // the return.
  rb->useGravity = false;
  h.frame(2);
  auto* vis = root->transform().Find("Body")->gameObject()->GetComponent<ConusVis>();
  ASSERT_NE(vis, nullptr);
  EXPECT_EQ(root->GetComponent<ConusVis>(), nullptr);  // only rendered parts watch
  root->GetComponent<ConusBlocker>()->Hit(carObject, {1, 0, 0}, 1);  // knocked: 2 N*s along (1, 1, 0)
  h.frame();
  EXPECT_EQ(AudioLog::Count("Cone_Hit"), 1);
  vis->OnBecameInvisible();
  vis->OnBecameInvisible();  // one return pending at a time
  h.seconds(19.9);
  EXPECT_GT((root->transform().position() - Vec3{4, 0, 7}).length(), 1.f);
  h.seconds(0.2);
  EXPECT_LT((root->transform().position() - Vec3{4, 0, 7}).length(), 1e-3f);
  // Putting the position back is not enough: with its speed kept, the cone would drift off again.
  EXPECT_LT(rb->velocity().length(), 1e-4f);
  EXPECT_FALSE(vis->backOn);
}

}  // namespace
}  // namespace racetest
