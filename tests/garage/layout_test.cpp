// Every button of every garage section stays on the screen at the screen sizes we ship for
// (16:9 at two sizes and 4:3), and no two buttons of a section overlap.
#include "garage_fixture.h"
#include "platform/ui/canvas.h"

namespace garagetest {
namespace {

// Opens each garage section at a given screen size and compares the screen rectangles of its
// buttons with the display and with each other. ShownButtons leaves out inactive buttons and,
// through Clipped, those with a RectMask2D on themselves or an ancestor, since a scrolling list
// may rightly hold buttons beyond the edge. LayoutTest takes the size from its parameter and has
// to set it before the scene loads.
bool Clipped(const GameObject* g) {
  for (const Transform* t = &g->transform(); t; t = t->parent())
    if (t->gameObject()->GetComponent<RectMask2D>()) return true;
  return false;
}

// An unknown path gives an empty list, which the caller reports as a failure, so a renamed section
// cannot pass unnoticed.
std::vector<Button*> ShownButtons(const std::string& under) {
  std::vector<Button*> out;
  GameObject* root = FindByPath(under);
  if (!root) return out;
  for (Button* b : root->GetComponentsInChildren<Button>())
    if (b->gameObject()->activeInHierarchy() && !Clipped(b->gameObject())) out.push_back(b);
  return out;
}

bool Inside(const Transform& t, const Transform& of) {
  for (const Transform* p = &t; p; p = p->parent())
    if (p == &of) return true;
  return false;
}

// Rectangles must cross by more than one unit on both axes to count. With a at x 0 and width 100,
// b at x 99 is still apart (99 < 99 is false), while b at x 98 overlaps.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width - 1 && b.x < a.x + a.width - 1 && a.y < b.y + b.height - 1 && b.y < a.y + a.height - 1;
}

class LayoutTest : public GarageTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // Display is static, so the size is put back for the tests that run after this one.
  void TearDown() override {
    Display::width = 1920;
    Display::height = 1080;
    GarageTest::TearDown();
  }
};

TEST_P(LayoutTest, ButtonsStayOnScreenAndApart) {
  Display::width = GetParam().first;
  Display::height = GetParam().second;
  OpenGarage();
  struct Section {
    const char* name;
    void (Menu_Manager::*open)();
    const char* root;
  };
  const Section sections[] = {
      {"main", &Menu_Manager::To_Main_Menu_Screen, "Canvas/MainMenu/Main/Strip/Home"},
      {"cars", &Menu_Manager::To_Car_Selection_Menu, "Canvas/CarSelection"},
      {"wheels", &Menu_Manager::To_Wheel_Selection_Menu, "Canvas/Wheels"},
      {"paint", &Menu_Manager::To_Paint_Selection_Menu, "Canvas/Paint"},
      {"tuning", &Menu_Manager::To_Tuning_Section, "Canvas/Tuning"},
      {"tracks", &Menu_Manager::To_Track_Section, "Canvas/Tracks"},
      {"options", &Menu_Manager::To_Options_Screen, "Canvas/Options"},
  };
  auto check = [&](const std::string& what, const std::string& root) {
    std::vector<Button*> buttons = ShownButtons(root);
    EXPECT_FALSE(buttons.empty()) << what;
    for (size_t i = 0; i < buttons.size(); ++i) {
      Rect r = buttons[i]->gameObject()->rectTransform()->screenRect();
      EXPECT_GE(r.x, 0) << what << ": " << buttons[i]->gameObject()->path();
      EXPECT_GE(r.y, 0) << what << ": " << buttons[i]->gameObject()->path();
      // Half a unit is allowed for rounding: on a 1280 wide screen a right edge at 1280.5 passes
      // and 1280.6 fails.
      EXPECT_LE(r.x + r.width, Display::width + 0.5f) << what << ": " << buttons[i]->gameObject()->path();
      EXPECT_LE(r.y + r.height, Display::height + 0.5f) << what << ": " << buttons[i]->gameObject()->path();
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        // A track's unlock button sits on its card's blocker, which takes the taps there.
        if (Inside(buttons[i]->transform(), buttons[j]->transform()) ||
            Inside(buttons[j]->transform(), buttons[i]->transform()))
          continue;
        EXPECT_FALSE(Overlap(r, buttons[j]->gameObject()->rectTransform()->screenRect()))
            << what << ": " << buttons[i]->gameObject()->path() << " and " << buttons[j]->gameObject()->path();
      }
    }
  };
  for (const Section& s : sections) {
    (mm().*s.open)();
    h.frame(2);
    check(s.name, s.root);
  }
  // The loop ended on the options, so the main menu is opened again first; otherwise the careers
  // strip would be inactive and yield no buttons. The half second lets the slide finish, because
  // mid-slide the buttons are still partly off the screen.
  mm().To_Main_Menu_Screen();
  mm().SlideCarrer();
  h.seconds(0.5);
  check("careers", "Canvas/MainMenu/Main/Strip/Careers");
  Main_Menu_Controller_New::Instance->To_Career_Professional();
  h.frame(2);
  check("career page", "Canvas/MainMenu/Career_Professional");
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(1920, 1080),
                                           std::make_pair(1024, 768)));

}  // namespace
}  // namespace garagetest
