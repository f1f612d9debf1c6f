// Layout groups placing their children, and animator parameters showing and
// hiding their targets over time.
#include "platform/core/time.h"
#include "platform/ui/animator.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "support/log_capture.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// The expected numbers follow from a 600 by 200 group and three counted children of 100 by 50.
// Packed: 10 padding, then steps of 100 + 20, giving 10, 130, 250. Controlled: 600 - 20 padding -
// 40 spacing leaves 540, so 180 each. Centred: 300 free units put 150 on either side. Spread:
// cells of 200 with the children still 100 wide. Column: steps of 50 + 10.
TEST_F(UiTest, LayoutGroupsPlaceTheirActiveChildren) {
  struct Case {
    const char* name;
    const char* group;          // component JSON
    std::vector<float> starts;  // per active child: left edge (row) or top edge (column) from the group's
    float size;                 // each child's extent along the group's axis
    float cross;                // each child's lower edge above the group's bottom
  } cases[] = {
      {"packed left",
       R"("type": "HorizontalLayoutGroup", "padding": {"left": 10}, "spacing": 20,
                         "childForceExpandWidth": false, "childForceExpandHeight": false)",
       {10, 130, 250},
       100,
       50},
      {"controlled and expanded",
       R"("type": "HorizontalLayoutGroup", "padding": {"left": 10, "right": 10},
                                     "spacing": 20, "childControlWidth": true, "childForceExpandHeight": false)",
       {10, 210, 410},
       180,
       50},
      {"centred",
       R"("type": "HorizontalLayoutGroup", "childAlignment": "MiddleCenter",
                     "childForceExpandWidth": false, "childForceExpandHeight": false)",
       {150, 250, 350},
       100,
       25},
      {"spread", R"("type": "HorizontalLayoutGroup", "childForceExpandHeight": false)", {0, 200, 400}, 100, 50},
      {"column",
       R"("type": "VerticalLayoutGroup", "spacing": 10, "childForceExpandHeight": false,
                    "childForceExpandWidth": false)",
       {0, 60, 120},
       50,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same object names, so each starts from an empty world.
    Engine::ResetWorld();
    Input::Reset();
    // Off is inactive and Skip ignores layout. Both sit between counted children, so giving either
    // a slot would shift those after it: in the packed case C1 would start at 250 instead of 130.
    load(std::string(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Row", "rect": {"size": [600, 200]}, "components": [{)") +
         c.group + R"(}], "children": [
        {"name": "C0", "rect": {"size": [100, 50]}},
        {"name": "Off", "active": false, "rect": {"size": [100, 50]}},
        {"name": "C1", "rect": {"size": [100, 50]}},
        {"name": "Skip", "rect": {"size": [100, 50]}, "components": [{"type": "LayoutElement", "ignoreLayout": true}]},
        {"name": "C2", "rect": {"size": [100, 50]}}]}]})");
    h.frame();
    Rect row = h.get("Canvas/Row").rectTransform()->canvasRect();
    // The axis is read from the component type inside the JSON text.
    bool column = std::string(c.group).find("Vertical") != std::string::npos;
    for (int i = 0; i < 3; ++i) {
      Rect r = h.get("Canvas/Row/C" + std::to_string(i)).rectTransform()->canvasRect();
      if (!column) {
        EXPECT_FLOAT_EQ(r.x - row.x, c.starts[i]) << i;
        EXPECT_FLOAT_EQ(r.width, c.size) << i;
        // Rows hang from the top unless centred.
        float fromBottom = c.cross == 25 ? 75 : 150;
        // A row child's lower edge is at 200 - 50 = 150 when it hangs from the top and at half of
        // that, 75, when centred.
        EXPECT_FLOAT_EQ(r.y - row.y, fromBottom) << i;
      } else {
        // Canvas y grows upwards, so the distance from the top is the difference between the two
        // upper edges.
        EXPECT_FLOAT_EQ((row.y + row.height) - (r.y + r.height), c.starts[i]) << i;
        EXPECT_FLOAT_EQ(r.height, c.size) << i;
        // In a column, cross is compared with the offset from the left edge.
        EXPECT_FLOAT_EQ(r.x - row.x, c.cross) << i;
      }
    }
  }
}

TEST_F(UiTest, ContentSizeFitterSizesAColumnToItsChildren) {
  // The fitter must replace the written height of 10. A states its preferred height, while B has
  // no LayoutElement and gets its height from its text: 2 lines x 20 x 1.2 = 48. The sum is 108.
  load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "List", "rect": {"anchor": "top", "size": [300, 10]},
     "components": [{"type": "VerticalLayoutGroup", "spacing": 10, "padding": {"top": 5, "bottom": 5},
                     "childControlHeight": true, "childForceExpandHeight": false},
                    {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
     "children": [{"name": "A", "rect": {}, "components": [{"type": "LayoutElement", "preferredHeight": 40}]},
                  {"name": "B", "rect": {}, "components": [{"type": "Text", "text": "two\nlines", "fontSize": 20}]}]}
  ]})");
  h.frame();
  // 5 + 40 + 10 + two text lines at 1.2 em + 5.
  EXPECT_FLOAT_EQ(h.get("Canvas/List").rectTransform()->size().y, 5 + 40 + 10 + 48 + 5);
  EXPECT_FLOAT_EQ(h.get("Canvas/List/B").rectTransform()->size().y, 48);
}

TEST_F(UiTest, AnimatorParameterShowsAndHidesItsTargetOverTheDuration) {
  using Kind = AnimatorParameter::Kind;
  // One entry per way of hiding a panel. The midway checks use wide ranges, so they do not depend
  // on the exact easing or frame count.
  struct Case {
    const char* kind;
    std::function<bool(GameObject&)> midway;  // the look half-way through hiding
    std::function<bool(GameObject&)> shown;
  } cases[] = {
      {"Active", [](GameObject&) { return true; }, [](GameObject&) { return true; }},
      {"Alpha",
       [](GameObject& g) {
         // The panel is loaded without a CanvasGroup, so the animator has to add one. While fading
         // out it must already have stopped blocking raycasts.
         auto* cg = g.GetComponent<CanvasGroup>();
         return cg && cg->alpha > 0.2f && cg->alpha < 0.8f && !cg->blocksRaycasts;
       },
       [](GameObject& g) { return g.GetComponent<CanvasGroup>()->alpha == 1; }},
      {"Scale", [](GameObject& g) { return g.transform().localScale.x > 0.2f && g.transform().localScale.x < 0.8f; },
       [](GameObject& g) {
         return g.transform().localScale == Vec3{1, 1, 1};
       }},
      {"Position",
       [](GameObject& g) {
         // The hidden position is -500, so half-way lies near -250.
         float y = g.rectTransform()->anchoredPosition.y;
         return y < -100 && y > -400;
       },
       [](GameObject& g) {
         return g.rectTransform()->anchoredPosition == Vec2{0, 0};
       }},
  };
  (void)Kind::Active;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Engine::ResetWorld();
    Input::Reset();
    load(std::string(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"},
        {"type": "Animator", "parameters": [{"name": "show", "value": true, "target": {"ref": "Canvas/Panel"},
          "kind": ")") +
         c.kind + R"(", "duration": 0.5, "hiddenPosition": [0, -500]}]}],
        "children": [{"name": "Panel", "rect": {}}]})");
    // Menus animate while the game is paused.
    Time::timeScale = 0;
    auto* anim = get<Animator>("Canvas");
    GameObject& panel = h.get("Canvas/Panel");
    h.frame();
    anim->SetBool("show", false);
    // The parameter reports its new value at once, while the panel is still on its way out.
    EXPECT_FALSE(anim->GetBool("show"));
    // At 1/60 s a frame, 0.5 s is 30 frames: 15 reach the middle, and 16 more make 31, one past
    // the end.
    h.frame(15);
    // The target stays active until hiding has finished, or there would be nothing to see fading
    // or moving.
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(c.midway(panel));
    h.frame(16);
    EXPECT_FALSE(panel.activeSelf());
    anim->SetBool("show", true);
    EXPECT_TRUE(panel.activeSelf());  // at once
    h.frame(31);
    EXPECT_TRUE(c.shown(panel));
    EXPECT_FALSE(anim->isAnimating());
  }
  cstest::LogCapture log;
  // A misspelt name is logged, which makes a typo in a menu's code visible.
  get<Animator>("Canvas")->SetBool("shwo", true);
  EXPECT_TRUE(log.contains("no parameter \"shwo\""));
}

}  // namespace
}  // namespace uitest
