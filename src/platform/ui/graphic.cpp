/*
 * Computes what a backend needs to paint text and images, and what a pointer can hit, from plain
 * fields, without drawing anything. Colour is worked out on request from the graphic's own colour,
 * its state tint, its fade and the canvas groups above. Text sizes rest on one code point count,
 * which feeds the width and height estimates and, through them, the best-fit search. The describe
 * functions expose the fields to scene data, and Image repairs its loaded fill amount on Awake.
 */
#include "platform/ui/graphic.h"

#include <algorithm>

#include "platform/scene/describe.h"
#include "platform/ui/canvas.h"

namespace engine {

// --- Graphic --------------------------------------------------------------------

Rect Graphic::screenRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->screenRect() : Rect{};
}

// Clamping comes after the multiplication, so a tint above 1 can brighten a dark colour: 0.5 with
// a tint of 1.5 gives 0.75.
Color Graphic::finalColor() const {
  float a = fadeAlpha * CanvasGroup::EffectiveAlpha(gameObject());
  auto c1 = [](float v) { return std::clamp(v, 0.f, 1.f); };
  return {c1(color.r * stateTint.r), c1(color.g * stateTint.g), c1(color.b * stateTint.b),
          c1(color.a * stateTint.a * a)};
}

bool Graphic::Raycast(Vec2 p) const { return raycastTarget && rectTransform() && screenRect().Contains(p); }

void Graphic::describe(Describer<Graphic>& d) {
  d.field("color", &Graphic::color, "[r, g, b, a] 0..1 or \"#RRGGBB\"")
      .field("raycastTarget", &Graphic::raycastTarget, "whether pointers can hit it");
}

// --- Text ------------------------------------------------------------------------

Vec2 AnchorFraction(TextAnchor a) {
  // Relies on the enum running row by row from the top, three to a row. MiddleRight is 5: 5 % 3 =
  // 2 gives x 1, and 5 / 3 = 1 gives y 0.5.
  int i = static_cast<int>(a);
  return {(i % 3) * 0.5f, 1.f - (i / 3) * 0.5f};
}

namespace {
// Code points per line, and the number of lines.
void Measure(const std::string& s, int& longest, int& lines) {
  longest = 0;
  // Empty text still counts as one line, so it keeps a height.
  lines = 1;
  int cur = 0;
  for (unsigned char c : s) {
    if (c == '\n') {
      longest = std::max(longest, cur);
      cur = 0;
      ++lines;
    } else if ((c & 0xC0) != 0x80) {
      ++cur;
    }
  }
  // The last line has no newline after it to record its length.
  longest = std::max(longest, cur);
}
}  // namespace

float Text::preferredWidth(int size) const {
  int longest = 0, lines = 0;
  Measure(text, longest, lines);
  return static_cast<float>(longest) * 0.55f * static_cast<float>(size > 0 ? size : fontSize);
}

float Text::preferredHeight(int size) const {
  int longest = 0, lines = 0;
  Measure(text, longest, lines);
  return static_cast<float>(lines) * 1.2f * lineSpacing * static_cast<float>(size > 0 ? size : fontSize);
}

int Text::resolvedFontSize() const {
  if (!bestFit || !rectTransform()) return fontSize;
  Vec2 box = rectTransform()->size();
  int lo = std::min(minSize, maxSize), hi = std::max(minSize, maxSize);
  // Tries sizes from the largest down, so the first fit is the biggest. "Hello" in a 60 x 30 box
  // with lineSpacing 1 gives 21: the width is 57.75 there but 60.5 at 22.
  for (int s = hi; s > lo; --s)
    if (preferredWidth(s) <= box.x && preferredHeight(s) <= box.y) return s;
  // The lower bound is returned untested, so text may still overflow at this size.
  return lo;
}

void Text::describe(Describer<Text>& d) {
  d.field("text", &Text::text)
      .field("font", &Text::font, "font resource; \"\" the default")
      .field("fontSize", &Text::fontSize, "canvas units")
      .field("bold", &Text::bold)
      .field("italic", &Text::italic)
      .field("alignment", &Text::alignment, "UpperLeft .. LowerRight")
      .field("lineSpacing", &Text::lineSpacing)
      .field("bestFit", &Text::bestFit, "shrink or grow between minSize and maxSize to fit")
      .field("minSize", &Text::minSize)
      .field("maxSize", &Text::maxSize);
  d.method("SetText", &Text::SetText);
}

// --- Image ------------------------------------------------------------------------

void Image::SetFillAmount(float v) { fillAmount_ = std::clamp(v, 0.f, 1.f); }

// Data fills fillAmount_ directly, past the setter, so the range is enforced here.
void Image::Awake() { SetFillAmount(fillAmount_); }

void Image::describe(Describer<Image>& d) {
  d.field("sprite", &Image::sprite, "picture name; \"\" a plain rectangle")
      // "type" names the component in scene files, so the field is "imageType" there.
      .field("imageType", &Image::type, "Simple, Sliced, Tiled or Filled")
      .field("fillMethod", &Image::fillMethod, "Horizontal, Vertical, Radial90, Radial180, Radial360")
      .field("fillOrigin", &Image::fillOrigin)
      .field("fillClockwise", &Image::fillClockwise)
      .field("fillAmount", &Image::fillAmount_, "0..1 of a Filled image shown")
      .field("preserveAspect", &Image::preserveAspect);
  d.method("SetFillAmount", &Image::SetFillAmount).method("SetSprite", &Image::SetSprite);
}

}  // namespace engine
