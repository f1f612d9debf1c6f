/*
 * Keeps pictures as RGBA8 bytes and converts them from and to image files with the stb libraries.
 * Find hands out a texture that knows only its file, and ensureLoaded decodes it when pixels or
 * size are first needed. ReleaseFilePixels can drop the bytes again and put the texture back into
 * that waiting state. version_ counts changes to the picture, and comparing it with fileVersion_
 * tells whether the pixels are still those of the file. Textures found by name are shared through
 * a cache that holds a reference of its own.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/render/render_device.h"
#include "platform/scene/resources.h"

// The one place the image codecs are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace engine {

namespace {
// Adding 0.5 rounds to the nearest byte instead of down: 0.5 gives 127.5, then 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) { Resize(width, height, fill); }

void Texture2D::ensureLoaded() const {
  if (!pending_) return;
  // Cleared before the attempt, so a file that is absent or broken is not tried again on every
  // access.
  pending_ = false;
  if (file_.empty()) {
    Log::ErrorOnce("texture:" + name, "Texture \"" + name + "\": no such picture under content");
    return;
  }
  std::ifstream in(file_, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Decoded again after a release, the picture is the one the GPU holds: same version.
  const uint64_t before = version_;
  // Has to be read before LoadImage, which clears released_.
  const bool again = released_;
  if (!const_cast<Texture2D*>(this)->LoadImage(bytes)) {
    Log::ErrorOnce("texture:" + name, "Texture \"" + name + "\": cannot decode " + file_);
    return;
  }
  // A first load moves version_ from 1 to 2. Decoding again after a release makes it 3, and this
  // puts it back to 2.
  if (again) const_cast<Texture2D*>(this)->version_ = before;
  fileVersion_ = version_;
}

bool Texture2D::ReleaseFilePixels() {
  // Refuses when the pixels could not be restored from the file or are not there to drop. SetPixel
  // and mutablePixels do not move version_ themselves; Apply does, and only then does an edit
  // count as a change here.
  if (file_.empty() || pending_ || version_ != fileVersion_ || pixels_.empty()) return false;
  pixels_ = {};
  pending_ = true;
  released_ = true;
  return true;
}

int Texture2D::width() const {
  // After a release the stored size is still right, so asking for it does not decode the file
  // again.
  if (!released_) ensureLoaded();
  return width_;
}
int Texture2D::height() const {
  if (!released_) ensureLoaded();
  return height_;
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  int w = 0, h = 0, n = 0;
  // The final 4 asks for four channels whatever the file has, which the row copies below rely on.
  // Members change only once decoding has worked.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!data) return false;
  pending_ = released_ = false;
  width_ = w;
  height_ = h;
  pixels_.resize(static_cast<size_t>(w) * h * 4);
  // Files store the top row first; pictures here count rows from the bottom.
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels_[static_cast<size_t>(y) * w * 4], data + static_cast<size_t>(h - 1 - y) * w * 4,
                static_cast<size_t>(w) * 4);
  stbi_image_free(data);
  ++version_;
  return true;
}

// The path is not kept in file_ and fileVersion_ stays behind version_, so ReleaseFilePixels will
// not drop a picture loaded this way.
bool Texture2D::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LoadImage(bytes);
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
  ensureLoaded();
  std::vector<uint8_t> out;
  if (width_ <= 0 || height_ <= 0) return out;
  // PNG rows run from the top, so the order is reversed: with height 4, output row 0 takes row 3.
  std::vector<uint8_t> flipped(pixels_.size());
  size_t row = static_cast<size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(&flipped[y * row], &pixels_[(height_ - 1 - y) * row], row);
  // The library takes a plain function pointer, so the lambda captures nothing and gets the output
  // vector through ctx.
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* p = static_cast<uint8_t*>(data);
        v->insert(v->end(), p, p + size);
      },
      &out, width_, height_, 4, flipped.data(), static_cast<int>(row));
  return out;
}

bool Texture2D::SavePNG(const std::string& path) const {
  std::vector<uint8_t> png = EncodeToPNG();
  // Returns before the file is opened, so an empty picture does not wipe an existing file.
  if (png.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(out);
}

Color Texture2D::GetPixel(int x, int y) const {
  ensureLoaded();
  if (width_ <= 0 || height_ <= 0) return Color::clear();
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Four bytes a pixel, row by row: in a picture 4 wide, (2, 1) starts at byte (1 * 4 + 2) * 4 =
  // 24.
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  ensureLoaded();
  // Points outside are dropped, not clamped as in GetPixel; on an empty texture that is every
  // point.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

void Texture2D::Resize(int width, int height, Color fill) {
  // Without this, a texture still waiting for its file would decode it later over the new content.
  // The old picture is not scaled or kept; each pixel gets the fill.
  pending_ = released_ = false;
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  uint8_t f[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], f, 4);
  ++version_;
}

void Texture2D::SetPixels32(int width, int height, std::vector<uint8_t> rgba) {
  // A 2 x 2 picture needs exactly 16 bytes; on a mismatch the old picture stays.
  if (width < 0 || height < 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    Log::Error("Texture \"{0}\": SetPixels32 got {1} bytes for {2}x{3}", name, rgba.size(), width, height);
    return;
  }
  pending_ = released_ = false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
}

const std::vector<uint8_t>& Texture2D::pixels() const {
  ensureLoaded();
  return pixels_;
}

std::vector<uint8_t>& Texture2D::mutablePixels() {
  ensureLoaded();
  return pixels_;
}

bool Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
  RenderDevice* dev = RenderDevice::current();
  if (!dev || w <= 0 || h <= 0) return false;
  std::vector<uint8_t> src;
  if (!dev->ReadScreenPixels(x, y, w, h, src)) return false;
  // The target is decoded before it is written to, or a later decode would replace the copied
  // pixels. version_ is not moved here, so Apply has to follow.
  ensureLoaded();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      int tx = destX + col, ty = destY + row;
      // Clips to this texture: with destX -2, the first two columns are skipped.
      if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
      std::memcpy(&pixels_[(static_cast<size_t>(ty) * width_ + tx) * 4], &src[(static_cast<size_t>(row) * w + col) * 4], 4);
    }
  return true;
}

namespace {
std::unordered_map<std::string, std::shared_ptr<Texture2D>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<Texture2D>> c;
  return c;
}
}  // namespace

// The resource lookup wins over the textures folder, where .png is tried before .jpg and .jpeg.
std::string Texture2D::FileFor(const std::string& name) {
  static const std::vector<std::string> exts{".png", ".jpg", ".jpeg"};
  std::string f = Resources::FindFile(name, exts);
  if (!f.empty()) return f;
  for (const auto& e : exts) {
    std::string p = Resources::ContentRoot() + "/textures/" + name + e;
    if (std::ifstream(p).good()) return p;
  }
  return {};
}

std::shared_ptr<Texture2D> Texture2D::Find(const std::string& name) {
  auto& c = cache();
  if (auto it = c.find(name); it != c.end()) return it->second;
  auto t = std::make_shared<Texture2D>();
  t->name = name;
  t->file_ = FileFor(name);
  t->pending_ = true;
  // Stored even when no file was found, so the name is resolved once and its users share one
  // texture until the entry is dropped.
  c[name] = t;
  return t;
}

// Holders keep their textures, but the next Find of the same name makes a new one.
void Texture2D::ClearCache() { cache().clear(); }

void Texture2D::PurgeUnused() {
  // A count of 1 means the cache is the last holder. erase returns the next entry, so the loop
  // must not advance again.
  auto& c = cache();
  for (auto it = c.begin(); it != c.end();)
    it = it->second.use_count() == 1 ? c.erase(it) : std::next(it);
}

std::shared_ptr<Texture2D> Texture2D::White() {
  // One object for all callers, kept outside the name cache, so purging does not touch it and an
  // edit would show everywhere.
  static std::shared_ptr<Texture2D> w = [] {
    auto t = std::make_shared<Texture2D>(1, 1, Color::white());
    t->name = "white";
    return t;
  }();
  return w;
}

void RenderTexture::SetSize(int width, int height) {
  // Sizes below 1 are raised: SetSize(0, 100) gives 1 x 100.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  ++version_;
}

std::shared_ptr<RenderTexture> RenderTexture::Clone() const {
  // renderCount and the version start afresh in the copy.
  auto r = std::make_shared<RenderTexture>(width_, height_, depth);
  r->name = name;
  r->antiAliasing = antiAliasing;
  return r;
}

}  // namespace engine
