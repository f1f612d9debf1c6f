/*
 * Shows and hides full overlays and animates the colour or alpha of single images. Fade_Out and
 * Fade_Shop share the ShowForOneSecond routine, while Fade_In shows its overlay and leaves it up.
 * The two image animations keep their progress between frames and advance it in Update: AlphaFade
 * in the image's own alpha, UIImageColorLerp in a timer. Both begin again when their object is
 * activated.
 */
#include "ui/faders.h"

#include "platform/core/objects.h"
#include "platform/core/time.h"
#include "platform/scene/describe.h"
#include "platform/ui/graphic.h"

using engine::GameObject;
using engine::Ref;

// The reference is taken by value because the routine outlives the call that started it; its own
// copy stays valid across the wait.
engine::Routine ShowForOneSecond(Ref<GameObject> overlay) {
  if (GameObject* o = overlay.get()) o->SetActive(true);
  co_await engine::WaitForSeconds(1.f);
  // Resolved again after the wait, since the overlay may have been destroyed in the meantime.
  if (GameObject* o = overlay.get()) o->SetActive(false);
}

// --- Fade_In -----------------------------------------------------------------------------------

void Fade_In::Start() {
  Instance = Ref<Fade_In>(this);
  if (GameObject* f = Fader_In.get()) f->SetActive(false);
}

void Fade_In::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void Fade_In::Fade_In_Now() {
  // Nothing in this class hides the overlay again after this.
  if (GameObject* f = Fader_In.get()) f->SetActive(true);
}

void Fade_In::describe(engine::Describer<Fade_In>& d) {
  d.field("Fader_In", &Fade_In::Fader_In, "overlay shown on demand");
  d.method("Fade_In_Now", &Fade_In::Fade_In_Now);
}

// --- Fade_Out / Fade_Shop -----------------------------------------------------------------------

void Fade_Out::Start() { Fade_Out_Now(); }
void Fade_Out::Fade_Out_Now() { StartRoutine(ShowForOneSecond(Fader_Out)); }

void Fade_Out::describe(engine::Describer<Fade_Out>& d) {
  d.field("Fader_Out", &Fade_Out::Fader_Out, "overlay shown for 1 s at start");
  d.method("Fade_Out_Now", &Fade_Out::Fade_Out_Now);
}

void Fade_Shop::Fade_Shop_now() { StartRoutine(ShowForOneSecond(Fader_Car_Selection)); }

void Fade_Shop::describe(engine::Describer<Fade_Shop>& d) {
  d.field("Fader_Car_Selection", &Fade_Shop::Fader_Car_Selection, "overlay shown for 1 s");
  d.method("Fade_Shop_now", &Fade_Shop::Fade_Shop_now);
}

// --- AlphaFade ----------------------------------------------------------------------------------

void AlphaFade::StartFade() {
  engine::Image* im = alphaImage.get();
  if (!im) return;
  tempColor = im->color;
  // Only alpha changes; the image keeps its red, green and blue.
  tempColor.a = 0.001f;
  im->color = tempColor;
}

void AlphaFade::OnEnable() {
  if (skipFirst) {
    // Used up by the first activation, so the second one fades.
    skipFirst = false;
    return;
  }
  StartFade();
}

void AlphaFade::Update() {
  engine::Image* im = alphaImage.get();
  // Full alpha marks the end of the fade, so an image that is already opaque is left untouched
  // until StartFade lowers it.
  if (!im || im->color.a >= 1.f) return;
  tempColor = im->color;
  // At the default fillRate of 10 each frame adds 0.01, so a fade from 0.001 takes about 100
  // frames. The cap makes it end at exactly 1.
  tempColor.a = std::min(1.f, tempColor.a + fillRate * 0.001f);
  im->color = tempColor;
}

void AlphaFade::describe(engine::Describer<AlphaFade>& d) {
  d.field("alphaImage", &AlphaFade::alphaImage)
      .field("tempColor", &AlphaFade::tempColor)
      .field("fillRate", &AlphaFade::fillRate, "thousandths of alpha per frame")
      .field("fadeIn", &AlphaFade::fadeIn, "not read")
      .field("skipFirst", &AlphaFade::skipFirst, "leave the first activation alone");
  d.method("StartFade", &AlphaFade::StartFade);
}

// --- UIImageColorLerp ---------------------------------------------------------------------------

void UIImageColorLerp::Restart() {
  img = Ref<engine::Image>(GetComponent<engine::Image>());
  t = 0;
  // The pass works on copies, so the swaps made by PingPong leave Color1 and Color2 intact for the
  // next restart.
  c1 = Color1;
  c2 = Color2;
}

void UIImageColorLerp::Start() { Restart(); }
void UIImageColorLerp::OnEnable() { Restart(); }

void UIImageColorLerp::Update() {
  engine::Image* im = img.get();
  // Unscaled time keeps the blend running while the game is paused with a time scale of 0.
  const float dt = engine::Time::unscaledDeltaTime;
  if (!im || dt > 1.f) return;
  t += dt;
  // A zero or negative duration has no blend to run: the pass is over at once.
  const bool done = time <= 0 || t >= time;
  // With time 2 and t 0.5 the image is a quarter of the way to c2. With NotLerp it keeps its
  // present colour until the pass ends.
  if (!NotLerp && !done) im->color = engine::Color::Lerp(c1, c2, t / time);
  if (!done) return;
  // Sets the end colour exactly, however far the last frame overshot.
  im->color = c2;
  if (!PingPong) {
    engine::Destroy(this);
    return;
  }
  c2 = c1;
  // The image already holds the old c2, so it serves as the temporary for the swap: after a pass
  // from white to red, c1 is red and c2 white.
  c1 = im->color;
  t = 0;
}

void UIImageColorLerp::describe(engine::Describer<UIImageColorLerp>& d) {
  d.field("Color1", &UIImageColorLerp::Color1, "start colour")
      .field("Color2", &UIImageColorLerp::Color2, "end colour")
      .field("time", &UIImageColorLerp::time, "s of real time per pass")
      .field("PingPong", &UIImageColorLerp::PingPong)
      .field("NotLerp", &UIImageColorLerp::NotLerp, "jump instead of blending");
}
