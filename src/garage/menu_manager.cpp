/*
 * Switches the garage's sections and moves the camera, the page strip and the focus pointer to
 * match. The To_ methods of Menu_Manager go through Switch, which stores Menu_ID and sets the
 * panels; Update then reads Menu_ID each frame and eases the camera to its viewpoint. Page slides
 * run as a routine guarded by sld, with the target kept in members so that OnDisable can finish
 * it. The Cancel key passes through HandleCancel to a back button or the quit dialog.
 * Menu_Manager, Main_Menu_Controller_New and PointFocus register in Instance from Awake and clear
 * it in OnDestroy if it is still theirs.
 */
#include "garage/menu_manager.h"

#include <cmath>

#include "cars/car_manager.h"
#include "cars/game_manager.h"
#include "cars/vehicle_link.h"
#include "environment/cancel_closes.h"
#include "environment/game_environment.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/scene/describe.h"
#include "platform/system/url.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/vehicle/components/vehicle_settings.h"
#include "platform/ui/selectable.h"
#include "ui/dialogs.h"
#include "cars/balance.h"
#include "environment/my_player_prefs.h"
#include "garage/optional_arg.h"
#include "platform/core/engine.h"
#include "garage/car_browser.h"
#include "garage/item_marks.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using engine::Vec2;

namespace {
// Whether any part of the widget lies on the screen (pages of the strip slide off it).
bool OnScreen(const engine::Component& c) {
  // A widget without a rect transform cannot be measured and counts as visible.
  engine::RectTransform* r = c.gameObject()->rectTransform();
  if (!r) return true;
  const engine::Rect s = r->screenRect();
  // The comparisons are strict, so a widget that merely touches an edge is off screen: x = -200
  // with width 200 ends at 0 and fails, while width 201 passes.
  return s.x + s.width > 0 && s.y + s.height > 0 && s.x < engine::Display::width && s.y < engine::Display::height;
}

Transform* TransformOf(const Ref<GameObject>& o) { return o ? &o->transform() : nullptr; }

// A negative state returns before the panel is touched, so a section can leave it as the previous
// one set it. An absent panel is skipped.
void SetPanel(const Ref<GameObject>& panel, int state) {
  if (state < 0) return;
  if (GameObject* p = panel.get()) p->SetActive(state == 1);
}
}  // namespace

// Opens an https address from content; anything else is refused and logged.
bool OpenLink(const std::string& url) {
  if (url.rfind("https://", 0) != 0) {
    // An empty address means no link was set, so it fails without a log entry.
    if (!url.empty()) engine::Log::Warning("Link \"{0}\" is not an https address; not opened", url);
    return false;
  }
  std::string error;
  if (engine::OpenURL(url, &error)) return true;
  engine::Log::Warning("Cannot open {0}: {1}", url, error);
  return false;
}

// --- Menu_Manager ------------------------------------------------------------------------------

void Menu_Manager::Awake() {
  // The listener gets half the stored setting: a SoundVolume of 0.8 gives 0.4.
  engine::AudioListener::volume = GameEnvironment::SoundVolume * 0.5f;
  Instance = Ref<Menu_Manager>(this);
  // Instance is set before this call, so code run by the spawn can already reach the menu.
  if (GameManager* gm = GameManager::Instance.get()) gm->Main_Menu_1st_Car_Spawn();
}

void Menu_Manager::Start() {
  // Uses the same prefix test as OpenLink, so a button left showing has an address that OpenLink
  // will not refuse for its scheme. The test runs once, here; a later change of the address does
  // not bring the button back.
  if (GameObject* b = FashionGearButton.get(); b && FashionGearUrl.rfind("https://", 0) != 0) b->SetActive(false);
}

void Menu_Manager::OnDestroy() {
  // If another menu has registered itself in the meantime, its entry must survive the end of this
  // one.
  if (Instance.get() == this) Instance.reset();
}

// Null also results when the section is known but its target object is absent; Update then leaves
// the camera where it is.
Transform* Menu_Manager::Viewpoint(int menuId) const {
  switch (menuId) {
    case kMainMenu: return TransformOf(Target_Main_Menu);
    case kCarSelection: return TransformOf(Target_Car_Selection);
    case kWheels: return TransformOf(Target_Wheel_Selection);
    case kPaint: return TransformOf(Target_Paint_Selection);
    case kTuning: return TransformOf(Target_Tuning_Section);
    case kTracks: return TransformOf(Target_Track_Section);
    default: return nullptr;
  }
}

void Menu_Manager::Update() {
  // Runs before Menu_ID is read below, so a section changed by the key is taken into account in
  // this same frame.
  HandleCancel();
  Transform* cam = TransformOf(Menu_Camera_Transform);
  Transform* target = cam ? Viewpoint(Menu_ID) : nullptr;
  if (!target) return;
  targetPosition = target->position();
  // The share of the remaining distance covered this frame: 0.02 s at a factor of 3 gives 0.06, so
  // the camera slows down as it nears the target. The clamp matters for frames longer than 1/3 s,
  // where the share would pass 1 and overshoot.
  const float k = engine::Mathf::Clamp01(engine::Time::deltaTime * Smooth_Factor);
  cam->SetPosition(engine::Vec3::Lerp(cam->position(), targetPosition, k));
  cam->SetRotation(engine::Quat::Slerp(cam->rotation(), target->rotation(), k));
}

void Menu_Manager::HandleCancel() {
  // While a yes/no dialog is open the key does nothing here, so no page changes behind the
  // question.
  if (!engine::Input::GetButtonDown("Cancel") || UI_Dialog_YesNo::Current) return;
  // A pop-up takes the key for itself (it closes on Cancel).
  if (engine::FindObjectOfType<NewItemShow>() || engine::FindObjectOfType<InfoPanel>() || CancelCloses::TakesCancel())
    return;
  // The list order is the priority: the first button that passes the tests is pressed and the
  // search ends, so one key press takes one step back.
  for (auto& b : Back_Buttons) {
    engine::Button* btn = b.get();
    // Being active is not enough, because a button on a strip page that has slid away stays
    // active; the screen test keeps the key from pressing it.
    if (btn && btn->gameObject()->activeInHierarchy() && btn->IsInteractable() && OnScreen(*btn)) {
      btn->Press();
      return;
    }
  }
  // Reached when no back button qualified. The quit question appears only if the main menu overlay
  // is showing; in other sections the key is then ignored.
  GameObject* menu = New_Menu.get();
  if (menu && menu->activeInHierarchy()) Quit_Game();
}

// Panels lists its states in the order wheel, paint, car, tuning, track, options, main, which is
// also the order of the braces in the callers: {0, 0, 1, 0, 0, 0, 0} shows the car panel alone.
// The camera is not moved here; Update follows Menu_ID.
void Menu_Manager::Switch(int menuId, const Panels& p) {
  Menu_ID = menuId;
  SetPanel(Wheel_Selection_Menu, p.wheel);
  SetPanel(Paint_Selection_Menu, p.paint);
  SetPanel(Car_Selection_Menu, p.car);
  SetPanel(Tuning_Section_Menu, p.tuning);
  SetPanel(Track_Section_Menu, p.track);
  SetPanel(Options_Menu, p.options);
  SetPanel(New_Menu, p.main);
}

void Menu_Manager::To_Car_Selection_Menu() {
  Switch(kCarSelection, {0, 0, 1, 0, 0, 0, 0});
  // The info is refreshed after the switch, when the car panel has already been turned on.
  if (Menu_Buttons* mb = Menu_Buttons::Instance.get()) mb->UpdateCarInfo();
}

void Menu_Manager::To_Wheel_Selection_Menu() { Switch(kWheels, {1, 0, 0, 0, 0, 0, 0}); }
// The -1 stands in the track place: this section leaves the track panel as it was, while the other
// five panels are turned off.
void Menu_Manager::To_Paint_Selection_Menu() { Switch(kPaint, {0, 1, 0, 0, -1, 0, 0}); }

void Menu_Manager::To_Tuning_Section() {
  Switch(kTuning, {0, 0, 0, 1, 0, 0, 0});
  // Without a displayed car the section still opens and just this step is skipped.
  if (CarManager* car = Menu_Buttons::DisplayedCar()) car->Update_Wheels();
}

void Menu_Manager::To_Track_Section() { Switch(kTracks, {0, 0, 0, 0, 1, 0, 0}); }
// Shares the track viewpoint but turns off all seven panels, the track panel included. With
// New_Menu off, Cancel does not lead to the quit question from here.
void Menu_Manager::To_Challenge_Screen() { Switch(kTracks, {0, 0, 0, 0, 0, 0, 0}); }
// Options has no Menu_ID of its own: the camera heads for the main menu's viewpoint while New_Menu
// is off. Menu_ID alone therefore does not tell the two screens apart.
void Menu_Manager::To_Options_Screen() { Switch(kMainMenu, {0, 0, 0, 0, 0, 1, 0}); }

// Both shop exits in the header end here too, so they share the exit sound and the panel set.
void Menu_Manager::To_Main_Menu_Screen() {
  if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIExit);
  Switch(kMainMenu, {0, 0, 0, 0, 0, 0, 1});
}

// --- page slides ---------------------------------------------------------------------------------

void Menu_Manager::Slide(engine::RectTransform* obj, float endX) {
  if (!obj || sld) return;  // one slide at a time: a request during a slide is dropped
  // The end keeps the current y, so a slide is purely horizontal. Object and end position are
  // fixed at the request; the routine does not compute them again.
  StartRoutine(SlideRoutine(Ref<engine::RectTransform>(obj), {endX, obj->anchoredPosition.y}, kSlideSeconds));
}

engine::Routine Menu_Manager::SlideRoutine(Ref<engine::RectTransform> obj, Vec2 end, float dt) {
  // Raises the guard that Slide tests, and stores object and end for OnDisable, which cannot see
  // the routine's own variables.
  sld = true;
  slideObj_ = obj;
  slideEnd_ = end;
  for (float t = 0; t < dt;) {
    // Unscaled time keeps the slide running at its normal pace when game time is slowed or
    // stopped.
    t += engine::Time::unscaledDeltaTime;
    // The object may be destroyed while the routine waits between frames, so the reference is
    // resolved again at each step. Leaving the loop by break still reaches the cleanup below,
    // which frees sld for the next slide.
    engine::RectTransform* r = obj.get();
    if (!r) break;
    // From the current position each step, so the motion eases out.
    const float k = engine::Mathf::Clamp01(t / dt);
    // From 0 to -1900 with steps of 0.1 s: k = 1/3 moves to about -633, k = 2/3 covers two thirds
    // of the rest to about -1478, and k = 1 lands on -1900.
    r->anchoredPosition = r->anchoredPosition + (end - r->anchoredPosition) * k;
    co_await engine::NextFrame();
  }
  // Sets the exact end whatever rounding the steps left, and also covers a duration of zero or
  // less, for which the loop never runs.
  if (engine::RectTransform* r = obj.get()) r->anchoredPosition = end;
  sld = false;
  slideObj_.reset();
}

void Menu_Manager::OnDisable() {
  // Deactivation ends the routine mid-slide; finish it here or `sld` would block every later one.
  if (!sld) return;
  // Jumping to the end matters for the relative slides: the next SlideLeft or SlideRight starts
  // from a full page position, not from one halfway.
  if (engine::RectTransform* r = slideObj_.get()) r->anchoredPosition = slideEnd_;
  sld = false;
  slideObj_.reset();
}

void Menu_Manager::SlideCarrer(std::optional<float> dist) {
  engine::RectTransform* r = MainMenuObj.get();
  if (!r) return;
  // A distance counts from where the strip is now, so repeated calls go further: from -500 a
  // distance of 400 ends at -900. No limit is applied to the result.
  Slide(r, dist ? r->anchoredPosition.x - *dist : -1900.f);
}

// The absolute targets of this and the next three slides give the same page from any starting
// position. An absent strip is passed on as null, which Slide ignores.
void Menu_Manager::SlideHome() { Slide(MainMenuObj.get(), 0.f); }
void Menu_Manager::SlideEvents() { Slide(MainMenuObj.get(), -2900.f); }
void Menu_Manager::SlideOnlineEvents() { Slide(MainMenuObj.get(), -3300.f); }
void Menu_Manager::SlideOnSpecialEvents() { Slide(MainMenuObj.get(), -3700.f); }

void Menu_Manager::SlideLeft(GameObject* obj) {
  // Relative to the current x, so SlideRight undoes it: 0 to -1300 and back to 0. An x read during
  // a running slide does no harm, because Slide drops that request.
  if (engine::RectTransform* r = obj ? obj->rectTransform() : nullptr) Slide(r, r->anchoredPosition.x - 1300.f);
}

void Menu_Manager::SlideRight(GameObject* obj) {
  if (engine::RectTransform* r = obj ? obj->rectTransform() : nullptr) Slide(r, r->anchoredPosition.x + 1300.f);
}

// --- focus, quit, links ------------------------------------------------------------------------------

void Menu_Manager::FocusObj(GameObject* go) {
  engine::EventSystem* es = engine::EventSystem::current();
  if (!go || !es) return;
  // Each selection replaces the one before, so the last enabled button in the search order keeps
  // the focus.
  for (engine::Button* b : go->GetComponentsInChildren<engine::Button>())
    if (b->enabled()) es->SetSelectedGameObject(b->gameObject());
}

void Menu_Manager::Quit_Game() {
  UI_Dialog_YesNo* dialog = UI_Dialog_YesNo::Show();
  if (!dialog) return;
  // The handler captures nothing and looks up the manager when Yes is pressed, so it does not
  // depend on this menu still existing. Saving comes before Quit; without a manager the
  // preferences are still written.
  dialog->OnYes.Add([] {
    // Nothing the player earned may be lost on the way out.
    if (GameManager* gm = GameManager::Instance.get())
      gm->Save_Game();
    else
      MyPlayerPrefs::Save();
    engine::Engine::Quit(0);
  });
  if (engine::Text* t = dialog->Txt.get()) t->SetText(GameEnvironment::LocalText("Exit"));
}

// The address is tested again by OpenLink, since this can be called while the button is hidden.
void Menu_Manager::ToFashionGear() { OpenLink(FashionGearUrl); }

// The quoted names are what the scene binding uses, so renaming a member must leave its string
// alone or the content must change with it. Runtime state such as sld, targetPosition and the
// stored slide is not registered.
void Menu_Manager::describe(engine::Describer<Menu_Manager>& d) {
  d.field("Car_Selection_Menu", &Menu_Manager::Car_Selection_Menu)
      .field("Wheel_Selection_Menu", &Menu_Manager::Wheel_Selection_Menu)
      .field("Paint_Selection_Menu", &Menu_Manager::Paint_Selection_Menu)
      .field("Tuning_Section_Menu", &Menu_Manager::Tuning_Section_Menu)
      .field("Track_Section_Menu", &Menu_Manager::Track_Section_Menu)
      .field("Options_Menu", &Menu_Manager::Options_Menu)
      .field("New_Menu", &Menu_Manager::New_Menu, "the main menu overlay")
      .field("Paint_Usual", &Menu_Manager::Paint_Usual)
      .field("Paint_Chrome", &Menu_Manager::Paint_Chrome)
      .field("Paint_Matte", &Menu_Manager::Paint_Matte)
      .field("Paint_Special", &Menu_Manager::Paint_Special)
      .field("Menu_Camera_Transform", &Menu_Manager::Menu_Camera_Transform, "camera moved; absent = none")
      .field("Target_Main_Menu", &Menu_Manager::Target_Main_Menu)
      .field("Target_Car_Selection", &Menu_Manager::Target_Car_Selection)
      .field("Target_Wheel_Selection", &Menu_Manager::Target_Wheel_Selection)
      .field("Target_Paint_Selection", &Menu_Manager::Target_Paint_Selection)
      .field("Target_Tuning_Section", &Menu_Manager::Target_Tuning_Section)
      .field("Target_Track_Section", &Menu_Manager::Target_Track_Section)
      .field("Smooth_Factor", &Menu_Manager::Smooth_Factor, "camera approach rate, 1/s")
      .field("Menu_ID", &Menu_Manager::Menu_ID, "section at start")
      .field("MainMenuObj", &Menu_Manager::MainMenuObj, "the sliding page strip")
      .field("Back_Buttons", &Menu_Manager::Back_Buttons, "pressed by Escape, first shown one")
      .field("FashionGearUrl", &Menu_Manager::FashionGearUrl, "https address; empty hides the button")
      .field("FashionGearButton", &Menu_Manager::FashionGearButton)
      .field("Photo_Button", &Menu_Manager::Photo_Button, "the main page's photo-mode button (may be absent)")
      .field("Photo_Hide", &Menu_Manager::Photo_Hide, "hidden while in photo mode");
  // SlideCarrer takes an optional, so one registered name serves calls with and without a
  // distance; the ArgTraits specialisations in optional_arg.h turn a missing argument into an
  // empty optional.
  d.method("To_Car_Selection_Menu", &Menu_Manager::To_Car_Selection_Menu)
      .method("To_Wheel_Selection_Menu", &Menu_Manager::To_Wheel_Selection_Menu)
      .method("To_Paint_Selection_Menu", &Menu_Manager::To_Paint_Selection_Menu)
      .method("To_Tuning_Section", &Menu_Manager::To_Tuning_Section)
      .method("To_Track_Section", &Menu_Manager::To_Track_Section)
      .method("To_Challenge_Screen", &Menu_Manager::To_Challenge_Screen)
      .method("To_Options_Screen", &Menu_Manager::To_Options_Screen)
      .method("To_Main_Menu_Screen", &Menu_Manager::To_Main_Menu_Screen)
      .method("To_Main_Menu_Screen_From_Tuning_Shop", &Menu_Manager::To_Main_Menu_Screen_From_Tuning_Shop)
      .method("To_Main_Menu_Screen_From_Car_Shop", &Menu_Manager::To_Main_Menu_Screen_From_Car_Shop)
      .method("SlideCarrer", &Menu_Manager::SlideCarrer)
      .method("SlideEvents", &Menu_Manager::SlideEvents)
      .method("SlideHome", &Menu_Manager::SlideHome)
      .method("SlideOnlineEvents", &Menu_Manager::SlideOnlineEvents)
      .method("SlideOnSpecialEvents", &Menu_Manager::SlideOnSpecialEvents)
      .method("SlideLeft", &Menu_Manager::SlideLeft)
      .method("SlideRight", &Menu_Manager::SlideRight)
      .method("FocusObj", &Menu_Manager::FocusObj)
      .method("Quit_Game", &Menu_Manager::Quit_Game)
      .method("ToFashionGear", &Menu_Manager::ToFashionGear);
}

// --- Main_Menu_Controller_New ------------------------------------------------------------------

void Main_Menu_Controller_New::Awake() {
  Instance = Ref<Main_Menu_Controller_New>(this);
  // Puts the pages into a known state whatever the scene left active, without the exit sound that
  // a button press makes.
  To_Main_Menu(true);
}

void Main_Menu_Controller_New::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

// Shows at most one page by comparing pointers. A null `show` matches none of them, so all five
// pages go off; absent pages are skipped.
void Main_Menu_Controller_New::SetAll(bool main, GameObject* show) {
  if (GameObject* m = Main_Menu.get()) m->SetActive(main);
  for (auto* page : {&Career_Beginner, &Career_Amateur, &Career_Professional, &Career_Special, &Special_Events})
    if (GameObject* p = page->get()) p->SetActive(p == show);
}

void Main_Menu_Controller_New::To_Main_Menu(std::optional<bool> noSound) {
  // Switched off on each return to the main menu, so a car filter set for a race page does not
  // outlast it.
  CarFilter::Use = false;
  // An omitted argument counts as false and plays the sound, just as an explicit false does.
  if (!noSound.value_or(false))
    if (GameManager* gm = GameManager::Instance.get()) gm->PlaySound(gm->GUIExit);
  SetAll(true, nullptr);
}

// The menu and the other pages go off in the same call, so one career page can replace another
// without passing through the main menu.
void Main_Menu_Controller_New::ShowCareer(const Ref<GameObject>& page) { SetAll(false, page.get()); }

void Main_Menu_Controller_New::To_SpecialEvents() {
  // Without the page there is nothing to switch to: the menu stays as it is.
  if (GameObject* s = Special_Events.get()) SetAll(false, s);
}

void Main_Menu_Controller_New::describe(engine::Describer<Main_Menu_Controller_New>& d) {
  d.field("Main_Menu", &Main_Menu_Controller_New::Main_Menu)
      .field("Career_Beginner", &Main_Menu_Controller_New::Career_Beginner)
      .field("Career_Amateur", &Main_Menu_Controller_New::Career_Amateur)
      .field("Career_Professional", &Main_Menu_Controller_New::Career_Professional)
      .field("Career_Special", &Main_Menu_Controller_New::Career_Special)
      .field("Special_Events", &Main_Menu_Controller_New::Special_Events, "may be absent");
  d.method("To_Main_Menu", &Main_Menu_Controller_New::To_Main_Menu)
      .method("To_Career_Beginner", &Main_Menu_Controller_New::To_Career_Beginner)
      .method("To_Career_Amateur", &Main_Menu_Controller_New::To_Career_Amateur)
      .method("To_Career_Professional", &Main_Menu_Controller_New::To_Career_Professional)
      .method("To_Career_Special", &Main_Menu_Controller_New::To_Career_Special)
      .method("To_SpecialEvents", &Main_Menu_Controller_New::To_SpecialEvents);
}

// --- HideMMBtn -----------------------------------------------------------------------------------

void HideMMBtn::Update() {
  engine::RectTransform* o = Obj.get();
  GameObject* h = HideObj.get();
  if (!o || !h) return;
  const Vec2 d = o->anchoredPosition - pos;
  // A tolerance of 5 units absorbs small leftovers of a slide. The test is strict: an offset of
  // (3, 4) has length 5 and still counts as home, while (-1900, 0) is away.
  const bool away = std::sqrt(d.x * d.x + d.y * d.y) > 5.f;
  // SetActive is called on a change of state, not every frame.
  if (h->activeSelf() != away) h->SetActive(away);
}

void HideMMBtn::describe(engine::Describer<HideMMBtn>& d) {
  d.field("Obj", &HideMMBtn::Obj, "the page strip")
      .field("pos", &HideMMBtn::pos, "its home anchored position")
      .field("HideObj", &HideMMBtn::HideObj, "shown while the strip is away from home");
}

// --- PointFocus -------------------------------------------------------------------------------------

void PointFocus::Awake() {
  // A second pointer, for example from reloading a scene that contains one, removes its whole
  // object and leaves the first in charge. Nothing may touch members after DestroyImmediate, hence
  // the return straight after it.
  if (PointFocus* first = Instance.get(); first && first != this) {
    engine::DestroyImmediate(gameObject());
    return;
  }
  Instance = Ref<PointFocus>(this);
  // Detached from its parent, keeping its world placement, so that it does not go when the
  // parent's scene is unloaded.
  if (transform().parent()) transform().SetParent(nullptr, true);
  engine::DontDestroyOnLoad(gameObject());
  if (engine::RectTransform* p = Pointer.get()) {
    // The scene's graphic becomes the template and must be stored before MakePointer, which clones
    // from pref and redirects Pointer to the clone. The template itself is then switched off and
    // kept for later clones.
    pref = Ref<GameObject>(p->gameObject());
    MakePointer();
    pref->SetActive(false);
  }
}

void PointFocus::OnDestroy() {
  // A duplicate destroyed in Awake also comes through here and must not clear the first one's
  // entry.
  if (Instance.get() == this) Instance.reset();
}

void PointFocus::MakePointer() {
  GameObject* p = pref.get();
  if (!p) return;
  // The clone starts under this lasting object and inactive, so it is not seen before Update has
  // placed it on a widget.
  GameObject* clone = engine::Instantiate(p, &transform());
  clone->SetActive(false);
  Pointer = Ref<engine::RectTransform>(clone->rectTransform());
}

void PointFocus::Hide() {
  // The flag is needed besides the deactivation: without it, the next Update would turn the
  // pointer on again for the selected widget.
  hidden_ = true;
  if (engine::RectTransform* p = Pointer.get()) p->gameObject()->SetActive(false);
}

// Clears the flag and no more; the pointer reappears in the next Update that finds a selected
// widget.
void PointFocus::Show() { hidden_ = false; }

void PointFocus::Update() {
  if (hidden_ || engine::DriveSettings::controllerType == engine::DriveSettings::ControllerType::Mobile) return;
  // The pointer went with the last widget it sat on.
  if (!Pointer) MakePointer();
  engine::RectTransform* p = Pointer.get();
  if (!p) return;
  engine::EventSystem* es = engine::EventSystem::current();
  GameObject* sel = es ? es->currentSelectedGameObject() : nullptr;
  if (!sel) {
    p->gameObject()->SetActive(false);
    // With nothing selected the pointer is taken home, so it is not destroyed along with the
    // widget it last sat on.
    if (p->parent() != &transform()) p->SetParent(&transform(), false);
    return;
  }
  // Becoming a child of the widget makes the pointer move with it; the parent is changed only when
  // the selection has changed.
  if (p->parent() != &sel->transform()) p->SetParent(&sel->transform(), false);
  p->localPosition = {};
  p->anchoredPosition = {};
  const engine::Vec3 s = sel->transform().localScale;
  // A zero scale would make the inverse infinite: treat it as 1.
  auto inv = [](float v) { return v == 0 ? 1.f : 1.f / v; };
  // Cancels the widget's own scale: at 2 the pointer gets 0.5, and 2 * 0.5 = 1. Scales further up
  // the hierarchy still apply.
  p->localScale = {inv(s.x), inv(s.y), inv(s.z)};
  p->gameObject()->SetActive(true);
}

void PointFocus::describe(engine::Describer<PointFocus>& d) {
  // pref is not registered, because Awake derives it from Pointer.
  d.field("Pointer", &PointFocus::Pointer, "the pointer graphic (the template at start)");
  d.method("Hide", &PointFocus::Hide).method("Show", &PointFocus::Show);
}

// --- Main_Menu_Controller ------------------------------------------------------------------------

void Main_Menu_Controller::Awake() {
  // Assigned whatever the lookup returns, so a position bound from the scene is replaced.
  Spawn_Position = Ref<GameObject>(engine::Find("Car_Spawn_Position"));
  vehicle_link::HoldForDisplay(vehicle_link::ControllerOf(Spawned_Car.get()));
}

void Main_Menu_Controller::Change_Color() {
  GameManager* gm = GameManager::Instance.get();
  GameObject* car = Spawned_Car.get();
  CarManager* cm = car ? car->GetComponent<CarManager>() : nullptr;
  // Paint 0 is applied below, so the catalogue needs at least one entry.
  if (!gm || !cm || gm->Car_Colors.empty()) return;
  CarSetup::Update_Color(car, cm->Car_Body_Material, cm->Car_Body_Main_Texture, 0);
}

void Main_Menu_Controller::ShowCar(int id) {
  if (GameObject* car = Spawned_Car.get()) engine::Destroy(car);
  // Clearing the reference at once means Change_Color finds no car and does nothing until another
  // is assigned.
  Spawned_Car.reset();
  Shown_Car_ID = id;
}

void Main_Menu_Controller::describe(engine::Describer<Main_Menu_Controller>& d) {
  d.field("Spawn_Position", &Main_Menu_Controller::Spawn_Position)
      .field("Spawned_Car", &Main_Menu_Controller::Spawned_Car)
      .field("Shown_Car_ID", &Main_Menu_Controller::Shown_Car_ID);
  d.method("Change_Color", &Main_Menu_Controller::Change_Color)
      .method("Show_Car_ID_0", &Main_Menu_Controller::Show_Car_ID_0)
      .method("Show_Car_ID_1", &Main_Menu_Controller::Show_Car_ID_1);
}
