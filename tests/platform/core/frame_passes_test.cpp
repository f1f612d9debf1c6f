// The per-frame passes visit live components only, in creation order, whatever enables or
// disables them on the way; typed lookups answer by type without walking names.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/objects.h"
#include "platform/core/world.h"
#include "support/harness.h"
#include "test_components.h"

using namespace engine;
using cstest::Journal;
using cstest::Recorder;

namespace {

using J = std::vector<std::string>;

// Runs `act` in its Update, then records like a Recorder.
struct Actor : Recorder {
  std::function<void()> act;
  void Update() override {
    if (act) act();
    Recorder::Update();
  }
};

struct Passes : ::testing::Test {
  cstest::Harness h;
  void SetUp() override { Journal().clear(); }
  template <class T = Recorder>
  T* make(const std::string& id, Transform* parent = nullptr) {
    auto* r = GameObject::Create(id, parent)->AddComponent<T>();
    r->id = id;
    return r;
  }
  static size_t inPass(int pass) { return World::get().passSize(pass); }
};

TEST_F(Passes, ReEnabledMidPassKeepsItsPlaceInCreationOrder) {
  auto* a = make<Actor>("a");
  Recorder* b = make("b");
  auto* c = make<Actor>("c");
  h.frame();
  b->SetEnabled(false);
  a->act = [&] { b->SetEnabled(true); };  // later in the order: updated this frame
  c->act = [&] {                          // earlier: not updated twice
    a->SetEnabled(false);
    a->SetEnabled(true);
  };
  Journal().clear();
  h.frame();
  EXPECT_EQ(Journal(), (J{"b:OnEnable", "a:Update", "b:Update", "a:OnDisable", "a:OnEnable", "c:Update"}));
  a->act = nullptr;
  c->act = [&] { b->gameObject()->SetActive(false); };  // already passed: nothing more this frame
  Journal().clear();
  h.frame();
  EXPECT_EQ(Journal(), (J{"a:Update", "b:Update", "b:OnDisable", "c:Update"}));
}

TEST_F(Passes, OnlyLiveComponentsWithWorkAreVisited) {
  const size_t updates = inPass(World::kUpdatePass), starts = inPass(World::kStartPass);
  GameObject* off = GameObject::Create("off");
  off->SetActive(false);
  for (int i = 0; i < 50; ++i) make("dormant", &off->transform());
  Recorder* live = make("live");
  h.frame();
  // The dormant ones wait outside every pass; the live one's Transform, which has no
  // Update, left the update pass after its first (empty) call.
  EXPECT_EQ(inPass(World::kStartPass), starts);
  EXPECT_EQ(inPass(World::kUpdatePass), updates + 1);
  off->SetActive(true);
  EXPECT_EQ(inPass(World::kStartPass), starts + 101);  // 50 Recorders and 51 Transforms
  h.frame();
  EXPECT_EQ(inPass(World::kStartPass), starts);
  EXPECT_EQ(inPass(World::kUpdatePass), updates + 51);
  off->SetActive(false);
  Destroy(live->gameObject());
  h.frame();
  EXPECT_EQ(inPass(World::kUpdatePass), updates);
}

struct Shape : Component {};
struct Round : Shape {};
struct Wheel : Round {};
struct Named {
  virtual ~Named() = default;
};
struct Badge : Component, Named {};

TEST_F(Passes, TypedLookupsFollowTheClassHierarchy) {
  GameObject* go = GameObject::Create("go");
  go->AddComponent<Badge>();
  Wheel* w = go->AddComponent<Wheel>();
  go->AddComponent<Shape>();
  struct Case {
    const char* what;
    Component* got;
    Component* want;
  } cases[] = {
      {"exact", go->GetComponent<Wheel>(), w},
      {"base", go->GetComponent<Round>(), w},
      {"first of a base", go->GetComponent<Shape>(), w},
      {"unrelated", go->GetComponent<Recorder>(), nullptr},
      {"any", go->GetComponent<Component>(), &go->transform()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Asked twice (the second from the table) and for a second base beside Component.
  EXPECT_EQ(go->GetComponents<Shape>().size(), 2u);
  EXPECT_EQ(go->GetComponents<Shape>().size(), 2u);
  EXPECT_NE(go->GetComponent<Named>(), nullptr);
  EXPECT_EQ(GameObject::Create("bare")->GetComponent<Named>(), nullptr);
  // An interface beside Component sits off the Component part: the remembered offset must land
  // where dynamic_cast does, the first time and from the table after.
  Component* badge = go->GetComponent<Badge>();
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(ComponentAs<Named>(badge), dynamic_cast<Named*>(badge));
    EXPECT_EQ(go->GetComponent<Named>(), dynamic_cast<Named*>(badge));
    EXPECT_EQ(ComponentAs<Named>(w), nullptr);
    EXPECT_EQ(ComponentAs<Round>(w), w);
  }
}

TEST_F(Passes, WorldMatricesFollowEveryKindOfMove) {
  GameObject* root = GameObject::Create("root");
  GameObject* mid = GameObject::Create("mid", &root->transform());
  GameObject* leaf = GameObject::Create("leaf", &mid->transform());
  GameObject* other = GameObject::Create("other");
  other->transform().localPosition = {0, 0, 100};
  leaf->transform().localPosition = {1, 0, 0};
  auto at = [&] { return leaf->transform().worldMatrix().transformPoint({}); };
  const uint64_t before = leaf->transform().worldStamp();
  EXPECT_EQ(at(), (Vec3{1, 0, 0}));
  EXPECT_EQ(leaf->transform().worldStamp(), before);  // nothing moved: the same matrix
  root->transform().localPosition.y = 2;              // a field written directly, two levels up
  EXPECT_EQ(at(), (Vec3{1, 2, 0}));
  mid->transform().localScale = {2, 2, 2};
  EXPECT_EQ(at(), (Vec3{2, 2, 0}));
  leaf->transform().SetParent(&other->transform(), false);
  EXPECT_EQ(at(), (Vec3{1, 0, 100}));
  EXPECT_NE(leaf->transform().worldStamp(), before);
}

}  // namespace
