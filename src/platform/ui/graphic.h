// Things the window backend paints on a canvas: text and images. Headless
// runs keep the same state, so tests read what would be drawn.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"

namespace engine {

template <class T>
class Describer;

class Graphic : public Component {
 public:
  Color color;                // tint of the drawing, white by default
  bool raycastTarget = true;  // whether pointers can hit it

  // Multipliers set by other widgets, not by data: the colour a Selectable
  // shows for its state, and the alpha a Toggle uses to hide its check mark.
  Color stateTint;
  float fadeAlpha = 1;

  RectTransform* rectTransform() const { return gameObject()->rectTransform(); }
  Rect screenRect() const;  // pixels, origin lower-left
  // The colour to paint with: colour x state tint x fade x canvas groups above.
  Color finalColor() const;
  // Whether a pointer at `screenPixel` hits this graphic's rectangle.
  bool Raycast(Vec2 screenPixel) const;

  void SetColor(const Color& c) { color = c; }

  static void describe(Describer<Graphic>& d);
};

// Where text sits in its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
// 0 (left/lower) .. 1 (right/upper) per axis.
Vec2 AnchorFraction(TextAnchor a);

class Text : public Graphic {
 public:
  std::string text;
  std::string font;   // font resource name; "" is the default font
  int fontSize = 14;  // canvas units
  bool bold = false;
  bool italic = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;  // multiple of the font's line height
  // Best fit: the size shrinks (down to minSize) or grows (up to maxSize)
  // so the text fits its rectangle.
  bool bestFit = false;
  int minSize = 10;
  int maxSize = 40;

  void SetText(const std::string& t) { text = t; }
  // The size the text is drawn at (fontSize unless bestFit picks another).
  int resolvedFontSize() const;
  // Extent of the text at `size` (default: fontSize), canvas units. Without
  // font metrics headless, glyphs are estimated at 0.55 em wide and lines at
  // 1.2 em x lineSpacing; the window backend may measure exactly.
  float preferredWidth(int size = 0) const;
  float preferredHeight(int size = 0) const;

  static void describe(Describer<Text>& d);
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;  // picture name (content/textures), "" draws a plain rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts: 0 left/bottom (horizontal/vertical), for radial
  // fills 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Part shown of a Filled image, 0..1 (always clamped).
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float v);
  void SetSprite(const std::string& name) { sprite = name; }

  void Awake() override;
  static void describe(Describer<Image>& d);

 private:
  float fillAmount_ = 1;
};

}  // namespace engine
