// Textures: pictures with RGBA8 pixels kept on the CPU (Texture2D), and
// render targets a camera draws into (RenderTexture). The window backend
// uploads them when they are drawn; headless runs keep the pixels only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class Texture {
 public:
  virtual ~Texture() = default;
  std::string name;
  virtual int width() const = 0;   // pixels
  virtual int height() const = 0;  // pixels
  virtual bool isRenderTexture() const { return false; }
  // Changes whenever the pixels change, so the GPU copy follows.
  uint64_t version() const { return version_; }

 protected:
  uint64_t version_ = 1;
};

class Texture2D : public Texture {
 public:
  Texture2D() = default;
  Texture2D(int width, int height, Color fill = Color::clear());

  int width() const override;
  int height() const override;

  // Decodes PNG or JPEG bytes, replacing the picture; false (picture kept) on bad data.
  bool LoadImage(const std::vector<uint8_t>& bytes);
  bool LoadFromFile(const std::string& path);
  // PNG bytes of the picture (empty for an empty texture).
  std::vector<uint8_t> EncodeToPNG() const;
  bool SavePNG(const std::string& path) const;

  // Row 0 is the bottom row, as screen pixels count.
  Color GetPixel(int x, int y) const;  // clamped to the edges
  void SetPixel(int x, int y, const Color& c);
  void Resize(int width, int height, Color fill = Color::clear());
  // Replaces the pixels: width * height * 4 bytes, bottom row first.
  void SetPixels32(int width, int height, std::vector<uint8_t> rgba);
  // The pixels (bottom row first); a named texture loads its file on first use.
  const std::vector<uint8_t>& pixels() const;
  std::vector<uint8_t>& mutablePixels();
  // Call after SetPixel / mutablePixels so the next frame uploads the change.
  void Apply() { ++version_; }
  // Drops the decoded pixels of a picture that still holds exactly its file's content (the
  // window calls it once the GPU has its copy); they are decoded again if asked for. False,
  // keeping them, for a picture made or changed in code.
  bool ReleaseFilePixels();
  // Copies `w` x `h` pixels of the last rendered frame at (x, y) into this
  // texture at (destX, destY); false where nothing is drawn (headless).
  bool ReadPixels(int x, int y, int w, int h, int destX = 0, int destY = 0);

  // The picture of a resource by name (content/resources/<name>.png|.jpg, else
  // content/textures/<name>.png|.jpg), decoded on first use and shared. An
  // unknown name gives a texture that loads as empty (and logs once).
  static std::shared_ptr<Texture2D> Find(const std::string& name);
  // The file the name resolves to, "" when there is none.
  static std::string FileFor(const std::string& name);
  static void ClearCache();
  // Forgets cached pictures that nothing else holds.
  static void PurgeUnused();
  // A plain white 1x1 picture.
  static std::shared_ptr<Texture2D> White();

 private:
  void ensureLoaded() const;
  mutable bool pending_ = false;   // named and not loaded yet
  mutable bool released_ = false;  // loaded once, pixels let go: width and height still hold
  mutable uint64_t fileVersion_ = 0;  // the version whose pixels are the file's as decoded
  mutable int width_ = 0, height_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable std::string file_;
};

// A target a camera renders into; a material may show it as its main texture.
class RenderTexture : public Texture {
 public:
  RenderTexture() = default;
  RenderTexture(int width, int height, int depthBits = 24) : depth(depthBits), width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  bool isRenderTexture() const override { return true; }
  void SetSize(int width, int height);
  int depth = 24;        // bits of depth buffer, 0 = none
  int antiAliasing = 1;  // samples
  // A new render texture of the same size and format (its own pixels).
  std::shared_ptr<RenderTexture> Clone() const;
  // Frames rendered into it so far (the window backend counts them).
  int renderCount = 0;

 private:
  int width_ = 256, height_ = 256;
};

}  // namespace engine
