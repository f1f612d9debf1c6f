// Pointers: clicks through raycasts, what ignores them, raycast order and
// clipping, and dragging a scroll view.
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Five buttons of 200x80 stand in a row, 300 apart, at x from -600 to 600. Each passes its own
// number to the same receiver (Live 7, Off 1, Hidden 2, Frozen 3, Glass 4), so a recorded call
// tells which one fired; keep the numbers distinct. In Frozen and Glass the CanvasGroup sits on
// the parent, so the tests on them check that a group's switches reach the button below it.
const char* kButtons = R"(
  {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Live", "rect": {"pos": [-600, 0], "size": [200, 80]},
     "components": [{"type": "Image"},
                    {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 7}]}],
     "children": [{"name": "Label", "rect": {"anchor": "stretch", "size": [0, 0]},
                   "components": [{"type": "Text", "text": "Go"}]}]},
    {"name": "Off", "rect": {"pos": [-300, 0], "size": [200, 80]},
     "components": [{"type": "Image"}, {"type": "Button", "interactable": false,
                    "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 1}]}]},
    {"name": "Hidden", "active": false, "rect": {"pos": [0, 0], "size": [200, 80]},
     "components": [{"type": "Image"},
                    {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 2}]}]},
    {"name": "Frozen", "rect": {"pos": [300, 0], "size": [200, 80]},
     "components": [{"type": "CanvasGroup", "interactable": false}], "children": [
       {"name": "Btn", "rect": {"size": [200, 80]}, "components": [{"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 3}]}]}]},
    {"name": "Glass", "rect": {"pos": [600, 0], "size": [200, 80]},
     "components": [{"type": "CanvasGroup", "blocksRaycasts": false}], "children": [
       {"name": "Btn", "rect": {"size": [200, 80]}, "components": [{"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 4}]}]}]}
  ]})";

// Each case builds the scene anew at another screen size and asks the layout for the button's
// centre, so no pixel position is written down that would hold at one size only.
TEST_F(UiTest, ButtonBoundInDataIsClickedByMouseAndTouchAtAnyScreenSize) {
  struct Case {
    int width, height;
    bool touch;
  } cases[] = {{1920, 1080, false}, {960, 540, false}, {2560, 1080, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Format("{0}x{1} touch={2}", c.width, c.height, c.touch));
    // World and input are cleared first, because each case expects exactly one recorded call and a
    // press or receiver left from the last case would spoil that.
    Engine::ResetWorld();
    Input::Reset();
    // The size has to be set before the rects are read. TearDown puts 1920x1080 back for the tests
    // that follow.
    Display::width = c.width;
    Display::height = c.height;
    load(kButtons);
    // The label on top of the button takes the hit; the click goes up to the button.
    Vec2 p = centre("Canvas/Live");
    ASSERT_EQ(EventSystem::RaycastAll(p).front().gameObject, &h.get("Canvas/Live/Label"));
    c.touch ? tapAt(p) : clickAt(p);
    EXPECT_EQ(calls(), std::vector<std::string>{"Take(7)"});
    // The button that took the click becomes the selected object, not the label that was hit.
    EXPECT_EQ(EventSystem::current()->currentSelectedGameObject(), &h.get("Canvas/Live"));
  }
}

TEST_F(UiTest, ClicksThatMustNotReachAButton) {
  load(kButtons);
  // Off is switched off by its own flag and Frozen by the group above it, while Glass is enabled
  // but its group lets the ray through.
  for (const char* path : {"Canvas/Off", "Canvas/Frozen/Btn", "Canvas/Glass/Btn"}) {
    SCOPED_TRACE(path);
    clickAt(centre(path));
  }
  // Where the inactive button would be, nothing is hit.
  Vec2 hidden = h.get("Canvas/Hidden").rectTransform()->screenRect().center();
  EXPECT_TRUE(EventSystem::RaycastAll(hidden).empty());
  clickAt(hidden);
  // Pressed on the button, released beside it.
  h.mouse(centre("Canvas/Live"), true);
  // A frame runs with the mouse down, so the press is seen on its own before the pointer leaves.
  h.frame();
  // The button reaches only 40 above its centre, so 300 up is well clear of it.
  h.mouse(centre("Canvas/Live") + Vec2{0, 300}, false);
  h.frame();
  // One check at the end covers every attempt above, since any click that got through would have
  // left its number in the list.
  EXPECT_TRUE(calls().empty());
}

TEST_F(UiTest, AGroupHoldsItsButtonsWhileAnyCopyOfItLives) {
  load(kButtons);
  GameObject& frozen = h.get("Canvas/Frozen");
  // The copy comes with its own CanvasGroup, also switched off, and hangs beside the original
  // under the canvas.
  GameObject* copy = Instantiate(&frozen, frozen.transform().parent());
  // The button is searched from the copy itself, so the checks below cannot land on the original's
  // button by mistake.
  auto* copied = copy->transform().Find("Btn")->gameObject()->GetComponent<Selectable>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->IsInteractable());
  // Asked again after a change of parents or of the group's own switch, the answer follows.
  Transform& btn = copied->transform();
  // The canvas carries no group, so here only the button's own flag counts, and that is on.
  btn.SetParent(&h.get("Canvas").transform());
  EXPECT_TRUE(copied->IsInteractable());
  btn.SetParent(&copy->transform());
  EXPECT_FALSE(copied->IsInteractable());
  // Nothing is moved this time: flipping the group's flag alone must change the button's answer.
  copy->GetComponent<CanvasGroup>()->interactable = true;
  EXPECT_TRUE(copied->IsInteractable());
  copy->GetComponent<CanvasGroup>()->interactable = false;
  // The copy's group keeps its button off with the original's gone and no other group left.
  DestroyImmediate(&frozen);
  // Glass holds the last group besides the copy's. It has to go too, or the count of zero below
  // would not be reached.
  DestroyImmediate(&h.get("Canvas/Glass"));
  EXPECT_FALSE(copied->IsInteractable());
  DestroyImmediate(copy->GetComponent<CanvasGroup>());
  // Three groups lived in this scene (Frozen, Glass and the copy's) and all three are gone now.
  EXPECT_EQ(CanvasGroup::liveCount(), 0);
  EXPECT_TRUE(copied->IsInteractable());
  // One added at run time counts at once.
  copy->AddComponent<CanvasGroup>()->interactable = false;
  EXPECT_FALSE(copied->IsInteractable());
}

TEST_F(UiTest, StateColoursFollowThePointerAndInteractable) {
  load(kButtons);
  auto* live = get<Button>("Canvas/Live");
  auto* image = get<Image>("Canvas/Live");
  // Each state gets a colour of its own, so the tint alone tells which state the button is in.
  live->colors.highlightedColor = {0, 1, 0, 1};
  live->colors.pressedColor = {0, 0, 1, 1};
  live->colors.selectedColor = {1, 1, 0, 1};
  Vec2 away{5, 5};
  struct Step {
    const char* what;
    Vec2 at;
    bool down;
    Color tint;
  } steps[] = {
      {"away", away, false, live->colors.normalColor},
      {"over", centre("Canvas/Live"), false, {0, 1, 0, 1}},
      {"pressed", centre("Canvas/Live"), true, {0, 0, 1, 1}},
      {"released over it", centre("Canvas/Live"), false, {1, 1, 0, 1}},  // the press selected it
  };
  // The order matters, as each step starts from the state the last one left: the final one has the
  // same pointer as "over" but shows the selected colour because of the press in between.
  for (const Step& s : steps) {
    h.mouse(s.at, s.down);
    h.frame();
    // The tint is read after a single frame, so it has to hold the full colour of the new state by
    // then.
    EXPECT_EQ(image->stateTint, s.tint) << s.what;
  }
  // The pointer is still over the button and the button is still selected; the disabled colour
  // must win over both.
  live->interactable = false;
  h.frame();
  EXPECT_EQ(image->stateTint, live->colors.disabledColor);
  EXPECT_EQ(get<Image>("Canvas/Off")->stateTint, live->colors.disabledColor);
}

// A mouse that never moved off the origin, pressed or scrolled is no one pointing (headless
// runs report one): a widget in the corner under it is not hovered until it shows itself.
TEST_F(UiTest, AMouseThatNeverMovedPointsAtNothing) {
  // The backdrop stretches over the whole canvas, corner included, so a pointer taken to be at the
  // origin would hover it.
  load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Backdrop", "rect": {"anchor": "stretch", "size": [0, 0]},
     "components": [{"type": "Image"}, {"type": "Button"}]}]})");
  auto* button = get<Button>("Canvas/Backdrop");
  button->colors.highlightedColor = {0, 1, 0, 1};
  // No mouse input is given before these frames; they only show that time passing does not start a
  // hover.
  for (int i = 0; i < 3; ++i) h.frame();
  EXPECT_FALSE(EventSystem::current()->IsPointerOverGameObject());
  EXPECT_EQ(get<Image>("Canvas/Backdrop")->stateTint, button->colors.normalColor);
  // A move of a few pixels is enough to make the mouse count as a pointer, without a press.
  h.mouse({3, 2}, false);
  h.frame();
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
  EXPECT_EQ(get<Image>("Canvas/Backdrop")->stateTint, button->colors.highlightedColor);
  // Back at the origin it is still the player's pointer.
  h.mouse({0, 0}, false);
  h.frame();
  EXPECT_TRUE(EventSystem::current()->IsPointerOverGameObject());
}

TEST_F(UiTest, ScriptedClickActsLikeAPointerAndSaysWhyNot) {
  load(kButtons);
  // The reason is compared word for word, so rewording a message means changing it here. On
  // success it stays empty.
  struct Case {
    const char* path;
    bool ok;
    const char* why;
  } cases[] = {{"Canvas/Live/Label", true, ""},
               {"Canvas/Off", false, "it is not interactable"},
               {"Canvas/Hidden", false, "the object is inactive"},
               {"Canvas/Frozen/Btn", false, "it is not interactable"},
               {"Canvas/Glass/Btn", false, "a CanvasGroup above it lets pointers through"},
               {"Receiver", false, "nothing there takes a click"}};
  for (const Case& c : cases) {
    std::string why;
    // The label has no button of its own: the click goes up to Live, as a pointer's would. Glass
    // is refused although its button is interactable, because a real pointer would pass through
    // it.
    EXPECT_EQ(EventSystem::Click(h.find(c.path), &why), c.ok) << c.path;
    EXPECT_EQ(why, c.why) << c.path;
  }
  // Only the first case may leave a call; the five refused ones must not run their onClick.
  EXPECT_EQ(calls(), std::vector<std::string>{"Take(7)"});
}

TEST_F(UiTest, RaycastListsHitsTopmostFirstByCanvasOrderTreeOrderAndClipping) {
  load(R"(
    {"name": "Top", "rect": {}, "components": [{"type": "Canvas", "sortingOrder": 5}], "children": [
      {"name": "Over", "rect": {"pos": [0, 0], "size": [50, 50]}, "components": [{"type": "Image"}]}]},
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Back", "rect": {"size": [400, 400]}, "components": [{"type": "Image"}], "children": [
        {"name": "Child", "rect": {"size": [100, 100]}, "components": [{"type": "Image"}]}]},
      {"name": "Front", "rect": {"size": [200, 200]}, "components": [{"type": "Image"}]},
      {"name": "Ghost", "rect": {"size": [300, 300]}, "components": [{"type": "Image", "raycastTarget": false}]},
      {"name": "Window", "rect": {"pos": [600, 0], "size": [100, 100]},
       "components": [{"type": "RectMask2D"}], "children": [
        {"name": "Wide", "rect": {"size": [400, 100]}, "components": [{"type": "Image"}]}]}
    ]})");
  auto names = [](Vec2 p) {
    std::vector<std::string> out;
    for (auto& r : EventSystem::RaycastAll(p)) out.push_back(r.gameObject->path());
    return out;
  };
  // The middle of a 1920x1080 screen, where rects without an offset are centred.
  Vec2 mid{960, 540};
  // Top comes first for its sortingOrder of 5, though it is listed before Canvas. Within a canvas
  // a later sibling lies above an earlier one with all its children, and a child above its parent:
  // Front, then Child, then Back. Ghost covers the point too but is no raycast target.
  EXPECT_EQ(names(mid), (std::vector<std::string>{"Top/Over", "Canvas/Front", "Canvas/Back/Child", "Canvas/Back"}));
  // At 90 to the right, Over (25 to each side) and Child (50) are left behind, while Front (100)
  // and Back (200) still cover the point.
  EXPECT_EQ(names(mid + Vec2{90, 0}), (std::vector<std::string>{"Canvas/Front", "Canvas/Back"}));
  // The wide image pokes out of its mask: only the part inside is hit.
  EXPECT_EQ(names(mid + Vec2{600, 0}), (std::vector<std::string>{"Canvas/Window/Wide"}));
  // Wide spans 400 to 800 right of the middle and Window 550 to 650. The point at 720 is inside
  // the image, so only the mask can keep it from being hit.
  EXPECT_TRUE(names(mid + Vec2{720, 0}).empty());
  // Raising a canvas group without raycasts over the front lets the pointer through it.
  h.get("Canvas/Front").AddComponent<CanvasGroup>()->blocksRaycasts = false;
  EXPECT_EQ(names(mid + Vec2{90, 0}), (std::vector<std::string>{"Canvas/Back"}));
}

TEST_F(UiTest, DraggingAScrollViewMovesAndClampsTheContentAndCancelsTheClick) {
  load(R"(
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "View", "rect": {"size": [400, 300]},
       "components": [{"type": "Image"}, {"type": "RectMask2D"},
                      {"type": "ScrollRect", "content": {"ref": "Canvas/View/Content"}, "horizontal": false,
                       "inertia": false}],
       "children": [
        {"name": "Content", "rect": {"anchor": "top", "size": [400, 1000]}, "children": [
          {"name": "Item", "rect": {"anchor": "top", "pos": [0, -50], "size": [400, 100]},
           "components": [{"type": "Image"},
                          {"type": "Button", "onClick": [{"target": "Receiver", "call": "Taker.Take", "arg": 1}]}]}]}]}
    ]})");
  auto* scroll = get<ScrollRect>("Canvas/View");
  auto* content = h.get("Canvas/View/Content").rectTransform();
  h.frame();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
  // The drag starts on the item's button, so the same press could become either a click or a
  // scroll.
  Vec2 start = centre("Canvas/View/Content/Item");
  h.mouse(start, true);
  h.frame();
  for (int i = 1; i <= 4; ++i) {
    // Offsets count from the start of the drag, not from the last step: 50, 100, 150, 200. The
    // content must follow by the same total.
    h.mouse(start + Vec2{0, 50.f * i}, true);
    h.frame();
  }
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 200);
  // Content of 1000 in a view of 300 leaves 700 to scroll. The position runs from 1 at the top to
  // 0 at the bottom, so 200 down gives 1 - 200/700, about 0.714.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 200.f / 700.f, 1e-4);
  // Far past the end the content stops with its bottom on the view's bottom.
  h.mouse(start + Vec2{0, 2000}, true);
  h.frame();
  // The pointer asks for 2000 and gets the 700 there is. With inertia off nothing glides on, so
  // the value can be compared exactly.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 700);
  h.mouse(start + Vec2{0, 2000}, false);
  h.frame();
  // The press began on the item's button, yet no Take(1) was recorded.
  EXPECT_TRUE(calls().empty());
  scroll->SetVerticalNormalizedPosition(1);
  // Setting the position moves the content at once, with no frame in between.
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
}

}  // namespace
}  // namespace uitest
