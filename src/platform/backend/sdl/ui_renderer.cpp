/*
 * Draws the user interface over the frame as textured triangles in pixel coordinates with the
 * origin at the lower left. init builds the program, packs two font faces into an atlas and opens
 * fallback fonts; render then walks the draw list and turns each text or image into vertices.
 * Everything shares one vertex batch, which setState flushes whenever texture, mode or clip
 * rectangle changes. Looking up a glyph may rasterise it into the atlas or enlarge the atlas in
 * the middle of a batch, so those paths put the tracked texture binding back.
 */
#include "platform/backend/sdl/ui_renderer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/render/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace engine {

namespace {

// Pixel positions become clip coordinates: 0 maps to -1 and the screen's full size to 1, so y
// grows upwards as in the rectangles passed in.
const char* kVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
uniform vec2 uUvScale;  // glyph corners come in atlas pixels, pictures in 0..1
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv * uUvScale;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
// In glyph mode the atlas supplies only coverage, which scales the alpha, while the colour comes
// from the vertex.
const char* kFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uMode;  // 0 picture, 1 glyph coverage in red
void main() {
  vec4 t = texture(uTex, vUv);
  oColor = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// Scripts DejaVu lacks come from these, glyph by glyph as texts need them (Debian's
// fonts-wqy-microhei for Chinese, Japanese and Korean, fonts-tlwg-garuda-ttf for Thai).
const char* const kFallbackFonts[] = {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                                      "/usr/share/fonts/truetype/tlwg/Garuda.ttf",
                                      "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"};

const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Latin with its supplements, Greek, Cyrillic, and the punctuation menus use.
const int kRanges[][2] = {{32, 126},        {160, 383},       {0x370, 0x3FF},  {0x400, 0x4FF},
                          {0x2010, 0x2044}, {0x20AC, 0x20AC}, {0x2116, 0x2122}};
constexpr int kRangeCount = sizeof(kRanges) / sizeof(kRanges[0]);

// Decodes one UTF-8 character and moves i past it; i must be inside the string. The lead byte sets
// how many bytes follow: C3 A9 keeps 3 from the first, then (3 << 6) | 0x29 gives 0xE9. A stray
// continuation byte yields U+FFFD, and a sequence cut short yields the bits read so far. At least
// one byte is always consumed, so callers' loops end.
uint32_t NextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra && i < s.size(); ++k) {
    unsigned char d = static_cast<unsigned char>(s[i]);
    if ((d & 0xC0) != 0x80) break;
    cp = (cp << 6) | (d & 0x3F);
    ++i;
  }
  return extra == 0 ? 0xFFFD : cp;
}

// Packs the fixed ranges of one font into the shared page behind pc and copies box, offsets and
// advance of each glyph into the face. Returning false leaves loaded untouched, which is how
// callers later know to avoid the face.
bool LoadFace(const char* path, FontFace& face, stbtt_pack_context& pc, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot open font ") + path;
    return false;
  }
  std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
    error = std::string("not a font: ") + path;
    return false;
  }
  float scale = stbtt_ScaleForPixelHeight(&info, UiRenderer::kAtlasPx);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  // stb_truetype gives these in font units with y upwards, so descent is normally negative;
  // scaled, they are pixels at the atlas size.
  face.ascent = asc * scale;
  face.descent = desc * scale;
  face.lineGap = gap * scale;
  std::vector<stbtt_pack_range> ranges(kRangeCount);
  std::vector<std::vector<stbtt_packedchar>> chars(kRangeCount);
  for (int r = 0; r < kRangeCount; ++r) {
    int n = kRanges[r][1] - kRanges[r][0] + 1;
    chars[r].resize(static_cast<size_t>(n));
    ranges[r] = {};
    ranges[r].font_size = UiRenderer::kAtlasPx;
    ranges[r].first_unicode_codepoint_in_range = kRanges[r][0];
    ranges[r].num_chars = n;
    // The packer writes through this pointer, so chars[r] must have its final size before the
    // address is taken.
    ranges[r].chardata_for_range = chars[r].data();
  }
  if (!stbtt_PackFontRanges(&pc, data.data(), 0, ranges.data(), kRangeCount)) {
    // Some glyphs did not fit or do not exist; what packed is still usable.
    Log::Warning("UI font {0}: not every glyph was packed", path);
  }
  for (int r = 0; r < kRangeCount; ++r)
    for (int k = 0; k < ranges[r].num_chars; ++k) {
      const stbtt_packedchar& p = chars[r][static_cast<size_t>(k)];
      uint32_t cp = static_cast<uint32_t>(kRanges[r][0] + k);
      // A space has no ink either, but it must stay in the table for its advance.
      if (cp != 32 && p.x1 <= p.x0) continue;  // missing from the font
      face.glyphs[cp] = {static_cast<float>(p.x0),
                         static_cast<float>(p.y0),
                         static_cast<float>(p.x1),
                         static_cast<float>(p.y1),
                         p.xoff,
                         p.yoff,
                         p.xoff2,
                         p.yoff2,
                         p.xadvance};
    }
  face.loaded = true;
  return true;
}

struct Line {
  size_t begin, end;  // byte range
  float width;        // pixels
};

}  // namespace

// A font to rasterise glyphs from on demand. The file is mapped, not read: the CJK font is
// several megabytes, and only the pages of the glyphs a text needs ever become resident.
struct FallbackFont {
  FallbackFont() = default;
  // Two copies would both unmap the same memory, so a record can only be moved.
  FallbackFont(const FallbackFont&) = delete;
  FallbackFont& operator=(const FallbackFont&) = delete;
  FallbackFont(FallbackFont&& o) noexcept : bytes(o.bytes), size(o.size), info(o.info), scale(o.scale) {
    // The emptied source no longer unmaps anything when it is destroyed.
    o.bytes = nullptr;
    o.size = 0;
  }
  ~FallbackFont() {
    if (bytes) munmap(bytes, size);
  }
  // Maps `path`; false when it is missing or empty.
  bool map(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      // A mapping outlives its file descriptor, which is why the file can be closed right after
      // this on success and failure alike.
      void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) {
        bytes = static_cast<unsigned char*>(p);
        size = static_cast<size_t>(st.st_size);
      }
    }
    ::close(fd);
    return bytes != nullptr;
  }
  unsigned char* bytes = nullptr;
  size_t size = 0;
  stbtt_fontinfo info{};
  float scale = 1;
};

// Glyphs are placed left to right on a shelf as high as its tallest glyph, and a new shelf starts
// below when the width runs out. The record is held by pointer, so const lookups can still add to
// it.
struct UiRenderer::Fallbacks {
  std::vector<FallbackFont> fonts;
  std::unordered_map<uint32_t, Glyph> glyphs;  // rasterised so far (0-size glyph: none has it)
  int shelfX = 0, shelfY = 0, shelfH = 0;      // the atlas's free area below the packed faces
  int height = 0;                              // texels of the atlas texture now, up to kMaxAtlasH
  bool dirty = false;                          // mipmaps of the atlas are stale
};

// A missing character shows as a question mark; null is returned only when the face lacks that
// too, for example because it never loaded.
const Glyph* FontFace::find(uint32_t cp) const {
  auto it = glyphs.find(cp);
  if (it != glyphs.end()) return &it->second;
  it = glyphs.find('?');
  return it != glyphs.end() ? &it->second : nullptr;
}

// Needs a current GL context. Only a failing shader program makes it return false; missing fonts
// are logged, and the interface still draws its images.
bool UiRenderer::init(std::string& error) {
  program_ = BuildProgram(kVs, kFs, error);
  if (!program_) return false;
  uScreen_ = glGetUniformLocation(program_, "uScreen");
  uMode_ = glGetUniformLocation(program_, "uMode");
  uUvScale_ = glGetUniformLocation(program_, "uUvScale");
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
  glUseProgram(0);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  // The offsets 0, 8 and 16 must match Vertex: two floats of position, two of texture coordinate,
  // then four colour bytes, which are normalised to 0..1.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
  glBindVertexArray(0);

  std::vector<unsigned char> pixels(static_cast<size_t>(atlasW_) * kMaxAtlasH);
  stbtt_pack_context pc;
  // One packing context serves both faces, so they share a texture and switching between regular
  // and bold text needs no flush. The padding of 1 keeps neighbouring glyphs from bleeding into
  // each other under linear filtering.
  if (stbtt_PackBegin(&pc, pixels.data(), atlasW_, kMaxAtlasH, 0, 1, nullptr)) {
    stbtt_PackSetOversampling(&pc, 1, 1);
    std::string fontError;
    if (!LoadFace(kRegularFont, regular_, pc, fontError)) Log::Error("UI text: {0}", fontError);
    if (!LoadFace(kBoldFont, bold_, pc, fontError)) Log::Warning("UI text: {0}; bold uses the regular face", fontError);
    stbtt_PackEnd(&pc);
  }
  // Glyphs of other scripts go on shelves under the packed ones.
  fallbacks_ = std::make_unique<Fallbacks>();
  // Searches upwards from the page's last row for ink. If row 499 is the last one used, the result
  // is 501, leaving row 500 blank above the first shelf.
  int used = 0;
  for (int y = kMaxAtlasH - 1; y >= 0 && !used; --y)
    for (int x = 0; x < atlasW_; ++x)
      if (pixels[static_cast<size_t>(y) * atlasW_ + x]) {
        used = y + 2;
        break;
      }
  // The height set next keeps at least 64 spare rows and rounds up to a multiple of 128, within
  // the page limit: 501 used rows give 640.
  fallbacks_->shelfY = used;
  // The texture holds only what the packed faces fill (a quarter of the full page for Latin,
  // Greek and Cyrillic); it grows when the first glyphs of another script arrive.
  fallbacks_->height = std::min(kMaxAtlasH, (used + 64 + 127) / 128 * 128);
  // The order of the list is the order of preference, since lookup takes the first font that has
  // the character. A file skipped here is unmapped again as f goes out of scope.
  for (const char* path : kFallbackFonts) {
    FallbackFont f;
    if (!f.map(path)) continue;
    int offset = stbtt_GetFontOffsetForIndex(f.bytes, 0);
    if (offset < 0 || !stbtt_InitFont(&f.info, f.bytes, offset)) continue;
    f.scale = stbtt_ScaleForPixelHeight(&f.info, kAtlasPx);
    fallbacks_->fonts.push_back(std::move(f));
  }
  if (fallbacks_->fonts.empty()) Log::Warning("UI text: no fallback font for Chinese, Japanese, Korean or Thai");
  // stbtt_fontinfo points into the mapping, which stays where it is when the record moves.
  glGenTextures(1, &atlas_);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  // Rows are one byte per texel, so the default alignment of 4 would misread any width that is not
  // a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The page in memory is taller than the texture; only its first rows, those within the chosen
  // height, are read.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW_, fallbacks_->height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
  UploadMipChain(atlasW_, fallbacks_->height, 1, pixels.data());
  SetClampedLinear(GL_LINEAR_MIPMAP_LINEAR);
  verts_.reserve(8192);
  // Buttons without a picture of their own: dark glass with rounded corners and a lighter
  // rim, tinted by the button's colour (32 px, corners of 9 px).
  {
    const int n = 32;
    const float radius = 9;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        // The distance beyond the straight part of each side, zero in the middle. Together they
        // give d, the signed distance to the rounded outline, negative inside: at the middle of
        // the left edge qx is 8.5 and d is -0.5.
        float qx = std::max(std::fabs(x + 0.5f - n / 2.f) - (n / 2.f - radius), 0.f);
        float qy = std::max(std::fabs(y + 0.5f - n / 2.f) - (n / 2.f - radius), 0.f);
        float d = std::sqrt(qx * qx + qy * qy) - radius;
        // Alpha falls from 1 to 0 over the one pixel around the outline, which smooths the
        // corners.
        float inside = std::clamp(0.5f - d, 0.f, 1.f);
        // The rim is absent 2 px or more inside the outline and full from 1 px inside, so it
        // brightens a narrow band along the edge.
        float rim = std::clamp(d + 2.f, 0.f, 1.f);
        float k = 0.8f + 0.2f * rim + 0.06f * (y / static_cast<float>(n));  // row 0 is the bottom
        uint8_t* p = &px[(y * n + x) * 4];
        p[0] = p[1] = p[2] = static_cast<uint8_t>(std::min(k, 1.f) * 255);
        p[3] = static_cast<uint8_t>(inside * 255);
      }
    buttonTex_ = std::make_shared<Texture2D>();
    buttonTex_->name = "UI/Button";
    buttonTex_->SetPixels32(n, n, std::move(px));
  }
  return true;
}

UiRenderer::UiRenderer(GpuCache& cache) : cache_(cache) {}
// Defined here rather than in the header because destroying fallbacks_ needs the complete
// Fallbacks type.
UiRenderer::~UiRenderer() = default;

// Tries the packed face, then glyphs already rasterised, then each fallback font in turn, and ends
// with the face's question mark. The first use of a character can upload to the atlas, so a GL
// context must be current even when text is only measured.
const Glyph* UiRenderer::lookup(const FontFace& face, uint32_t cp) const {
  if (auto it = face.glyphs.find(cp); it != face.glyphs.end()) return &it->second;
  if (!fallbacks_) return face.find(cp);
  // Of the characters below 0x2E80, only the Thai block from 0xE00 to 0xE7F goes on to the
  // fallback fonts.
  if (cp < 0x2E80 && !(cp >= 0xE00 && cp < 0xE80)) return face.find(cp);  // not a script the fallbacks add
  Fallbacks& fb = *fallbacks_;
  // A stored glyph with zero advance records an earlier failed search, so the fonts are not
  // searched again for that character.
  if (auto it = fb.glyphs.find(cp); it != fb.glyphs.end()) return it->second.advance > 0 ? &it->second : face.find(cp);
  Glyph g{};
  for (FallbackFont& f : fb.fonts) {
    int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(cp));
    if (!index) continue;
    int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    // The box is relative to the baseline with y downwards, the same convention as the packed
    // glyphs' offsets, so drawText can treat both kinds alike.
    stbtt_GetGlyphBitmapBox(&f.info, index, f.scale, f.scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // The spare texel in these tests keeps a gap beside and below each glyph, so filtering doesn't
    // pick up its neighbour.
    if (fb.shelfX + w + 1 > atlasW_) {
      fb.shelfX = 0;
      fb.shelfY += fb.shelfH + 1;
      fb.shelfH = 0;
    }
    if (fb.shelfY + h + 1 > fb.height && !growAtlas(fb.shelfY + h + 1)) break;  // full: the glyph shows as '?'
    if (w > 0 && h > 0) {
      std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
      stbtt_MakeGlyphBitmap(&f.info, bitmap.data(), w, h, w, f.scale, f.scale, index);
      glBindTexture(GL_TEXTURE_2D, atlas_);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexSubImage2D(GL_TEXTURE_2D, 0, fb.shelfX, fb.shelfY, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
      // A batch may be half built, and setState skips binding when curTex_ seems right, so the
      // real binding must match it again.
      glBindTexture(GL_TEXTURE_2D, curTex_);
      fb.dirty = true;
    }
    g = {static_cast<float>(fb.shelfX),
         static_cast<float>(fb.shelfY),
         static_cast<float>(fb.shelfX + w),
         static_cast<float>(fb.shelfY + h),
         static_cast<float>(x0),
         static_cast<float>(y0),
         static_cast<float>(x1),
         static_cast<float>(y1),
         adv * f.scale};
    fb.shelfX += w + 1;
    fb.shelfH = std::max(fb.shelfH, h);
    break;
  }
  // The result is stored even when nothing was found. Returning a pointer is fine because an
  // unordered_map keeps its elements in place when it grows.
  Glyph& stored = fb.glyphs[cp] = g;
  return stored.advance > 0 ? &stored : face.find(cp);
}

// Works on whatever texture is bound, so the caller must bind the atlas first.
void UiRenderer::refreshAtlasMips() const {
  // Read back for the moment it takes: a copy kept beside the texture would double its memory.
  std::vector<unsigned char> level0(static_cast<size_t>(atlasW_) * fallbacks_->height);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, level0.data());
  UploadMipChain(atlasW_, fallbacks_->height, 1, level0.data());
}

// Makes the atlas at least rows high, doubling up to kMaxAtlasH: 640 becomes 1280 if the limit
// allows. Returns false without touching anything when the limit is too low. The old texels are
// read back because giving the texture a new size discards its contents.
bool UiRenderer::growAtlas(int rows) const {
  Fallbacks& fb = *fallbacks_;
  if (rows > kMaxAtlasH) return false;
  int height = fb.height;
  while (height < rows) height = std::min(kMaxAtlasH, height * 2);
  // Glyph corners are kept in atlas texels and scaled when drawn, so glyphs already placed,
  // also those of the batch being built, stay right in the taller texture.
  std::vector<unsigned char> old(static_cast<size_t>(atlasW_) * fb.height);
  glBindTexture(GL_TEXTURE_2D, atlas_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, old.data());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasW_, height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, atlasW_, fb.height, GL_RED, GL_UNSIGNED_BYTE, old.data());
  // At once, not at the frame's end: with stale smaller levels the texture would be incomplete.
  old.resize(static_cast<size_t>(atlasW_) * height, 0);
  // The width is unchanged, so the rows appended to old are simply blank ones at the end and the
  // existing rows keep their places.
  UploadMipChain(atlasW_, height, 1, old.data());
  glBindTexture(GL_TEXTURE_2D, curTex_);
  // flush divides by this height when it draws, so it must change together with the texture.
  fb.height = height;
  return true;
}

// Must run while the GL context still exists. The names are zeroed so that a second call deletes
// nothing.
void UiRenderer::shutdown() {
  if (program_) glDeleteProgram(program_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (atlas_) glDeleteTextures(1, &atlas_);
  program_ = vbo_ = vao_ = atlas_ = 0;
}

// Adds up the advances at the requested size, using the same glyph lookup and face choice as
// drawText, so both agree on widths. It does no wrapping.
float UiRenderer::measure(const std::string& s, float px, bool bold) const {
  const FontFace& f = bold && bold_.loaded ? bold_ : regular_;
  float k = px / kAtlasPx, w = 0;
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = NextCodePoint(s, i);
    if (const Glyph* g = lookup(f, cp)) w += g->advance * k;
  }
  return w;
}

// Draws the waiting vertices with the state now in force. It expects the program, vertex array and
// buffer that render bound.
void UiRenderer::flush() {
  if (verts_.empty()) return;
  // Glyph coordinates are in texels and are scaled only now: row 320 of a 640 row atlas becomes
  // 0.5. If the atlas grew since the vertices were queued, this uses the new height.
  if (curMode_ == 1)
    glUniform2f(uUvScale_, 1.f / static_cast<float>(atlasW_), 1.f / static_cast<float>(fallbacks_ ? fallbacks_->height : kMaxAtlasH));
  else
    glUniform2f(uUvScale_, 1.f, 1.f);
  {
    DriverClock::Scope inDriver;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(),
                 GL_STREAM_DRAW);
  }
  {
    DriverClock::Scope inDriver;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts_.size()));
  }
  ++drawCalls_;
  verts_.clear();
}

// Waiting vertices belong to the old state, so they are drawn before anything changes. Consecutive
// items with the same texture, mode and clip therefore share a draw call.
void UiRenderer::setState(GLuint texture, int mode, const DrawItem& item) {
  bool clipChange = item.clipped != curClipped_ || (item.clipped && !(item.clip == curClip_));
  if (texture == curTex_ && mode == curMode_ && !clipChange) return;
  flush();
  if (texture != curTex_) {
    glBindTexture(GL_TEXTURE_2D, texture);
    curTex_ = texture;
  }
  if (mode != curMode_) {
    glUniform1i(uMode_, mode);
    curMode_ = mode;
  }
  if (clipChange) {
    curClipped_ = item.clipped;
    curClip_ = item.clip;
    if (item.clipped) {
      glEnable(GL_SCISSOR_TEST);
      // Rounds outwards so that partly covered pixels stay visible: x 10.4 with width 20.2 covers
      // 10 to 31, a scissor width of 21.
      int x = static_cast<int>(std::floor(item.clip.x)), y = static_cast<int>(std::floor(item.clip.y));
      int w = static_cast<int>(std::ceil(item.clip.x + item.clip.width)) - x;
      int h = static_cast<int>(std::ceil(item.clip.y + item.clip.height)) - y;
      // glScissor rejects negative sizes, so an inverted clip rectangle becomes an empty one.
      glScissor(x, y, std::max(0, w), std::max(0, h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
  }
}

// Two triangles share the diagonal from the lower left to the upper right corner; u0 and v0 belong
// to the lower left.
void UiRenderer::quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                      const uint8_t* c) {
  Vertex a{x0, y0, u0, v0, {c[0], c[1], c[2], c[3]}};
  Vertex b{x1, y0, u1, v0, {c[0], c[1], c[2], c[3]}};
  Vertex d{x1, y1, u1, v1, {c[0], c[1], c[2], c[3]}};
  Vertex e{x0, y1, u0, v1, {c[0], c[1], c[2], c[3]}};
  verts_.push_back(a);
  verts_.push_back(b);
  verts_.push_back(d);
  verts_.push_back(a);
  verts_.push_back(d);
  verts_.push_back(e);
}

// Splits the rectangle into a grid of nine. Corners keep their size on screen while the edges and
// centre stretch.
void UiRenderer::sliced(const Rect& r, float border, float texW, float texH, float corner, const uint8_t* c) {
  // Limiting corners to half the side keeps opposite ones from overlapping. At width 20 with
  // corner 14, both become 10 and the middle column, now empty, is skipped.
  float cx = std::min(corner, r.width * 0.5f), cy = std::min(corner, r.height * 0.5f);
  const float xs[4] = {r.x, r.x + cx, r.x + r.width - cx, r.x + r.width};
  const float ys[4] = {r.y, r.y + cy, r.y + r.height - cy, r.y + r.height};
  // Borders as fractions of the picture: 12 of 32 pixels gives cuts at 0.375 and 0.625.
  const float us[4] = {0, border / texW, 1 - border / texW, 1};
  const float vs[4] = {0, border / texH, 1 - border / texH, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
        quad(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], c);
}

namespace {
void ToBytes(const Color& c, uint8_t* out) {
  auto b = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  out[0] = b(c.r);
  out[1] = b(c.g);
  out[2] = b(c.b);
  out[3] = b(c.a);
}

// Where a ray from `c` at angle `a` (radians) leaves the rectangle.
Vec2 RectExit(const Rect& r, Vec2 c, float a) {
  float dx = std::cos(a), dy = std::sin(a);
  // The point must lie in the rectangle. Each side the ray heads towards gives a distance, and the
  // nearest one is where it leaves; directions almost parallel to a side ignore that side to avoid
  // dividing by nearly zero.
  float t = 1e30f;
  if (dx > 1e-6f) t = std::min(t, (r.x + r.width - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.y + r.height - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
  if (t > 1e29f) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}
}  // namespace

// The turn of a UI rectangle on the screen: its own z rotation and its UI parents', radians.
float UiAngle(const Transform& t) {
  float deg = 0;
  // The walk stops at the first ancestor that is not a RectTransform, so turns of ordinary scene
  // objects above the interface don't count.
  for (const Transform* p = &t; p && dynamic_cast<const RectTransform*>(p); p = p->parent())
    deg += p->localEulerAngles().z;
  return deg * kDeg2Rad;
}

// Turns the four corners about the pivot, anticlockwise for positive angles as y points up. The
// texture coordinates stay with their corners.
void UiRenderer::rotatedQuad(const Rect& r, Vec2 pivot, float angle, const uint8_t* c) {
  float cs = std::cos(angle), sn = std::sin(angle);
  auto at = [&](float x, float y, float u, float v) {
    float dx = x - pivot.x, dy = y - pivot.y;
    return Vertex{pivot.x + dx * cs - dy * sn, pivot.y + dx * sn + dy * cs, u, v, {c[0], c[1], c[2], c[3]}};
  };
  Vertex a = at(r.x, r.y, 0, 0), b = at(r.x + r.width, r.y, 1, 0);
  Vertex d = at(r.x + r.width, r.y + r.height, 1, 1), e = at(r.x, r.y + r.height, 0, 1);
  verts_.insert(verts_.end(), {a, b, d, a, d, e});
}

// Settles on one of four shapes: a sliced grid, a whole quad that may be turned, a straight
// partial fill, or a radial fan. Rectangles without area and fully transparent images leave before
// any state is touched.
void UiRenderer::drawImage(const Image& img, const DrawItem& item) {
  Rect r = img.screenRect();
  if (r.width <= 0 || r.height <= 0) return;
  Color col = img.finalColor();
  if (col.a <= 0) return;
  uint8_t c[4];
  ToBytes(col, c);
  std::shared_ptr<Texture2D> tex = img.sprite.empty() ? nullptr : Texture2D::Find(img.sprite);
  GLuint gl = cache_.texture(tex);
  setState(gl, 0, item);
  if (img.preserveAspect && tex && tex->width() > 0 && tex->height() > 0) {
    // Shrinks the longer direction and centres the result: a 200 by 100 picture in a 300 by 100
    // rectangle is drawn 200 wide, moved right by 50.
    float aspect = static_cast<float>(tex->width()) / tex->height();
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * 0.5f;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * 0.5f;
      r.height = h;
    }
  }
  // Sliced pictures keep their corners; a button without a picture gets the game's style.
  bool styledButton = !tex && img.gameObject()->GetComponent<Button>();
  if ((img.type == ImageType::Sliced && tex && tex->width() > 2) || styledButton) {
    std::shared_ptr<Texture2D> t = styledButton ? buttonTex_ : tex;
    if (styledButton) setState(cache_.texture(t), 0, item);
    // The border is a fixed share of the picture's width, 12 px for the 32 px button, which covers
    // its 9 px corners. On screen that becomes 14.4 px at a height of 1080 and grows in
    // proportion.
    float border = t->width() * 0.375f;
    float corner = border * (screenH_ > 0 ? screenH_ / 1080.f : 1.f) * 1.2f;
    sliced(r, border, static_cast<float>(t->width()), static_cast<float>(t->height()), corner, c);
    return;
  }
  float fill = img.fillAmount();
  if (img.type != ImageType::Filled || fill >= 1.f) {
    // Gauge needles and spinners turn their image about its pivot.
    float angle = UiAngle(img.transform());
    auto* rt = img.gameObject()->rectTransform();
    // Angles near 0 or a full turn count as upright and take the plain quad below.
    if (std::fabs(angle) > 1e-4f && std::fabs(angle - 2 * kPi) > 1e-4f && rt) {
      Vec2 pivot{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
      rotatedQuad(r, pivot, angle, c);
      return;
    }
    quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c);
    return;
  }
  if (fill <= 0) return;
  switch (img.fillMethod) {
    case FillMethod::Horizontal: {
      float w = r.width * fill;
      // Texture coordinates are cut along with the rectangle, so the picture is uncovered rather
      // than squeezed: a fill of 0.25 from the right shows u from 0.75 to 1.
      if (img.fillOrigin == 1)
        quad(r.x + r.width - w, r.y, r.x + r.width, r.y + r.height, 1 - fill, 0, 1, 1, c);
      else
        quad(r.x, r.y, r.x + w, r.y + r.height, 0, 0, fill, 1, c);
      return;
    }
    case FillMethod::Vertical: {
      float h = r.height * fill;
      if (img.fillOrigin == 1)
        quad(r.x, r.y + r.height - h, r.x + r.width, r.y + r.height, 0, 1 - fill, 1, 1, c);
      else
        quad(r.x, r.y, r.x + r.width, r.y + h, 0, 0, 1, fill, c);
      return;
    }
    default:
      break;
  }
  // Radial fills: a fan from the centre, through the rectangle's corners that
  // fall inside the swept angle, so the filled part is exact.
  Vec2 centre;
  float start = 0, sweep = 0;
  // Angles grow anticlockwise, so a clockwise fill runs through them with a negative sign.
  float dir = img.fillClockwise ? -1.f : 1.f;
  int o = img.fillOrigin & 3;
  if (img.fillMethod == FillMethod::Radial360) {
    centre = r.center();
    const float origin[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    start = origin[o];
    sweep = 360;
  } else if (img.fillMethod == FillMethod::Radial180) {
    const Vec2 mid[4] = {{r.x + r.width * 0.5f, r.y},
                         {r.x, r.y + r.height * 0.5f},
                         {r.x + r.width * 0.5f, r.y + r.height},
                         {r.x + r.width, r.y + r.height * 0.5f}};
    const float inward[4] = {90, 0, -90, 180};  // bottom, left, top, right
    centre = mid[o];
    // The sweep is centred on the inward direction, so it starts half a sweep before it. From the
    // bottom and clockwise, 90 + 90 starts at 180 degrees and runs down to 0.
    start = inward[o] - dir * 90;
    sweep = 180;
  } else {
    const Vec2 corner[4] = {{r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    const float inward[4] = {45, -45, -135, 135};  // bottom-left, top-left, top-right, bottom-right
    centre = corner[o];
    start = inward[o] - dir * 45;
    sweep = 90;
  }
  float a0 = start * kDeg2Rad, a1 = (start + dir * sweep * fill) * kDeg2Rad;
  // At most six entries are used: the start, the four corners and the end.
  float angles[8];
  int n = 0;
  angles[n++] = a0;
  const Vec2 corners[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (const Vec2& k : corners) {
    float a = std::atan2(k.y - centre.y, k.x - centre.x);
    // Unwrap into the sweep and keep corners strictly inside it.
    float rel = (a - a0) * dir;
    // fmod keeps the sign of its input, so negative results are moved up by a full turn to measure
    // the way from a0 in the fill direction.
    rel = std::fmod(rel, 2 * kPi);
    if (rel < 0) rel += 2 * kPi;
    float span = (a1 - a0) * dir;
    // Corners lying on either end are left out, as they would only add triangles without area.
    if (rel > 1e-4f && rel < span - 1e-4f) angles[n++] = a0 + dir * rel;
  }
  angles[n++] = a1;
  // Only the corners between the fixed first and last entries are sorted, in the direction of the
  // fill.
  std::sort(angles + 1, angles + n - 1, [&](float x, float y) { return (x - a0) * dir < (y - a0) * dir; });
  auto uv = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
  Vec2 cu = uv(centre);
  for (int i = 0; i + 1 < n; ++i) {
    // Long spans are split so a ray never skips a corner.
    int steps = std::max(1, static_cast<int>(std::fabs(angles[i + 1] - angles[i]) / (kPi / 8)));
    for (int s = 0; s < steps; ++s) {
      float t0 = angles[i] + (angles[i + 1] - angles[i]) * s / steps;
      float t1 = angles[i] + (angles[i + 1] - angles[i]) * (s + 1) / steps;
      Vec2 p0 = RectExit(r, centre, t0), p1 = RectExit(r, centre, t1);
      Vec2 u0 = uv(p0), u1 = uv(p1);
      // Both outer points lie on the same side of the rectangle, because every corner inside the
      // sweep is already a boundary between spans.
      verts_.push_back({centre.x, centre.y, cu.x, cu.y, {c[0], c[1], c[2], c[3]}});
      verts_.push_back({p0.x, p0.y, u0.x, u0.y, {c[0], c[1], c[2], c[3]}});
      verts_.push_back({p1.x, p1.y, u1.x, u1.y, {c[0], c[1], c[2], c[3]}});
    }
  }
}

// Works in two passes over the string: the first breaks it into lines and measures them, the
// second places the glyphs. The total height must be known before the first baseline can be set.
void UiRenderer::drawText(const Text& text, const DrawItem& item, double now) {
  const FontFace& face = text.bold && bold_.loaded ? bold_ : regular_;
  if (!face.loaded) return;
  Rect r = text.screenRect();
  RectTransform* rt = text.rectTransform();
  Vec2 sz = rt ? rt->size() : Vec2{};
  // Pixels per canvas unit of this rectangle (canvas scale and any scaled parents).
  float unit = sz.y > 0 ? r.height / sz.y : (item.canvas ? item.canvas->scaleFactor() : Display::uiScale());
  // A rectangle 40 units high that covers 60 pixels has a unit of 1.5, so font size 20 is drawn at
  // 30 px.
  float px = std::max(1.f, static_cast<float>(text.resolvedFontSize()) * unit);
  float k = px / kAtlasPx;
  float lineH = (face.ascent - face.descent + face.lineGap) * k * text.lineSpacing;
  Color col = text.finalColor();
  uint8_t c[4];
  ToBytes(col, c);

  // Is this the label of a focused input field? Then it carries the caret.
  const InputField* field = nullptr;
  for (Transform* t = rt ? rt->parent() : nullptr; t && !field; t = t->parent()) {
    if (auto* f = t->gameObject()->GetComponent<InputField>(); f && f->textComponent.get() == &text) field = f;
    break;  // the label sits directly under its field
  }
  // The caret blinks once a second, visible for the first half. An empty text is still laid out
  // while it shows.
  bool caret = field && field->isFocused() && std::fmod(now, 1.0) < 0.5;
  if (text.text.empty() && !caret) return;

  // Lines: explicit breaks, then word wrap at the rectangle's width.
  static thread_local std::vector<Line> lines;
  lines.clear();
  const std::string& s = text.text;
  size_t lineStart = 0, lastSpace = std::string::npos;
  float width = 0, widthAtSpace = 0;
  // The index runs up to the string's end on purpose: that last round stores the final line, so an
  // empty string still yields one empty line.
  for (size_t i = 0; i <= s.size();) {
    if (i == s.size() || s[i] == '\n') {
      lines.push_back({lineStart, i, width});
      if (i == s.size()) break;
      ++i;
      lineStart = i;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    size_t at = i;
    uint32_t cp = NextCodePoint(s, i);
    const Glyph* g = lookup(face, cp);
    float adv = g ? g->advance * k : 0;
    if (cp == ' ') {
      lastSpace = at;
      // Taken before the space's own advance is added, so a space at the break doesn't shift
      // centred or right-aligned lines.
      widthAtSpace = width;
    }
    // With glyphs 10 px wide and a 45 px rectangle, "aa bb" overflows at the last b: the line "aa"
    // is stored with width 20 and reading resumes after the space. The half pixel absorbs
    // rounding. A word without a space before it on its line runs over the edge instead of being
    // split.
    if (width + adv > r.width + 0.5f && lastSpace != std::string::npos && lastSpace > lineStart) {
      lines.push_back({lineStart, lastSpace, widthAtSpace});
      lineStart = lastSpace + 1;
      i = lineStart;
      width = 0;
      lastSpace = std::string::npos;
      continue;
    }
    width += adv;
  }
  Vec2 frac = AnchorFraction(text.alignment);
  float total = lineH * lines.size();
  // The spare height is shared out by alignment: with 100 px of rectangle, 40 of text and a
  // fraction of 0.5, the text starts 30 px below the top.
  float top = r.y + r.height - (r.height - total) * (1 - frac.y);
  setState(atlas_, 1, item);
  float penX = r.x, baseline = top - face.ascent * k;
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& ln = lines[li];
    penX = r.x + (r.width - ln.width) * frac.x;
    baseline = top - face.ascent * k - lineH * li;
    for (size_t i = ln.begin; i < ln.end;) {
      uint32_t cp = NextCodePoint(s, i);
      const Glyph* g = lookup(face, cp);
      if (!g) continue;
      // Glyphs without ink, such as spaces, add no quad but still move the pen.
      if (g->x1 > g->x0) {
        float x0 = penX + g->xoff * k, x1 = penX + g->xoff2 * k;
        float y0 = baseline - g->yoff2 * k, y1 = baseline - g->yoff * k;  // glyph offsets grow downwards
        // Slants by moving the top edge right by a fifth of the glyph's height, 4 px for one 20 px
        // high.
        float italic = text.italic ? (y1 - y0) * 0.2f : 0;
        float u0 = g->x0, u1 = g->x1, vTop = g->y0, vBottom = g->y1;  // atlas texels
        // Atlas rows run downwards while the screen's y runs up, so the lower screen edge takes
        // the glyph's bottom row.
        Vertex a{x0, y0, u0, vBottom, {c[0], c[1], c[2], c[3]}};
        Vertex b{x1, y0, u1, vBottom, {c[0], c[1], c[2], c[3]}};
        Vertex d{x1 + italic, y1, u1, vTop, {c[0], c[1], c[2], c[3]}};
        Vertex e{x0 + italic, y1, u0, vTop, {c[0], c[1], c[2], c[3]}};
        verts_.insert(verts_.end(), {a, b, d, a, d, e});
      }
      penX += g->advance * k;
    }
  }
  if (caret) {
    // A thin bar after the last glyph, in the text's colour.
    setState(cache_.white(), 0, item);
    // With no glyphs on the only line, the caret goes where the alignment would put the first one.
    // Otherwise penX and baseline still hold the end of the last line.
    if (lines.empty() || (lines.size() == 1 && lines[0].begin == lines[0].end)) {
      penX = r.x + r.width * frac.x;
      baseline = top - face.ascent * k;
    }
    // Six hundredths of the text size, never thinner than a pixel: 1.8 px for 30 px text.
    float w = std::max(1.f, px * 0.06f);
    quad(penX + 1, baseline + face.descent * k, penX + 1 + w, baseline + face.ascent * k, 0, 0, 1, 1, c);
  }
}

// Sets up GL, draws the list in its order so that later items cover earlier ones, and switches
// depth writing back on at the end. An empty list leaves GL untouched.
void UiRenderer::render(int width, int height, FrameStats& stats) {
  std::vector<DrawItem> list = CollectDrawList();
  if (list.empty()) return;
  screenW_ = width;
  screenH_ = height;
  glViewport(0, 0, width, height);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  // Alpha gets its own factors: source alpha is added in full, so the target's alpha builds up as
  // coverage instead of being multiplied by itself.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(program_);
  glUniform2f(uScreen_, static_cast<float>(width), static_cast<float>(height));
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The tracked state is reset because other drawing has run since the last frame. Texture 0 makes
  // the first item bind its own, and the clip flag matches the scissor test switched off above.
  curTex_ = 0;
  curMode_ = -1;
  curClipped_ = false;
  drawCalls_ = 0;
  glUniform1i(uMode_, 0);
  curMode_ = 0;
  double now = Time::realtimeSinceStartup;
  for (const DrawItem& item : list) {
    if (item.hidden || !item.graphic) continue;
    if (auto* t = dynamic_cast<const Text*>(item.graphic))
      drawText(*t, item, now);
    else if (auto* im = dynamic_cast<const Image*>(item.graphic))
      drawImage(*im, item);
  }
  // The last batch has no later state change to push it out.
  flush();
  if (fallbacks_ && fallbacks_->dirty) {
    // New glyphs were added this frame: their smaller copies for small text.
    glBindTexture(GL_TEXTURE_2D, atlas_);
    // Done once after all items, so many new glyphs in one frame cost a single readback and
    // rebuild.
    refreshAtlasMips();
    fallbacks_->dirty = false;
    curTex_ = atlas_;
  }
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  stats.drawCalls += drawCalls_;
}

}  // namespace engine
