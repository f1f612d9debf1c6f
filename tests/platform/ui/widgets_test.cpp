// Values of the widgets: slider clamping and snapping, toggle groups, the
// dropdown caption and list, input field filtering, masking and editing.
#include "platform/ui/dropdown.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// The values are set from code first and then by a press on the bar, and both ways must go through
// the same rounding and report through onValueChanged.
TEST_F(UiTest, SliderClampsSnapsAndReportsTheFloat) {
  load(R"(
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Slider", "rect": {"size": [1000, 40]},
       "components": [{"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true, "value": 5,
                       "fillRect": {"ref": "Canvas/Slider/Area/Fill"},
                       "onValueChanged": [{"target": "Receiver", "call": "Taker.TakeFloat"}]}],
       "children": [{"name": "Area", "rect": {"anchor": "stretch", "size": [0, 0]}, "children": [
                      {"name": "Fill", "rect": {"anchor": "stretch"}, "components": [{"type": "Image"}]}]}]}
    ]})");
  auto* s = get<Slider>("Canvas/Slider");
  struct Case {
    // With whole numbers on a range of 0 to 10, 3.4 goes down to 3 and 3.6 up to 4, while -2 and
    // 12 stop at the ends.
    float set, expect;
  } cases[] = {{3.4f, 3}, {3.6f, 4}, {-2, 0}, {12, 10}, {10, 10}};
  for (const Case& c : cases) {
    s->SetValue(c.set);
    EXPECT_EQ(s->value(), c.expect) << c.set;
  }
  // 10 twice: the second changes nothing and says nothing.
  EXPECT_EQ(calls(), (std::vector<std::string>{"TakeFloat(3)", "TakeFloat(4)", "TakeFloat(0)", "TakeFloat(10)"}));
  // A press 30% along the bar.
  Rect bar = h.get("Canvas/Slider").rectTransform()->screenRect();
  // The range starts at 0 and is 10 long, so 30% of the bar's width means 3. The slider stood at
  // 10 before, which makes this a real change that has to be reported.
  clickAt({bar.x + bar.width * 0.3f, bar.y + bar.height * 0.5f});
  EXPECT_EQ(s->value(), 3);
  EXPECT_EQ(calls().back(), "TakeFloat(3)");
  // The fill shows the value through its right anchor, as a share of the range: 3 of 10 is 0.3.
  EXPECT_FLOAT_EQ(h.get("Canvas/Slider/Area/Fill").rectTransform()->anchorMax.x, 0.3f);
}

// Three toggles share the group on the canvas and all start off. The test follows which one is on,
// what the check marks show and which changes are reported.
TEST_F(UiTest, ToggleGroupKeepsExactlyOneOn) {
  std::string toggles;
  for (int i = 0; i < 3; ++i) {
    std::string n = "T" + std::to_string(i);
    // A comma goes before every toggle but the first, to keep the list valid JSON. They stand 200
    // apart and are 100 wide, so a click at one centre cannot touch another.
    toggles += std::string(i ? "," : "") + R"({"name": ")" + n + R"(", "rect": {"pos": [)" + std::to_string(i * 200) +
               R"(, 0], "size": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Toggle", "isOn": false, "group": {"ref": "Canvas"},
                        "graphic": {"ref": "Canvas/)" +
               n + R"(/Check"},
                        "onValueChanged": [{"target": "Receiver", "call": "Taker.TakeBool"}]}],
        "children": [{"name": "Check", "rect": {}, "components": [{"type": "Image"}]}]})";
  }
  load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}, {"type": "ToggleGroup"}],
           "children": [)" +
       toggles + "]}");
  h.frame();
  // One digit per toggle, T0 first: "001" means that only T2 is on.
  auto state = [&] {
    std::string s;
    for (int i = 0; i < 3; ++i) s += get<Toggle>(Format("Canvas/T{0}", i))->isOn() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(state(), "100");  // none was on: the group switched the first on
  clickAt(centre("Canvas/T2"));
  EXPECT_EQ(state(), "001");
  clickAt(centre("Canvas/T2"));  // the last one on cannot be switched off
  EXPECT_EQ(state(), "001");
  // The check mark follows its toggle by its alpha, 1 when on and 0 when off.
  EXPECT_EQ(get<Image>("Canvas/T2/Check")->fadeAlpha, 1);
  EXPECT_EQ(get<Image>("Canvas/T0/Check")->fadeAlpha, 0);
  // In order: T0 switched on by the group, T0 switched off by the click on T2, then T2 on. The old
  // toggle reports before the new one, and the refused second click reports nothing.
  EXPECT_EQ(calls(), (std::vector<std::string>{"TakeBool(true)", "TakeBool(false)", "TakeBool(true)"}));
  // With this switch set, the group accepts having none on, so the same T2 that resisted the click
  // can now go off.
  get<ToggleGroup>("Canvas")->allowSwitchOff = true;
  get<Toggle>("Canvas/T2")->SetIsOn(false);
  EXPECT_EQ(state(), "000");
}

// The value is changed once from code and once through the opened list; the caption must follow
// both, and the list's items must be gone after the choice.
TEST_F(UiTest, DropdownCaptionFollowsTheValueAndTheListChooses) {
  load(R"(
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Res", "rect": {"pos": [0, 300], "size": [300, 60]},
       "components": [{"type": "Image"},
                      {"type": "Dropdown", "options": ["640x480", "1280x720", "1920x1080"],
                       "captionText": {"ref": "Canvas/Res/Caption"}, "template": {"ref": "Canvas/Res/List"},
                       "itemText": {"ref": "Canvas/Res/List/Item/Label"},
                       "onValueChanged": [{"target": "Receiver", "call": "Taker.Take"}]}],
       "children": [
        {"name": "Caption", "rect": {"anchor": "stretch", "size": [0, 0]}, "components": [{"type": "Text"}]},
        {"name": "List", "rect": {"anchor": "bottom", "pivot": [0.5, 1], "size": [300, 200]}, "children": [
          {"name": "Item", "rect": {"anchor": "top", "pos": [0, 0], "size": [300, 50]},
           "components": [{"type": "Image"}, {"type": "Toggle"}],
           "children": [{"name": "Label", "rect": {"anchor": "stretch", "size": [0, 0]},
                         "components": [{"type": "Text"}]}]}]}]}
    ]})");
  h.frame();
  auto* dd = get<Dropdown>("Canvas/Res");
  auto* caption = get<Text>("Canvas/Res/Caption");
  EXPECT_EQ(caption->text, "640x480");
  // List is only the template for the choices, so it stays inactive until the dropdown is opened.
  EXPECT_FALSE(h.get("Canvas/Res/List").activeSelf());
  dd->SetValue(2);
  EXPECT_EQ(caption->text, "1920x1080");
  // Setting the value from code reports it just as a choice by the player would.
  EXPECT_EQ(calls(), std::vector<std::string>{"Take(2)"});

  clickAt(centre("Canvas/Res"));
  ASSERT_TRUE(dd->expanded());
  // Opening makes an item for an option from the template, named by index and text. The lookup
  // below depends on that exact form.
  GameObject* item = h.find("Canvas/Res/List/Item 1: 1280x720");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetComponentInChildren<Text>()->text, "1280x720");
  // The click on an item both picks its option and closes the list.
  clickAt(centre("Canvas/Res/List/Item 1: 1280x720"));
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(caption->text, "1280x720");
  // The items are removed on closing, so the pointer in "item" must not be used from here on.
  EXPECT_EQ(h.find("Canvas/Res/List/Item 1: 1280x720"), nullptr);

  dd->ClearOptions();
  EXPECT_EQ(caption->text, "");
  dd->AddOptions({"800x600"});
  // With the list emptied and filled again, the caption shows the first option without a SetValue.
  EXPECT_EQ(caption->text, "800x600");
}

// Filtering drops single characters and keeps the rest: a minus stays only in front ("-12a-3"
// gives "-123"), a second point goes ("1.5.2x" gives "1.52"), and so do spaces and a second @ in
// an address.
TEST_F(UiTest, InputFieldFiltersByContentTypeAndLimit) {
  struct Case {
    InputField::ContentType type;
    // 0 means no limit. The limit counts characters that passed the filter: for "12x345" with 3
    // the x is dropped first, which leaves "123" and not "12".
    int limit;
    const char* in;
    const char* out;
    // What the player sees, apart from the stored text. Masking gives one star per character, not
    // per byte: the accented letter takes two bytes in UTF-8, so seven bytes show as six stars.
    const char* shown;
  } cases[] = {
      {InputField::ContentType::Standard, 0, "Pilot 1", "Pilot 1", "Pilot 1"},
      {InputField::ContentType::Standard, 4, "Drifter", "Drif", "Drif"},
      {InputField::ContentType::IntegerNumber, 0, "-12a-3", "-123", "-123"},
      {InputField::ContentType::DecimalNumber, 0, "1.5.2x", "1.52", "1.52"},
      {InputField::ContentType::EmailAddress, 0, "a b@c@d.e", "ab@cd.e", "ab@cd.e"},
      {InputField::ContentType::Password, 0, "s3cr\xC3\xA9t", "s3cr\xC3\xA9t", "******"},
      {InputField::ContentType::Pin, 3, "12x345", "123", "***"},
  };
  // The field stands alone, with no canvas or text component, as only its text rules are tried
  // here.
  GameObject* go = GameObject::CreateUI("Field");
  auto* f = go->AddComponent<InputField>();
  for (const Case& c : cases) {
    f->contentType = c.type;
    f->characterLimit = c.limit;
    // Emptied first, so a case does not start from the text the last one left.
    f->SetText("");
    f->SetText(c.in);
    EXPECT_EQ(f->text(), c.out) << c.in;
    EXPECT_EQ(f->displayText(), c.shown) << c.in;
  }
}

// One edit from start to end: the stored text stays readable to the code while the text component
// shows stars, and onEndEdit reports once, when return closes the edit.
TEST_F(UiTest, PasswordFieldMasksTypingAndEndsTheEditOnReturn) {
  load(R"(
    {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Pass", "rect": {"size": [400, 60]},
       "components": [{"type": "Image"},
                      {"type": "InputField", "contentType": "Password", "characterLimit": 30,
                       "textComponent": {"ref": "Canvas/Pass/Text"}, "placeholder": {"ref": "Canvas/Pass/Hint"},
                       "onEndEdit": [{"target": "Receiver", "call": "Taker.TakeString"}]}],
       "children": [{"name": "Text", "rect": {}, "components": [{"type": "Text"}]},
                    {"name": "Hint", "rect": {}, "components": [{"type": "Text", "text": "Password"}]}]}
    ]})");
  auto* f = get<InputField>("Canvas/Pass");
  auto* shown = get<Text>("Canvas/Pass/Text");
  h.frame();
  EXPECT_TRUE(get<Text>("Canvas/Pass/Hint")->enabled());
  Input::AddText("ignored");  // not focused yet
  // Typed text with no field focused is lost, not kept for later: after the click the field holds
  // "abcd" alone.
  h.frame();
  EXPECT_EQ(f->text(), "");
  clickAt(centre("Canvas/Pass"));
  ASSERT_TRUE(f->isFocused());
  Input::AddText("abcd");
  h.frame();
  EXPECT_EQ(f->text(), "abcd");
  EXPECT_EQ(shown->text, "****");
  // The hint gives way as soon as there is text.
  EXPECT_FALSE(get<Text>("Canvas/Pass/Hint")->enabled());
  h.press("backspace");
  EXPECT_EQ(f->text(), "abc");
  EXPECT_EQ(shown->text, "***");
  // Only onEndEdit is bound, so typing and deleting have reported nothing so far.
  EXPECT_TRUE(calls().empty());
  h.press("return");
  EXPECT_FALSE(f->isFocused());
  // The receiver gets the real text, not the stars.
  EXPECT_EQ(calls(), std::vector<std::string>{"TakeString(abc)"});
  // Typing after the edit ended changes nothing; submit focuses it again.
  Input::AddText("x");
  h.frame();
  EXPECT_EQ(f->text(), "abc");
  // The same key that closed the edit opens the next one, so what return does depends on whether
  // the field is focused.
  h.press("return");
  EXPECT_TRUE(f->isFocused());
}

}  // namespace
}  // namespace uitest
