/*
 * Runs objects and components through whole frames and compares the exact order of their callbacks
 * with an expected list. Recorder components write each callback into one shared journal, which
 * the fixture empties before a test and which several tests empty again after their set-up, so
 * that only the step under test is compared. Spawner creates and destroys objects from inside its
 * own callbacks, to pin down what a change in the middle of a frame does. The last two tests cover
 * the find queries and the world pose under a parent.
 */
#include <gtest/gtest.h>

#include "platform/core/objects.h"
#include "support/harness.h"
#include "test_components.h"

using namespace engine;
using cstest::Journal;
using cstest::Recorder;

namespace {

struct Lifecycle : ::testing::Test {
  cstest::Harness h;
  // The journal is a static that outlives each test, so entries left by an earlier one would break
  // the exact comparisons.
  void SetUp() override { Journal().clear(); }
  Recorder* make(const std::string& id, Transform* parent = nullptr) {
    // AddComponent has already run Awake and OnEnable when it returns, so on an active object
    // those two entries carry the default id "?" and only later ones carry the given id.
    auto* r = GameObject::Create(id, parent)->AddComponent<Recorder>();
    r->id = id;
    return r;
  }
};

using J = std::vector<std::string>;

TEST_F(Lifecycle, CreationWakesAtOnceAndStartsBeforeFirstUpdate) {
  auto* go = GameObject::Create("a");
  auto* r = go->AddComponent<Recorder>();  // Awake and OnEnable run inside AddComponent
  EXPECT_EQ(Journal(), (J{"?:Awake", "?:OnEnable"}));
  r->id = "a";
  h.frame(2);
  EXPECT_EQ(Journal(), (J{"?:Awake", "?:OnEnable", "a:Start", "a:Update", "a:Update"}));
}

TEST_F(Lifecycle, DeactivationAndReactivationPairEnableAndDisable) {
  Recorder* parent = make("p");
  Recorder* child = make("c", &parent->transform());
  h.frame();
  // Drops the wake, start and first update entries, leaving only what the two SetActive calls and
  // the later frames cause.
  Journal().clear();
  parent->gameObject()->SetActive(false);
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  EXPECT_TRUE(child->gameObject()->activeSelf());
  h.frame();  // inactive objects get no Update
  parent->gameObject()->SetActive(true);
  h.frame();
  // There is no second Start: both components started in the first frame, so reactivation goes
  // from OnEnable straight to Update.
  EXPECT_EQ(Journal(), (J{"p:OnDisable", "c:OnDisable", "p:OnEnable", "c:OnEnable", "p:Update", "c:Update"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationOnly) {
  GameObject* go = GameObject::Create("x");
  // The object is inactive before the component is added, which holds back Awake. The id is
  // therefore set in time and the entries read "x:" and not "?:".
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  r->id = "x";
  h.frame();
  EXPECT_TRUE(Journal().empty());
  go->SetActive(true);
  h.frame();
  EXPECT_EQ(Journal(), (J{"x:Awake", "x:OnEnable", "x:Start", "x:Update"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtEndOfFrameAndRefsEmpty) {
  Recorder* r = make("d");
  Recorder* child = make("dc", &r->transform());
  Ref<GameObject> ref(r->gameObject());
  Ref<Recorder> childRef(child);
  h.frame();
  Journal().clear();
  Destroy(r->gameObject());
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_TRUE(ref->destroyPending());
  h.frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(ref.get(), nullptr);
  // The frame in which the object is pending still updates it. Teardown then goes through the
  // whole tree with OnDisable, parent first, before the first OnDestroy runs.
  EXPECT_EQ(Journal(), (J{"d:Update", "dc:Update", "d:OnDisable", "dc:OnDisable", "d:OnDestroy", "dc:OnDestroy"}));
  // A slot reused by a new object does not revive the old handle.
  GameObject* fresh = GameObject::Create("fresh");
  EXPECT_FALSE(ref);
  EXPECT_NE(ref.get(), fresh);
}

// Spawns and kills others from its callbacks.
struct Spawner : Component {
  int mode = 0;  // 0: create in Update, 1: create in Start, 2: destroy a sibling in Update
  // These are Refs and not raw pointers, so a test can still ask about an object after it was
  // destroyed.
  Ref<Recorder> made;
  Ref<GameObject> victim;
  // Limits Update to one action, so running more frames does not create or destroy again.
  bool done = false;
  void Start() override {
    // The comma joins both assignments into the one statement the if governs; split by a
    // semicolon, the second would run in every mode and go through an empty Ref.
    if (mode == 1) made = GameObject::Create("s1")->AddComponent<Recorder>(), made->id = "s1";
  }
  void Update() override {
    if (done) return;
    done = true;
    if (mode == 0) {
      made = GameObject::Create("u0")->AddComponent<Recorder>();
      made->id = "u0";
    }
    if (mode == 2) DestroyImmediate(victim.get());
    // Mode 3 makes an object and marks it for destruction in the same Update, so it wakes but is
    // gone before the next frame could start it.
    if (mode == 3) {
      made = GameObject::Create("doomed")->AddComponent<Recorder>();
      made->id = "doomed";
      Destroy(made->gameObject());
    }
  }
};

TEST_F(Lifecycle, ObjectCreatedInUpdateStartsNextFrame) {
  auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
  s->mode = 0;
  h.frame();  // Update creates u0: woken now, not updated in this frame
  ASSERT_TRUE(s->made);
  EXPECT_EQ(s->made->updates, 0);
  h.frame();
  EXPECT_EQ(s->made->updates, 1);
  EXPECT_EQ(Journal(), (J{"?:Awake", "?:OnEnable", "u0:Start", "u0:Update"}));
}

TEST_F(Lifecycle, ObjectCreatedInStartIsStartedAndUpdatedInTheSameFrame) {
  auto* s = GameObject::Create("spawner")->AddComponent<Spawner>();
  s->mode = 1;
  h.frame();
  ASSERT_TRUE(s->made);
  // Start callbacks run before the frame's updates, so an object born in a Start still gets its
  // own Start and Update in that frame.
  EXPECT_EQ(s->made->updates, 1);
  EXPECT_EQ(Journal(), (J{"?:Awake", "?:OnEnable", "s1:Start", "s1:Update"}));
}

TEST_F(Lifecycle, DestroyedBeforeStartNeverStartsAndImmediateSkipsUpdate) {
  auto* maker = GameObject::Create("maker")->AddComponent<Spawner>();
  maker->mode = 3;
  h.frame(2);
  EXPECT_FALSE(maker->made);
  // The wake entries say "?" because the id came later. Start is missing in both frames, yet
  // OnDisable and OnDestroy still run for a component that never started.
  EXPECT_EQ(Journal(), (J{"?:Awake", "?:OnEnable", "doomed:OnDisable", "doomed:OnDestroy"}));
  Journal().clear();
  // Made before the victim because the test needs this Update to come first; otherwise the victim
  // would be updated before it is destroyed.
  auto* s = GameObject::Create("killer")->AddComponent<Spawner>();
  Recorder* victim = make("victim");
  s->mode = 2;
  s->victim = victim->gameObject();
  Journal().clear();
  h.frame();  // killer updates first and removes the victim before its turn
  // The victim's Start is present because it ran before the killer's Update.
  EXPECT_EQ(Journal(), (J{"victim:Start", "victim:OnDisable", "victim:OnDestroy"}));
}

TEST_F(Lifecycle, ComponentEnableFlagAndFindQueries) {
  Recorder* r = make("finder");
  r->gameObject()->tag = "Player";
  h.frame();
  Journal().clear();
  r->SetEnabled(false);
  h.frame();
  r->SetEnabled(true);
  EXPECT_EQ(Journal(), (J{"finder:OnDisable", "finder:OnEnable"}));
  Recorder* child = make("kid", &r->transform());
  EXPECT_EQ(Find("finder/kid"), child->gameObject());
  EXPECT_EQ(Find("kid"), child->gameObject());
  EXPECT_EQ(FindWithTag("Player"), r->gameObject());
  // Both searches begin at the object itself, so each returns the caller's own Recorder and not
  // that of the child or parent.
  EXPECT_EQ(r->gameObject()->GetComponentInChildren<Recorder>(), r);
  EXPECT_EQ(child->GetComponentInParent<Recorder>(), child);
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 2u);
  child->gameObject()->SetActive(false);
  // Find passes over inactive objects while FindByPath still reaches them; FindObjectsOfType
  // includes them only when given true.
  EXPECT_EQ(Find("kid"), nullptr);
  EXPECT_EQ(FindByPath("finder/kid"), child->gameObject());
  EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
  EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
}

TEST_F(Lifecycle, TransformHierarchyKeepsWorldPose) {
  GameObject* a = GameObject::Create("a");
  a->transform().localPosition = {10, 0, 0};
  a->transform().localRotation = Quat::Euler(0, 90, 0);
  GameObject* b = GameObject::Create("b");
  b->transform().localPosition = {10, 0, 5};
  // With true, the world position stays (10, 0, 5) and the local one is recomputed. Had the local
  // values been kept, the parent's 90 degree turn would put b at (15, 0, -10).
  b->transform().SetParent(&a->transform(), true);
  Vec3 p = b->transform().position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  // +Z of a parent turned 90 degrees about Y points along +X.
  Vec3 f = a->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
}

}  // namespace
