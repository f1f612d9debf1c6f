// Internal to the window backend: draws the UI draw list (images, fills,
// text from a glyph atlas) over the 3D view.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend/sdl/gl_common.h"
#include "platform/backend/sdl/window_backend.h"

namespace engine {

class Text;
class Image;
struct DrawItem;

// Glyphs of one font face rasterised once into the shared atlas.
struct Glyph {
  float x0, y0, x1, y1;   // atlas pixels
  float xoff, yoff;       // pixels from the pen to the glyph's top-left (y down)
  float xoff2, yoff2;     // to the bottom-right
  float advance;          // pixels
};

struct FontFace {
  std::unordered_map<uint32_t, Glyph> glyphs;
  float ascent = 0, descent = 0, lineGap = 0;  // pixels at the atlas size
  bool loaded = false;
  const Glyph* find(uint32_t cp) const;
};

class UiRenderer {
 public:
  explicit UiRenderer(GpuCache& cache);
  ~UiRenderer();
  // Loads the fonts (a missing font file is logged and text is skipped).
  bool init(std::string& error);
  void shutdown();
  void render(int width, int height, FrameStats& stats);

  // Width in pixels of one line of `utf8` at `px` pixels per em (tests, layout).
  float measure(const std::string& utf8, float px, bool bold) const;
  static constexpr float kAtlasPx = 40;  // em size glyphs are rasterised at

 private:
  struct Vertex {
    float x, y, u, v;
    uint8_t c[4];
  };
  void drawImage(const Image& img, const DrawItem& item);
  void drawText(const Text& text, const DrawItem& item, double now);
  void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, const uint8_t* c);
  void rotatedQuad(const Rect& r, Vec2 pivot, float angle, const uint8_t* c);
  void setState(GLuint texture, int mode, const DrawItem& item);
  void flush();
  // The glyph for `cp` in `face`, else from a fallback font (rasterised into the atlas on
  // first use), else the face's '?'.
  const Glyph* lookup(const FontFace& face, uint32_t cp) const;
  // Makes the atlas at least `rows` texels tall, keeping what it holds; false past the page.
  bool growAtlas(int rows) const;
  // The atlas's smaller levels again from its level 0, on the bound atlas.
  void refreshAtlasMips() const;
  // 9-slice: the sprite's corners (`border` texels) keep `corner` screen pixels.
  void sliced(const Rect& r, float border, float texW, float texH, float corner, const uint8_t* c);

  GpuCache& cache_;
  GLuint program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
  GLint uScreen_ = -1, uMode_ = -1, uUvScale_ = -1;
  static constexpr int atlasW_ = 2048;      // texels
  static constexpr int kMaxAtlasH = 2048;  // texels the atlas may grow to
  FontFace regular_, bold_;
  struct Fallbacks;
  std::unique_ptr<Fallbacks> fallbacks_;
  std::shared_ptr<class Texture2D> buttonTex_;  // the rounded style of buttons without a sprite
  std::vector<Vertex> verts_;
  GLuint curTex_ = 0;
  int curMode_ = -1;
  bool curClipped_ = false;
  Rect curClip_;
  int drawCalls_ = 0;
  int screenW_ = 0, screenH_ = 0;
};

}  // namespace engine
