/*
 * Formats credit amounts and drives the labels that show them. A count or a blink activates the
 * animated label, hides the still one, grows the font a unit per frame up to MaxFont, shrinks it
 * again and swaps the labels back. The balance comes from GameManager and reads as zero without
 * one. Money_Manager works apart from this: it loads a stored figure at start and writes it to a
 * label found by name every frame.
 */
#include "cars/balance.h"

#include <algorithm>
#include <cstdlib>

#include "cars/game_manager.h"
#include "environment/game_environment.h"
#include "environment/my_player_prefs.h"
#include "environment/pref_keys.h"
#include "platform/audio/audio_source.h"
#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

using engine::GameObject;

std::string GroupedCredits(int amount) {
  static constexpr std::string_view kPattern = "# ### ### ###";
  // Widened before taking the magnitude, because that of the lowest int does not fit in an int.
  std::string digits = std::to_string(std::llabs(static_cast<long long>(amount)));
  if (digits == "0") digits.clear();  // every digit position is optional, so zero prints none
  // Fill from the right: each '#' takes the next digit (or nothing), each blank stays.
  std::string out;
  size_t next = digits.size();
  // For 1234567 this places 567, a blank, 234, a blank and 1; the remaining digit positions add
  // nothing and the last blank stays, giving " 1 234 567".
  for (size_t i = kPattern.size(); i-- > 0;) {
    if (kPattern[i] != '#') {
      out.insert(out.begin(), kPattern[i]);
    } else if (next > 0) {
      // The leftmost position takes every digit left over.
      size_t take = i == 0 ? next : 1;
      out.insert(0, digits, next - take, take);
      next -= take;
    }
  }
  // The sign goes in front of the kept blanks, so -5 gives "-   5".
  if (amount < 0) out.insert(out.begin(), '-');
  return out;
}

namespace {
std::string CreditSuffix() { return " " + GameEnvironment::LocalText("CR") + "."; }
int CurrentCredits() {
  GameManager* gm = GameManager::Instance.get();
  return gm ? gm->Player_Money() : 0;
}
}  // namespace

std::string AnimatedCreditText(int amount) { return GroupedCredits(amount) + CreditSuffix(); }
std::string PlainCreditText(int amount) { return std::to_string(amount) + CreditSuffix(); }

// --- BalanceAdd ----------------------------------------------------------------------------

void BalanceAdd::RefreshTexts() {
  std::string text = AnimatedCreditText(CurrentCredits());
  if (engine::Text* t = Txt.get()) t->text = text;
  if (engine::Text* p = PlayerMoneyText.get()) p->text = text;
}

void BalanceAdd::OnEnable() {
  RefreshTexts();
  // Only the first label to be enabled claims Instance and hides itself. Later enables skip this,
  // so Show and Blink can make the label visible.
  if (!Instance) {
    // The label waits hidden until a count or a blink needs it.
    Instance = this;
    gameObject()->SetActive(false);
  }
}

void BalanceAdd::OnDisable() {
  gameObject()->SetActive(false);
  // Brings the still label back even if an animation was cut off before its own closing lines.
  if (engine::Text* p = PlayerMoneyText.get()) p->gameObject()->SetActive(true);
}

void BalanceAdd::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void BalanceAdd::Show(int start, int end) {
  gameObject()->SetActive(true);
  StartRoutine(Count(start, end));
}

void BalanceAdd::Blink(float t) {
  gameObject()->SetActive(true);
  StartRoutine(Flash(t));
}

namespace {
void ShowLabel(const engine::Ref<engine::Text>& label, bool on) {
  if (engine::Text* p = label.get()) p->gameObject()->SetActive(on);
}
}  // namespace

engine::Routine BalanceAdd::Count(int start, int end) {
  engine::Text* txt = Txt.get();
  if (!txt) co_return;  // nothing to animate: the still label keeps showing the balance
  ShowLabel(PlayerMoneyText, false);
  engine::AudioSource* sound = Sound.get();
  float duration = sound && sound->clip ? sound->clip->length() : 0.f;
  float t = 0;
  int base = txt->fontSize;
  while (txt->fontSize < MaxFont) {
    ++txt->fontSize;
    co_await engine::NextFrame();
  }
  if (sound) sound->Play();
  while (t < duration) {
    // Unscaled time keeps the count running at the sound's pace whatever the game's time scale is.
    t += engine::Time::unscaledDeltaTime;
    // The last step usually overshoots the duration, so the ratio is capped at 1. Counting from
    // 1000 to 500, a ratio of 0.5 shows 750.
    double ratio = std::clamp(static_cast<double>(t) / duration, 0.0, 1.0);
    // In double so that the last frame lands exactly on `end` even for large balances.
    int shown = static_cast<int>(start + (static_cast<double>(end) - start) * ratio);
    txt->text = AnimatedCreditText(shown);
    co_await engine::NextFrame();
  }
  // With MaxFont 60 and a base of 40 this writes 59 down to 40, one size per frame. A label
  // already at or above MaxFont skips both font loops.
  for (int size = MaxFont; size > base; --size) {
    txt->fontSize = size - 1;
    co_await engine::NextFrame();
  }
  txt->fontSize = base;
  gameObject()->SetActive(false);
  ShowLabel(PlayerMoneyText, true);
}

engine::Routine BalanceAdd::Flash(float t) {
  // Played before the label check, so the error is heard even when there is no label to flash.
  if (engine::AudioSource* e = Error.get()) e->Play();
  engine::Text* txt = Txt.get();
  if (!txt) co_return;
  ShowLabel(PlayerMoneyText, false);
  txt->text = AnimatedCreditText(CurrentCredits());
  // Colour and size are read before the pulse changes them, as the closing lines restore both.
  engine::Color colour = txt->color;
  int base = txt->fontSize;
  txt->color = engine::Color::red();
  while (txt->fontSize < MaxFont) {
    ++txt->fontSize;
    co_await engine::NextFrame();
  }
  co_await engine::WaitForSeconds(t);
  while (txt->fontSize > base) {
    --txt->fontSize;
    co_await engine::NextFrame();
  }
  txt->fontSize = base;
  txt->color = colour;
  gameObject()->SetActive(false);
  ShowLabel(PlayerMoneyText, true);
}

void BalanceAdd::describe(engine::Describer<BalanceAdd>& d) {
  d.field("Txt", &BalanceAdd::Txt, "the animated label")
      .field("MaxFont", &BalanceAdd::MaxFont, "canvas units, largest size of the pulse")
      .field("Sound", &BalanceAdd::Sound, "count sound; its clip length is the count's duration")
      .field("Error", &BalanceAdd::Error, "played on a blink")
      .field("PlayerMoneyText", &BalanceAdd::PlayerMoneyText, "the still label");
  d.method("Blink", &BalanceAdd::Blink);
}

// --- Money_Manager -------------------------------------------------------------------------

void Money_Manager::Start() {
  MyPlayerPrefs::Init();
  // With nothing stored, the value the component already holds stays.
  if (MyPlayerPrefs::HasKey(PrefKeys::Player_Money)) Player_Money = MyPlayerPrefs::GetInt(PrefKeys::Player_Money);
}

void Money_Manager::Update() {
  GameObject* label = engine::Find("Current_Money_Text");
  engine::Text* t = label ? label->GetComponent<engine::Text>() : nullptr;
  // Shows the member, not the store, so a changed figure appears on the next update but is kept
  // only once Save_Money runs.
  if (t) t->text = PlainCreditText(Player_Money);
}

void Money_Manager::Save_Money() { MyPlayerPrefs::SetInt(PrefKeys::Player_Money, Player_Money); }

void Money_Manager::describe(engine::Describer<Money_Manager>& d) {
  d.field("Player_Money", &Money_Manager::Player_Money, "credits")
      .field("Current_Money", &Money_Manager::Current_Money, "data only");
  d.method("Save_Money", &Money_Manager::Save_Money);
}
