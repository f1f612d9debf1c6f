#include "platform/backend/sdl/scene_shaders.h"

namespace engine {

// The lit programs are built in variants, one per set of these defines, so a pixel runs only
// the code its material and the quality preset use: a software rasteriser runs both sides of a
// branch on a uniform, so a switch in the shader would cost as much as the feature.
//   UNLIT          colour and emission only
//   GLOSS          clear-coat highlights and the sky in reflection
//   SHADOW_TAPS    0 (no shadow map), 1 (one filtered lookup) or 4 (a soft tent)
//   POINT_LIGHTS   the lamps in uPointPos / uPointColor
//   FOG            0 off, 1 linear, 2 exponential
//   VERTEX_LIT     ambient, lamps and fog per vertex (the lowest preset); the sun's shadow
//                  stays per pixel
// kLitVs and kLitFs carry no #version line: the renderer puts it and the defines first.
extern const char* const kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
// The uv rides in the fourth components of the position and the normal: one interpolant
// fewer for every triangle a software rasteriser bins, in memory and in setup.
out vec4 vWorldU;
out vec4 vNormalV;
#define vWorld vWorldU.xyz
#define vNormal vNormalV.xyz
out vec4 vColor;
#if SHADOW_TAPS > 0
out vec4 vShadow;
#endif
#ifdef VERTEX_LIT
uniform vec3 uCamPos;
uniform vec3 uSunDir;
uniform vec3 uAmbient;
uniform vec3 uSkyGround;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
uniform vec3 uFogParams;
out vec3 vAmbient;  // linear light from the sky, the ground and the lamps
out float vSun;     // the sun's cosine at the surface
out float vFog;     // 1 clear .. 0 all fog
#endif
void main() {
  vec4 w = aModel * vec4(aPos, 1.0);
  vWorldU = vec4(w.xyz, aUv.x);
  vNormalV = vec4(mat3(aModel) * aNormal, aUv.y);
  vColor = aColor;
#if SHADOW_TAPS > 0
  vShadow = uLightViewProj * w;
#endif
#ifdef VERTEX_LIT
  vec3 n = normalize(vNormal);
  vec3 toCam = uCamPos - w.xyz;
  if (dot(n, toCam) < 0.0) n = -n;
  vSun = max(dot(n, uSunDir), 0.0);
  vec3 gndAmb = uSkyGround * 0.45 + uAmbient * 0.15;
  vAmbient = mix(gndAmb, uAmbient, n.y * 0.5 + 0.5);
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - w.xyz;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    vAmbient += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
  }
#endif
  float dist = length(toCam);
#if FOG == 1
  vFog = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-3), 0.0, 1.0);
#elif FOG == 2
  vFog = exp(-uFogParams.x * dist);
#else
  vFog = 1.0;
#endif
#endif
  gl_Position = uViewProj * w;
}
)";

// Colours in materials, textures and vertices are authored as sRGB (colour uniforms are
// converted on the CPU, once a frame); lighting runs on linear values and the result is
// tone-mapped (a filmic, ACES-like curve) and encoded back to sRGB here, so the 8-bit frame
// buffer needs no extra full-screen pass (which a software rasteriser would pay for on every
// pixel).
extern const char* const kColourFns = R"(
vec3 ToLinear(vec3 c) { return c * c * (0.305306011 * c + 0.682171111) + 0.012522878 * c; }
vec3 ToneMap(vec3 x) {
  x *= uExposure;
  vec3 m = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return sqrt(m);  // gamma 2.0: close to sRGB at a fraction of pow's cost per pixel
}
vec3 SkyColour(vec3 d) {
  vec3 top = uSkyTop, hor = uSkyHorizon, gnd = uSkyGround;
  return d.y >= 0.0 ? mix(hor, top, sqrt(clamp(d.y, 0.0, 1.0))) : mix(hor, gnd, clamp(-d.y * 6.0, 0.0, 1.0));
}
)";

extern const char* const kLitFs = R"(
in vec4 vWorldU;
in vec4 vNormalV;
#define vWorld vWorldU.xyz
#define vNormal vNormalV.xyz
#define vUv vec2(vWorldU.w, vNormalV.w)
in vec4 vColor;
#if SHADOW_TAPS > 0
in vec4 vShadow;
#endif
#ifdef VERTEX_LIT
in vec3 vAmbient;
in float vSun;
in float vFog;
#endif
out vec4 oColor;
uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uGloss;
uniform float uMetal;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform float uShadowStrength;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
uniform float uExposure;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
)"
                     "%COLOUR%"
                     R"(
float Shadow(float ndl) {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0006 + 0.0015 * (1.0 - ndl);
#if SHADOW_TAPS == 1
  // One hardware-filtered comparison: a 2x2 edge, for the lower presets.
  float lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#else
  // Four hardware-filtered comparisons half a texel apart: a tent over 3x3 texels, the soft
  // edge of a 3x3 PCF at four lookups.
  float h = 0.5 / float(textureSize(uShadowMap, 0).x);
  float lit = (texture(uShadowMap, vec3(p.xy + vec2(-h, -h), p.z - bias)) +
               texture(uShadowMap, vec3(p.xy + vec2(h, -h), p.z - bias)) +
               texture(uShadowMap, vec3(p.xy + vec2(-h, h), p.z - bias)) +
               texture(uShadowMap, vec3(p.xy + vec2(h, h), p.z - bias))) * 0.25;
#endif
  // Fade out at the far edge of the map instead of a hard line.
  vec2 e = abs(p.xy - 0.5) * 2.0;
  float fade = smoothstep(0.8, 1.0, max(e.x, e.y));
  return mix(mix(1.0 - uShadowStrength, 1.0, lit), 1.0, fade);
#endif
}
vec3 Fog(vec3 c) {
#if FOG == 0
  return c;
#else
  float dist = length(uCamPos - vWorld);
#if FOG == 1
  float f = clamp((uFogParams.z - dist) / max(uFogParams.z - uFogParams.y, 1e-3), 0.0, 1.0);
#else
  float f = exp(-uFogParams.x * dist);
#endif
  return mix(uFogColor, c, f);
#endif
}
void main() {
  vec4 tex = texture(uMainTex, vUv) * uColor * vColor;
#ifdef UNLIT
  oColor = vec4(tex.rgb + uEmission, tex.a);
#else
  vec3 albedo = ToLinear(tex.rgb);
  vec3 diffuse = albedo * (1.0 - 0.7 * uMetal);
#ifdef VERTEX_LIT
  vec3 c = diffuse * (vAmbient + uSunColor * vSun * Shadow(vSun)) + uEmission * 2.0;
  c = mix(uFogColor, c, vFog);
#else
  vec3 v = normalize(uCamPos - vWorld);
  vec3 n = normalize(vNormal);
  if (dot(n, v) < 0.0) n = -n;  // both sides lit, whatever the winding
  vec3 sunCol = uSunColor;
  float ndl = max(dot(n, uSunDir), 0.0);
  float sh = Shadow(ndl);
  // Sky light from above, ground bounce from below.
  vec3 skyAmb = uAmbient;
  vec3 gndAmb = uSkyGround * 0.45 + skyAmb * 0.15;
  vec3 ambient = mix(gndAmb, skyAmb, n.y * 0.5 + 0.5);
  vec3 c = diffuse * (ambient + sunCol * ndl * sh);
#ifdef GLOSS
  {
    // Clear coat: a sharp highlight over a broad one, Schlick's Fresnel, and the sky in reflection.
    vec3 h = normalize(v + uSunDir);
    float ndh = max(dot(n, h), 0.0);
    float ndv = max(dot(n, v), 0.0);
    float k = 1.0 - ndv, k2 = k * k;
    float fres = 0.04 + 0.96 * k2 * k2 * k;
    vec3 f0 = mix(vec3(0.04), albedo, uMetal);
    float sharpExp = mix(16.0, 1600.0, uGloss * uGloss);
    float n2 = ndh * ndh, n4 = n2 * n2;  // the broad lobe by products: one pow per pixel
    float spec = (pow(ndh, sharpExp) * (sharpExp + 8.0) / 25.0 + n4 * n4 * 0.25) * uGloss;
    c += sunCol * (f0 + (1.0 - f0) * fres) * spec * ndl * sh;
    vec3 r = reflect(-v, n);
    vec3 env = SkyColour(r);
    c += env * mix(vec3(fres), f0 + (1.0 - f0) * fres, uMetal) * uGloss * uGloss * mix(0.4, 1.0, sh);
  }
#endif
#ifdef POINT_LIGHTS
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    c += diffuse * uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
  }
#endif
  c += uEmission * 2.0;
  c = Fog(c);
#endif
  oColor = vec4(ToneMap(c), tex.a);
#endif
}
)";

extern const char* const kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * aModel * vec4(aPos, 1.0); }
)";
extern const char* const kDepthFs = R"(#version 330 core
void main() {}
)";

extern const char* const kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
extern const char* const kSkyFs = R"(#version 330 core
in vec2 vNdc;
out vec4 oColor;
uniform mat4 uInvViewProj;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uExposure;
uniform float uClouds;
uniform float uCloudShift;
uniform int uFogMode;
uniform vec3 uFogColor;
)"
                     "%COLOUR%"
                     R"(
uniform sampler2D uCloudTex;  // smooth value noise, one lattice cell per 1/64 of the texture
float Noise(vec2 p) { return texture(uCloudTex, p * (1.0 / 64.0)).r; }
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
  vec3 c = SkyColour(d);
  vec3 sun = uSunColor;
  float s = max(dot(d, uSunDir), 0.0);
  c += sun * (pow(s, 8.0) * 0.25 + pow(s, 64.0) * 0.5);
  if (uClouds > 0.0 && d.y > 0.01) {
    // Flat cloud deck: fbm of value noise projected onto a plane above.
    vec2 q = d.xz / (d.y + 0.08) * 1.6 + vec2(uCloudShift, 0.0);
    float n = Noise(q) * 0.65 + Noise(q * 2.7 + 7.1) * 0.35;
    float cover = smoothstep(1.0 - uClouds, 1.05 - uClouds * 0.5, n) * smoothstep(0.01, 0.2, d.y);
    // Lit by the sky around them: bright by day, dark at night.
    vec3 lit = uSkyHorizon * 1.5 + uSkyTop * 0.4 + sun * 0.12;
    c = mix(c, lit * (0.8 + 0.2 * n), cover * 0.85);
  }
  // The disc of the sun (or the moon) on top of the clouds' edge.
  c += sun * smoothstep(0.9994, 0.9997, s) * 6.0;
  if (uFogMode != 0) c = mix(c, uFogColor, smoothstep(0.12, 0.0, abs(d.y)) * 0.9);
  oColor = vec4(ToneMap(c), 1.0);
}
)";

// Particles and trails: world-space vertices with colour, optional texture,
// or a soft round puff drawn from the uvs.
extern const char* const kUnlitVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";
extern const char* const kUnlitFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uTex;
uniform int uMode;  // 0 texture, 1 soft puff, 2 plain
void main() {
  vec4 c = vColor;
  if (uMode == 0) c *= texture(uTex, vUv);
  else if (uMode == 1) {
    float r = length(vUv - vec2(0.5)) * 2.0;
    c.a *= clamp(1.0 - r * r, 0.0, 1.0);
  }
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

}  // namespace engine
