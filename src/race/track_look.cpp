/*
 * Turns a track's data into materials and light. MaterialFor builds a new material for a look and
 * picks its texture from the track's surface, run-off and barrier. The textures are painted on the
 * CPU from hashed noise with fixed seeds, so they come out the same every time, and are kept by
 * name for later tracks. ApplyLighting separately overwrites the global render settings from one
 * of three daylight tables, then dulls them if the track is wet.
 */
#include "race/track_look.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/core/transform.h"
#include "platform/render/light.h"
#include "platform/render/render_device.h"
#include "platform/render/texture.h"
#include "platform/vehicle/surface.h"

using engine::Color;
using engine::Material;
using engine::MaterialPtr;
using engine::Texture2D;
using engine::TrackData;

namespace track_look {

namespace {

// Mixes the coordinates and seed in unsigned arithmetic, where overflow simply wraps, and scales
// the low 16 bits to 0..1 with both ends included. It keeps no state, so a texel's value does not
// depend on drawing order.
float Hash(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFF) / 65535.f;
}
// Tileable value noise on a `period`-cell lattice.
float Noise(float x, float y, int period, int seed) {
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  // The double modulo brings negative cells into 0..period-1 as well: with period 4, cell -1
  // becomes 3 and cell 4 becomes 0, so opposite edges share lattice values.
  auto h = [&](int a, int b) { return Hash(((a % period) + period) % period, ((b % period) + period) % period, seed); };
  float a = h(ix, iy), b = h(ix + 1, iy), c = h(ix, iy + 1), d = h(ix + 1, iy + 1);
  // Bilinear blend of the four corners; the smoothed fractions above have zero slope at cell
  // borders, which hides the lattice.
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Clamps before the cast, since painters may exceed 1 and an out-of-range float to byte conversion
// is undefined. The added half rounds to nearest: 0.5 becomes 128.
uint8_t B(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

Color Hex(uint32_t rgb) { return {((rgb >> 16) & 255) / 255.f, ((rgb >> 8) & 255) / 255.f, (rgb & 255) / 255.f, 1}; }

// Paints a size x size RGBA texture once and returns the shared copy afterwards. The name alone is
// the key: a second call with the same name but another size or painter gets the first picture, so
// anything that changes the pixels needs its own name.
template <class F>
std::shared_ptr<Texture2D> Draw(const std::string& name, int size, F pixel) {
  // One cache per painter type, as this is a template. All Ground textures share a single lambda
  // type and so one cache, which holds its textures until the program ends.
  static std::map<std::string, std::shared_ptr<Texture2D>> cache;
  auto it = cache.find(name);
  if (it != cache.end()) return it->second;
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      Color c = pixel(x, y, size);
      uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = B(c.r); p[1] = B(c.g); p[2] = B(c.b); p[3] = B(c.a);
    }
  auto t = std::make_shared<Texture2D>();
  t->name = "Track/" + name;
  t->SetPixels32(size, size, std::move(px));
  cache[name] = t;
  return t;
}

// Asphalt and its kin: a base colour, a low-frequency mottle (about 6 %) and a fine grain.
std::shared_ptr<Texture2D> Ground(const std::string& name, Color base, float mottle, float grain, int seed,
                                  bool cobbles = false) {
  return Draw(name, 128, [=](int x, int y, int n) {
    float low = Noise(x / 32.f, y / 32.f, n / 32, seed) * 0.6f + Noise(x / 12.f, y / 12.f, (n + 11) / 12, seed + 1) * 0.4f;
    float fine = Hash(x, y, seed + 7);
    // Both terms are centred on zero, so the brightness stays within 1 ± (mottle + grain): for dry
    // asphalt, 0.06 each, 0.88 to 1.12.
    float k = 1.f + (low - 0.5f) * 2.f * mottle + (fine - 0.5f) * 2.f * grain;
    if (cobbles) {
      // Setts of about 16 px with dark joints, every other row offset.
      int row = y / 16, off = (row % 2) * 8;
      int cx = (x + off) % 16, cy = y % 16;
      // Hashing the sett's column and row instead of the pixel gives the whole stone one shade,
      // 0.9 to 1.1 times the ground's.
      if (cx < 2 || cy < 2) k *= 0.55f;
      else k *= 0.9f + 0.2f * Hash((x + off) / 16, row, seed + 3);
    }
    return Color{base.r * k, base.g * k, base.b * k, 1};
  });
}

std::shared_ptr<Texture2D> RoadTexture(const TrackData& t) {
  using engine::Surface;
  auto s = static_cast<Surface>(t.surface);
  // Wetness is tested first, so a wet dirt or cobbled track also gets the wet asphalt picture.
  // Surfaces not named below fall through to dry asphalt.
  if (t.wet || s == Surface::WetAsphalt) return Ground("wet_asphalt", Hex(0x2E3134), 0.05f, 0.05f, 3);
  if (s == Surface::Concrete) return Ground("concrete_road", Hex(0x7C7B76), 0.07f, 0.05f, 4);
  if (s == Surface::Dirt) return Ground("dirt_road", Hex(0x7A6448), 0.12f, 0.1f, 5);
  if (s == Surface::Cobbles) return Ground("cobbles", Hex(0x6A665F), 0.05f, 0.05f, 6, true);
  return Ground("asphalt", Hex(0x4A4D50), 0.06f, 0.06f, 2);
}

std::shared_ptr<Texture2D> RunoffTexture(const TrackData& t) {
  if (t.runoff == "gravel") return Ground("gravel", Hex(0x7A6E58), 0.08f, 0.16f, 8);
  if (t.runoff == "concrete") return Ground("apron", Hex(0x8C8B86), 0.06f, 0.05f, 9);
  return Ground("grass", Hex(0x5E7A3A), 0.12f, 0.1f, 10);
}

// Barriers: the wall strip's u runs up the wall, v along it (8 m a repeat).
std::shared_ptr<Texture2D> BarrierTexture(const TrackData& t) {
  if (t.barrier == "tyres") {
    return Draw("tyres", 64, [](int x, int y, int) {
      // Stacked rings: four rows up the wall, eight tyres per 8 m along it.
      float u = x / 64.f * 4.f, v = y / 64.f * 8.f;
      float fu = u - std::floor(u) - 0.5f, fv = v - std::floor(v) - 0.5f;
      // Squashed distance from the tyre's centre: beyond 0.42 is the dark gap between tyres, 0.2
      // to 0.42 the ribbed ring, and inside that the hole.
      float r = std::sqrt(fu * fu * 0.6f + fv * fv);
      float k = r > 0.42f ? 0.05f : (r > 0.2f ? 0.12f + 0.05f * std::cos(r * 40) : 0.06f);
      // Paints red every fourth tyre of the top row, so one each 4 m along the wall.
      bool band = static_cast<int>(std::floor(v)) % 4 == 0 && static_cast<int>(std::floor(u)) == 3;
      return band ? Color{0.85f, 0.2f, 0.18f, 1} : Color{k, k, k * 1.05f, 1};
    });
  }
  if (t.barrier == "guardrail") {
    return Draw("guardrail", 64, [](int x, int y, int) {
      float u = x / 64.f, v = y / 64.f * 4.f;  // a post every 2 m
      float fv = v - std::floor(v);
      // The rail is tested before the posts so that it covers them where they cross.
      if (u > 0.58f && u < 0.86f) {
        float k = 0.62f + 0.15f * std::sin(u * 70.f);  // the W-profile's ribs
        return Color{k, k * 1.02f, k * 1.05f, 1};
      }
      // A post spans 16 texels of v, and only the first (0 < 0.06, while 1/16 is 0.0625) passes,
      // making it one texel or 0.125 m wide.
      if (fv < 0.06f && u <= 0.86f) return Color{0.3f, 0.31f, 0.33f, 1};
      return Color{0, 0, 0, 0};  // cut out: the land shows between the posts
    });
  }
  return Draw("concrete_barrier", 64, [](int x, int y, int) {
    float u = x / 64.f;
    float grain = 0.94f + 0.1f * Hash(x, y, 21);
    Color c = Hex(0xB9B4AA);
    // Eight texels are 1 m along the wall, so the stripe alternates white and red every metre,
    // starting with white; the joints below come every 32 texels, or 4 m.
    if (u > 0.72f && u < 0.86f) c = (y / 8) % 2 ? Hex(0xC8322D) : Hex(0xF2F2F2);
    if (y % 32 == 0) grain *= 0.6f;  // joints between the blocks
    return Color{c.r * grain, c.g * grain, c.b * grain, 1};
  });
}

std::shared_ptr<Texture2D> PoolTexture() {
  return Draw("light_pool", 64, [](int x, int y, int n) {
    float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
    float r = std::sqrt(dx * dx + dy * dy);
    // Fades from the centre to zero at the inscribed circle; the corners, where r reaches about
    // 1.4, are clamped to zero so the square's outline does not show. The fall-off is stored in
    // alpha only.
    float a = std::clamp(1.f - r, 0.f, 1.f);
    return Color{1, 1, 1, a * a * (3 - 2 * a)};
  });
}

std::shared_ptr<Texture2D> WaterTexture() {
  return Draw("water", 64, [](int x, int y, int n) {
    // The periods divide the 64 texels evenly, so the ripples tile. The first noise runs twice as
    // fast along y as along x, which stretches them.
    float k = 0.85f + 0.3f * Noise(x / 8.f, y / 4.f, n / 8, 31) * Noise(x / 16.f, y / 16.f, n / 16, 32);
    return Color{k, k, k, 1};
  });
}

}  // namespace

// Every call makes a separate material, so callers wanting to share one must keep it, as
// BuildScenery does per look. Only the textures are shared.
MaterialPtr MaterialFor(SceneryLook look, const TrackData& t) {
  auto m = std::make_shared<Material>();
  bool night = t.timeOfDay == "night";
  // Textures are painted pixel by pixel: only for a device that will show them.
  const bool drawn = engine::RenderDevice::current() != nullptr;
  // Takes the painter as a callable so that without a render device no pixel is computed; the
  // material still gets its name and numbers.
  auto texture = [&](auto paint) {
    if (drawn) m->SetMainTexture(paint());
  };
  switch (look) {
    case SceneryLook::Road:
      m->name = "Track_Road";
      texture([&] { return RoadTexture(t); });
      // Dry asphalt is matte (and skips the specular work on most of the screen); wet shines.
      m->SetFloat("_Glossiness", t.wet ? 0.85f : 0.f);
      break;
    case SceneryLook::Paint:
      m->name = "Track_Paint";
      m->SetFloat("_Glossiness", t.wet ? 0.7f : 0.f);
      break;
    case SceneryLook::Runoff:
      m->name = "Track_Runoff";
      texture([&] { return RunoffTexture(t); });
      m->SetFloat("_Glossiness", 0.f);
      break;
    case SceneryLook::Barrier:
      m->name = "Track_Barrier";
      texture([&] { return BarrierTexture(t); });
      m->SetFloat("_Glossiness", t.barrier == "guardrail" ? 0.6f : 0.f);
      m->SetFloat("_Metallic", t.barrier == "guardrail" ? 0.6f : 0.f);
      // The land shows between a guard rail's posts. Blended rather than cut out: a shader
      // that can discard loses the early depth test for everything it draws.
      if (t.barrier == "guardrail") m->blend = engine::BlendMode::Transparent;
      break;
    case SceneryLook::Terrain:
      m->name = "Track_Terrain";
      // The white base leaves only brightness grain, with no hue of its own.
      texture([] { return Ground("terrain_grain", Color{1, 1, 1, 1}, 0.08f, 0.12f, 12); });
      m->SetFloat("_Glossiness", t.wet ? 0.15f : 0.f);
      break;
    case SceneryLook::Water:
      m->name = "Track_Water";
      texture([] { return WaterTexture(); });
      m->SetFloat("_Glossiness", 0.92f);
      break;
    case SceneryLook::Painted:
      m->name = "Track_Props";
      m->SetFloat("_Glossiness", 0.f);
      break;
    case SceneryLook::Foliage:
      m->name = "Track_Foliage";
      m->SetFloat("_Glossiness", 0.f);
      break;
    case SceneryLook::Glow:
      m->name = "Track_Glow";
      m->unlit = true;
      break;
    case SceneryLook::LightPool:
      m->name = "Track_Light_Pool";
      m->unlit = true;
      m->blend = engine::BlendMode::Additive;
      texture([] { return PoolTexture(); });
      // Outside night the pools are dimmed to 0.4, since additive light would stand out too much
      // against a brighter road.
      m->SetColor({night ? 1.f : 0.4f, night ? 1.f : 0.4f, night ? 1.f : 0.4f, 1});
      break;
    case SceneryLook::Distant:
      m->name = "Track_Distant";
      m->SetFloat("_Glossiness", 0.f);
      break;
    case SceneryLook::Count:
      break;
  }
  return m;
}

// BuildScenery copies this into each renderer's castShadows. A look added later casts nothing
// until it is listed here.
bool CastsShadows(SceneryLook look) {
  switch (look) {
    case SceneryLook::Painted:
    case SceneryLook::Foliage:
    case SceneryLook::Barrier:
      return true;
    default:
      return false;
  }
}

namespace {

// The sun and sky of one time of day; colours as 0xRRGGBB.
struct DaylightLook {
  // The tables below fill these fields by position, so reordering them or inserting one shifts
  // every value after it. Day and dusk leave out the exposure and get 1.
  float elevation, azimuth;  // sun angles, degrees
  uint32_t sun;
  float intensity;
  uint32_t skyTop, skyHorizon, ambient, ground;
  float cloudCover;      // 0..1
  float exposure = 1.f;  // before the tone map
};

const DaylightLook kDay{42, 35, 0xFFF1DC, 1.25f, 0x3F78C8, 0xBFD6EA, 0x9DB2CC, 0x6A6A5E, 0.4f};
const DaylightLook kDusk{12, 250, 0xFFB070, 1.1f, 0x2A3E6E, 0xF2A46C, 0x8A7A8E, 0x4A3A34, 0.45f};
// The moon: a dim blue key light, so shapes still read; the lamps do the rest.
const DaylightLook kNight{38, 150, 0x8FA6D0, 0.45f, 0x060A14, 0x1A2436, 0x3A4866, 0x12161E, 0.2f, 1.35f};

}  // namespace

void ApplyLighting(const TrackData& t, engine::Light* sun) {
  using engine::FogMode;
  using engine::RenderSettings;
  // The settings are global, so they are reset first to drop whatever an earlier scene set and
  // this function does not.
  RenderSettings::Reset();
  // Any time of day other than dusk or night is lit as day.
  const DaylightLook& look = t.timeOfDay == "dusk" ? kDusk : t.timeOfDay == "night" ? kNight : kDay;
  float intensity = look.intensity;
  RenderSettings::skyTopColor = Hex(look.skyTop);
  RenderSettings::skyHorizonColor = Hex(look.skyHorizon);
  RenderSettings::ambientLight = Hex(look.ambient);
  RenderSettings::groundColor = Hex(look.ground);
  RenderSettings::cloudCover = look.cloudCover;
  RenderSettings::exposure = look.exposure;
  if (t.wet) {
    // Overcast after rain: more cloud, flatter light.
    RenderSettings::cloudCover = 0.85f;
    // Scales the local copy and leaves the table alone: a wet day gets 1.25 * 0.7 = 0.875.
    intensity *= 0.7f;
    RenderSettings::skyHorizonColor = Color::Lerp(RenderSettings::skyHorizonColor, Hex(0x8A8E96), 0.5f);
  }
  RenderSettings::fogMode = FogMode::Linear;
  // Must follow the wet adjustment: fog takes the final horizon colour, so far land fades into the
  // sky without a visible edge.
  RenderSettings::fogColor = RenderSettings::skyHorizonColor;
  RenderSettings::fogStartDistance = t.timeOfDay == "night" ? 60.f : 140.f;
  // Wet wins over the setting: a wet mountain track is fogged out at 650 m, not 1400.
  RenderSettings::fogEndDistance = t.wet ? 650.f : (t.setting == "mountain" ? 1400.f : 1100.f);
  RenderSettings::shadowDistance = 90.f;
  // With no sun light the sky, ambient and fog above still apply.
  if (sun) {
    sun->transform().SetRotation(engine::Quat::Euler(look.elevation, look.azimuth, 0));
    sun->color = Hex(look.sun);
    sun->intensity = intensity;
    sun->shadowStrength = t.timeOfDay == "night" ? 0.5f : 0.75f;
  }
}

// State 1 is red, 2 green, and anything else the dark red of an unlit lamp. SetStartLights uses it
// for both the gantry and the HUD lamps, which keeps their colours equal.
Color StartLamp(int state) {
  if (state == 1) return Hex(0xFF2A1E);
  if (state == 2) return Hex(0x3CFF6A);
  return Hex(0x2A1412);
}

}  // namespace track_look
