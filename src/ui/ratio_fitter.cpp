/*
 * Keeps a UI rectangle fitted to its aspect by resizing or hiding it. OnEnable caches the
 * rectangle and the optional layout group, and measures a target when ratio is 0. Update then
 * compares the current aspect with CalcRatio and acts by Type when it has moved far enough.
 * Resizing goes through sizeDelta, while the content width is summed by a routine that finishes a
 * frame later.
 */
#include "ui/ratio_fitter.h"

#include <cmath>

#include "platform/core/transform.h"
#include "platform/scene/describe.h"
#include "platform/ui/layout.h"

void RatioFitter::OnEnable() {
  rect = engine::Ref<engine::RectTransform>(gameObject()->rectTransform());
  engine::RectTransform* r = rect.get();
  // A measured ratio is kept by later activations, because it is no longer 0. With zero height it
  // stays 0 and is measured again next time.
  if (r && ratio == 0) {
    const engine::Vec2 s = r->size();
    if (s.y != 0) ratio = s.x / s.y;
  }
  Horizontal = engine::Ref<engine::HorizontalLayoutGroup>(GetComponent<engine::HorizontalLayoutGroup>());
}

void RatioFitter::SetWidth(float w) {
  // Changing sizeDelta by the difference keeps stretched anchors stretched.
  if (engine::RectTransform* r = rect.get()) r->sizeDelta.x += w - r->size().x;
}

void RatioFitter::SetHeight(float h) {
  if (engine::RectTransform* r = rect.get()) r->sizeDelta.y += h - r->size().y;
}

void RatioFitter::Update() {
  engine::RectTransform* r = rect.get();
  if (!r) return;
  const engine::Vec2 s = r->size();
  if (s.x == 0 || s.y == 0) return;
  const float a = s.x / s.y;
  if (std::fabs(a - CalcRatio) <= 0.1f) return;
  // Stored before the resize, so the new aspect is handled once more. At 200 x 100 with ratio 1.5
  // the width becomes 150; next frame 1.5 differs from 2, the same 150 is set, and it settles.
  CalcRatio = a;
  switch (Type) {
    case FitType::ChangeWidth: {
      float w = s.y * ratio;
      if (MinWidth > 0 && w < MinWidth) w = MinWidth;
      SetWidth(w);
      break;
    }
    case FitType::ChangeHeight:
      if (ratio != 0) SetHeight(s.x / ratio);
      break;
    case FitType::HideIfLess:
      gameObject()->SetActive(a >= ratio);
      break;
    case FitType::HideIfMore:
      gameObject()->SetActive(a <= ratio);
      break;
    case FitType::CalcContentWidth:
      StartRoutine(ContentWidthNextFrame());
      break;
  }
}

engine::Routine RatioFitter::ContentWidthNextFrame() {
  // The children's own layout settles during this frame.
  co_await engine::NextFrame();
  float w = 0;
  engine::HorizontalLayoutGroup* h = Horizontal.get();
  for (engine::Transform* ch : transform().children()) {
    engine::GameObject* go = ch->gameObject();
    if (!go->activeSelf()) continue;
    engine::RectTransform* cr = go->rectTransform();
    if (!cr) continue;
    // Sizes are unscaled, so a child 100 wide at scale 0.5 adds 50.
    w += cr->size().x * cr->localScale.x;
    if (h) w += h->spacing;
  }
  SetWidth(w);
}

void RatioFitter::describe(engine::Describer<RatioFitter>& d) {
  d.field("ratio", &RatioFitter::ratio, "width / height; 0 = measured when activated")
      .field("Type", &RatioFitter::Type, "ChangeWidth, ChangeHeight, HideIfLess, HideIfMore, CalcContentWidth")
      .field("MinWidth", &RatioFitter::MinWidth, "canvas units; <= 0 = none")
      .field("CalcRatio", &RatioFitter::CalcRatio, "last aspect handled");
}
