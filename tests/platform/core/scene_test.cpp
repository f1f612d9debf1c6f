/*
 * Loads scenes and templates from JSON and checks the objects that result, or the log lines when a
 * file is refused. Probe describes fields of many kinds under the names the JSON uses, and the
 * fixture registers it and writes a small content folder for the resource and scene managers to
 * read. Some tests pass scene text straight to the harness, others go through Resources or
 * SceneManager. Faulty input must leave nothing behind and name the place of each fault.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/objects.h"
#include "platform/core/world.h"
#include "platform/scene/bound_event.h"
#include "platform/scene/describe.h"
#include "platform/scene/loader.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_manager.h"
#include "support/harness.h"
#include "support/log_capture.h"
#include "test_components.h"

using namespace engine;

namespace {

enum class Drive { FR, FF, _4WD };

// Not a component, but it has its own describe, which lets it be loaded as a nested object inside
// a Probe field.
struct Settings {
  int laps = 1;
  std::vector<float> gates;
  static void describe(Describer<Settings>& d) {
    d.field("laps", &Settings::laps).field("gates", &Settings::gates);
  }
};

// The member initialisers matter to the tests: a field left out of the JSON keeps its initial
// value, so changing count from 3 or label from "none" breaks expectations below.
struct Probe : Component {
  int count = 3;
  float speed = 1.5f;
  std::string label = "none";
  bool flag = false;
  Drive drive = Drive::FR;
  Settings settings;
  Ref<GameObject> other;
  Ref<Probe> peer;
  Ref<GameObject> prefab;
  std::vector<Ref<GameObject>> items;
  BoundEvent onFire;
  int taken = 0;
  std::string said;
  // Adds instead of assigning, so an event that fired twice would show up as a wrong total.
  void Take(int v) { taken += v; }
  void Say(const std::string& s) { said = s; }
  // The names given here are the JSON keys and also appear in the error messages the tests look
  // for. Renaming one means changing the JSON and the expected messages too.
  static void describe(Describer<Probe>& d) {
    d.field("count", &Probe::count, "how many")
        .field("speed", &Probe::speed)
        .field("label", &Probe::label)
        .field("flag", &Probe::flag)
        .field("drive", &Probe::drive)
        .field("settings", &Probe::settings)
        .field("other", &Probe::other)
        .field("peer", &Probe::peer)
        .field("prefab", &Probe::prefab)
        .field("items", &Probe::items)
        .field("onFire", &Probe::onFire);
    // Makes the two methods reachable from an event's "call" text, such as "Probe.Take"; a method
    // not listed here is reported as not bindable.
    d.method("Take", &Probe::Take).method("Say", &Probe::Say);
  }
};

// Creates missing parent folders and replaces an existing file. The temporary stream closes within
// the statement, so the text can be read back as soon as this returns.
void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

struct Scenes : ::testing::Test {
  cstest::Harness h;
  // Must stay below h, whose data folder it is built from.
  std::filesystem::path root = std::filesystem::path(h.dataDir()) / "content";
  void SetUp() override {
    // Scene files name component types and enum values as text, so these have to be registered
    // before any file is loaded.
    RegisterComponent<Probe>("Probe");
    RegisterComponent<cstest::Recorder>("Recorder");
    RegisterEnum<Drive>({{"FR", 0}, {"FF", 1}, {"_4WD", 2}});
    // The position in this list is the build index: Boot is 0, Menu 1 and Extra 2.
    Write(root / "scenes/build.json", R"({"scenes": ["Boot", "Menu", "Extra"]})");
    Write(root / "scenes/Boot.json", R"({"objects": [{"name": "Keeper"}, {"name": "BootOnly"}]})");
    Write(root / "scenes/Menu.json", R"({"objects": [{"name": "MenuRoot"}]})");
    Write(root / "scenes/Extra.json", R"({"objects": [{"name": "ExtraRoot"}]})");
    // The car and its wheel refer to each other, so a copy can be checked for references in both
    // directions.
    Write(root / "resources/Cars/Car_ID_1.json",
          R"({"name": "Car", "components": [{"type": "Probe", "label": "car", "peer": {"ref": "Car/Wheel"}}],
              "children": [{"name": "Wheel", "components": [{"type": "Probe", "other": {"ref": "Car"}}]}]})");
    Resources::SetContentRoot(root.string());
    // Comes after the root is set, because the build list it reads lies under that root.
    SceneManager::ReloadBuildList();
  }
  // The content root is static state, so it is put back for the tests that run after this fixture.
  void TearDown() override { Resources::SetContentRoot(CS_TEST_CONTENT_DIR); }
};

TEST_F(Scenes, FieldsOfEveryKindLoadFromJson) {
  // A refers to B and B/C, which come later in the text, so references can be resolved only once
  // all objects exist. B is inactive, and it and its child are still found.
  auto roots = h.loadSceneText(R"({"objects": [
    {"name": "A", "tag": "Player", "layer": 8, "transform": {"position": [1, 2, 3]},
     "components": [{"type": "Probe", "count": 7, "speed": 2, "label": "hi", "flag": true, "drive": "_4WD",
                     "settings": {"laps": 3, "gates": [1.5, 2]},
                     "other": {"ref": "B"}, "peer": {"ref": "B/C", "component": "Probe"},
                     "prefab": {"res": "cars/car_id_1"}, "items": [{"ref": "B"}, {"ref": "B/C"}],
                     "onFire": [{"target": "B/C", "call": "Probe.Take", "arg": 4}]}]},
    {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  auto* p = roots[0]->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 7);
  EXPECT_EQ(p->speed, 2.f);
  EXPECT_EQ(p->label, "hi");
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->drive, Drive::_4WD);
  EXPECT_EQ(p->settings.laps, 3);
  EXPECT_EQ(p->settings.gates, (std::vector<float>{1.5f, 2.f}));
  EXPECT_EQ(p->other.get(), roots[1]);
  auto* c = FindByPath("B/C")->GetComponent<Probe>();
  EXPECT_EQ(p->peer.get(), c);
  ASSERT_TRUE(p->prefab);
  // The field and a direct Load must give the same pointer, one shared template. The path also
  // differs in letter case from the file on disk.
  EXPECT_EQ(p->prefab.get(), Resources::Load("cars/car_id_1"));
  EXPECT_EQ(p->prefab->name, "Car");
  EXPECT_EQ(p->items.size(), 2u);
  EXPECT_EQ(roots[0]->layer, 8);
  EXPECT_EQ(roots[0]->transform().position().y, 2.f);
  EXPECT_FALSE(roots[1]->activeSelf());
  p->onFire.Invoke();
  // Firing the event passed the 4 from the JSON to Take on C, whose total started at 0.
  EXPECT_EQ(c->taken, 4);
  // Defaults come from the member initialisers.
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(c->label, "none");
}

TEST_F(Scenes, InstantiateCopiesTemplateAndPointsInnerReferencesIntoTheCopy) {
  GameObject* tmpl = Resources::Load("CARS/Car_Id_1");  // any letter case
  ASSERT_NE(tmpl, nullptr);
  EXPECT_FALSE(tmpl->activeInHierarchy()) << "templates never run";
  GameObject* a = Instantiate(tmpl);
  GameObject* b = Instantiate(tmpl, Vec3{5, 0, 0}, Quat{});
  ASSERT_TRUE(a && b);
  auto* pa = a->GetComponent<Probe>();
  EXPECT_EQ(pa->label, "car");
  // Compares with the wheel of this very copy; a reference still aimed at the template's wheel, or
  // at that of b, would fail.
  EXPECT_EQ(pa->peer.get(), a->transform().Find("Wheel")->gameObject()->GetComponent<Probe>());
  EXPECT_EQ(b->transform().Find("Wheel")->gameObject()->GetComponent<Probe>()->other.get(), b);
  EXPECT_EQ(b->transform().position().x, 5.f);
  EXPECT_TRUE(a->activeInHierarchy());
}

TEST_F(Scenes, SingleLoadReplacesButKeepsDontDestroyOnLoadAdditiveKeepsBoth) {
  Scene* boot = SceneManager::LoadSceneNow("Boot");
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->buildIndex(), 0);
  DontDestroyOnLoad(Find("Keeper"));
  std::vector<std::pair<std::string, int>> loaded;
  // Added after Boot is loaded, so Boot is not in the expected list of events.
  SceneManager::sceneLoaded().Add(
      [&](Scene& s, LoadSceneMode) { loaded.emplace_back(s.name(), s.buildIndex()); });
  auto op = SceneManager::LoadSceneAsync("Menu");
  EXPECT_FALSE(op->isDone) << "completes at the end of a later frame";
  EXPECT_NE(Find("BootOnly"), nullptr);
  h.frame();
  EXPECT_TRUE(op->isDone);
  EXPECT_NE(Find("Keeper"), nullptr);
  EXPECT_EQ(Find("BootOnly"), nullptr);
  EXPECT_NE(Find("MenuRoot"), nullptr);
  SceneManager::LoadSceneAsync(2, LoadSceneMode::Additive);
  h.frame(2);
  EXPECT_NE(Find("MenuRoot"), nullptr);
  EXPECT_NE(Find("ExtraRoot"), nullptr);
  // An additive load adds its objects but leaves the active scene as it was.
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
  EXPECT_EQ(loaded, (std::vector<std::pair<std::string, int>>{{"Menu", 1}, {"Extra", 2}}));
  // The listener holds a reference to the local vector and the event outlives the test, so a later
  // scene load would write to a dead object if it stayed.
  SceneManager::sceneLoaded().Clear();
}

TEST_F(Scenes, FaultyFileLogsOneLinePerFaultAndKeepsNothing) {
  cstest::LogCapture log;
  auto roots = h.loadSceneText(R"({"objects": [
    {"name": "Root", "components": [{"type": "Nope"}],
     "children": [{"name": "Kid", "components": [
        {"type": "Probe", "cont": 1, "speed": "fast", "other": {"ref": "Root/Missing"},
         "onFire": [{"target": "Root/Kid", "call": "Probe.Nothing"}]}]}]}]})");
  // A fault anywhere refuses the whole text: neither the root nor the child is kept.
  EXPECT_TRUE(roots.empty());
  EXPECT_EQ(FindByPath("Root"), nullptr);
  // The five are the unknown type, the unknown field, the wrong value type, the dangling reference
  // and the unknown method. Loading goes on after a fault so that one run reports them all.
  ASSERT_EQ(log.errors(), 5) << log.joined();
  EXPECT_TRUE(log.contains("test scene: Root: components[0]: unknown component type Nope"));
  EXPECT_TRUE(log.contains("test scene: Root/Kid: components[0].cont: unknown field of Probe"));
  EXPECT_TRUE(log.contains("test scene: Root/Kid: components[0].speed: expected a number, found a string"));
  EXPECT_TRUE(log.contains("Root/Kid: components[0].other: dangling reference \"Root/Missing\""));
  EXPECT_TRUE(log.contains("Probe has no bindable operation Nothing"));
}

// An integer field takes a whole number written either way, and refuses one that does not fit
// whichever way it is written (never a wrapped or undefined value).
TEST_F(Scenes, NumbersAreRangeCheckedAsIntegersAndAsWholeFloats) {
  // The count column is the expected Probe::count, read only for rows that load; the drive row
  // leaves it at its default 3. Of the refused rows, 4294967297 is 2^32 + 1, which cut to 32 bits
  // would pass as the valid value 1, and 1e300 is beyond the range of a float.
  struct Case {
    const char* field;
    const char* json;
    bool ok;
    int count;
  } cases[] = {
      {"count", "7", true, 7},
      {"count", "7.0", true, 7},
      {"count", "-2147483648", true, INT32_MIN},
      {"count", "2147483647.0", true, INT32_MAX},
      {"count", "2147483648", false, 3},
      {"count", "2147483648.0", false, 3},
      {"count", "-2147483649.0", false, 3},
      {"count", "1e20", false, 3},
      {"count", "18446744073709551615", false, 3},  // would read as -1 through a signed cast
      {"count", "7.5", false, 3},
      {"drive", "1.0", true, 3},
      {"drive", "4294967297", false, 3},
      {"speed", "1e300", false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    cstest::LogCapture log;
    // Pastes the row in as the component's last member; the first row gives a Probe with "count":
    // 7.
    auto roots = h.loadSceneText(std::string(R"({"objects": [{"name": "N", "components": [{"type": "Probe", ")") +
                                 c.field + "\": " + c.json + "}]}]}");
    ASSERT_EQ(roots.size(), c.ok ? 1u : 0u) << log.joined();
    if (c.ok) {
      EXPECT_EQ(roots[0]->GetComponent<Probe>()->count, c.count);
      // Removes the object at once, so the rows do not pile up objects of the same name in the
      // world.
      DestroyImmediate(roots[0]);
    } else {
      EXPECT_TRUE(log.contains(std::string("components[0].") + c.field)) << log.joined();
    }
  }
}

// A template that includes itself, at once or through others, or refers to itself in a field, is a
// cycle named with its chain; a tree nested past 256 levels is refused. Never a stack overflow.
TEST_F(Scenes, TemplateCyclesAndDeepNestingAreRefusedWithTheirChain) {
  Write(root / "resources/Loop/A.json", R"({"name": "A", "children": [{"template": "Loop/B"}]})");
  Write(root / "resources/Loop/B.json", R"({"name": "B", "children": [{"template": "Loop/A"}]})");
  Write(root / "resources/Loop/Self.json", R"({"name": "Self", "children": [{"template": "Loop/Self"}]})");
  Write(root / "resources/Loop/Field.json", R"({"name": "Field", "components": [{"type": "Probe", "prefab": {"res": "Loop/Field"}}]})");
  // The first loop opens 300 nested children and the second closes them, giving L0 to L300, 301
  // levels and so past the limit of 256.
  std::string deep = R"({"name": "L0")";
  for (int i = 1; i <= 300; ++i) deep += R"(, "children": [{"name": "L)" + std::to_string(i) + "\"";
  for (int i = 1; i <= 300; ++i) deep += "}]";
  Write(root / "resources/Loop/Deep.json", deep + "}");
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"Loop/A", "template cycle: Loop/A -> Loop/B -> Loop/A"},
      {"Loop/Self", "template cycle: Loop/Self -> Loop/Self"},
      {"Loop/Field", "template cycle: Loop/Field -> Loop/Field"},
      {"Loop/Deep", "objects nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    cstest::LogCapture log;
    // The null result shows that loading stopped, and the message that it stopped for the expected
    // reason and not, say, for a missing file.
    EXPECT_EQ(Resources::LoadTemplate(c.path), nullptr);
    EXPECT_TRUE(log.contains(c.message)) << log.joined();
  }
}

// A template a field refers to is read when it is first copied: until then its file is not
// parsed (a run that never copies it pays nothing), and then it is the whole template, a UI root
// with its RectTransform included. A faulty one is reported on that first use and copies nothing.
TEST_F(Scenes, TemplatesInFieldsAreReadOnFirstUse) {
  Write(root / "resources/Lazy/Panel.json",
        R"({"name": "Panel", "rect": {"size": [200, 100]}, "children": [{"name": "Title",
            "components": [{"type": "Probe", "label": "title", "other": {"ref": "Panel"}}]}]})");
  Write(root / "resources/Lazy/Broken.json", R"({"name": "Broken", "components": [{"type": "NoSuchType"}]})");
  Write(root / "resources/Lazy/User.json", R"({"name": "User", "components": [
      {"type": "Probe", "prefab": {"res": "Lazy/Panel"}, "items": [{"res": "Lazy/Broken"}]}]})");
  GameObject* user = Resources::Load("Lazy/User");
  // User loads although one of its fields names a faulty template, because that file has not been
  // parsed yet.
  ASSERT_NE(user, nullptr);
  Probe* p = user->GetComponent<Probe>();
  ASSERT_TRUE(p->prefab);
  // The Ref is already set here, but the template has no Title child until a copy is asked for.
  EXPECT_EQ(p->prefab->transform().childCount(), 0) << "read before its first use";

  GameObject* copy = Instantiate(p->prefab.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->rectTransform(), nullptr);
  EXPECT_EQ(copy->rectTransform()->sizeDelta.x, 200.f);
  EXPECT_EQ(copy->name, "Panel");
  auto* title = copy->transform().Find("Title")->gameObject()->GetComponent<Probe>();
  EXPECT_EQ(title->label, "title");
  EXPECT_EQ(title->other.get(), copy) << "a reference to the template's root follows the copy";
  // Reading the file fills the object the field already pointed to, so Refs taken before the first
  // use stay valid.
  EXPECT_EQ(Resources::Load("Lazy/Panel"), p->prefab.get()) << "one template, however it is reached";

  cstest::LogCapture log;
  ASSERT_EQ(p->items.size(), 1u);
  EXPECT_EQ(Instantiate(p->items[0].get()), nullptr);
  EXPECT_TRUE(log.contains("unknown component type NoSuchType")) << log.joined();
  EXPECT_EQ(p->items[0]->components().size(), 1u) << "nothing of a faulty file is kept";
  // A second try fails as well, so the first failure did not leave behind an empty template that
  // can be copied.
  EXPECT_EQ(Instantiate(p->items[0].get()), nullptr);
}

TEST_F(Scenes, DescribedFieldsCarryDefaultsAndDocs) {
  const TypeInfo* t = TypeRegistry::Find("Probe");
  ASSERT_NE(t, nullptr);
  const FieldInfo* f = t->field("count");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->doc, "how many");
  // The argument kind follows from the parameter type of the described method: const std::string&
  // gives String and int gives Int.
  EXPECT_EQ(t->method("Say")->arg, ArgKind::String);
  EXPECT_EQ(t->method("Take")->arg, ArgKind::Int);
}

}  // namespace
