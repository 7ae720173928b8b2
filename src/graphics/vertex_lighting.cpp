/*
 * Computes packed vertex colours from a normal, a material colour and CurrentLights, which has to
 * be filled for the current view beforehand. Directions and dot products are 16.16, colours and
 * intensities run on a scale of 255, and their product is shifted down by 8 at the end. The normal
 * has to be in the same axes as the light directions: camera axes everywhere but in
 * LightColourHalf, which works in world axes.
 */
#include "graphics/vertex_lighting.h"

ViewLightSet CurrentLights{};

uint32_t PackArgbColour(int r, int g, int b) { return 0xFF000000u | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b; }

namespace {

int32_t Dot(const FixedVec& a, const FixedVec& b) { return FixedDot3(a.x, b.x, a.y, b.y, a.z, b.z); }

// Bit 0 of Extra marks a colour that is used without lighting.
bool Unlit(const Colour4* c) { return c->Extra & 1; }

int Channel(const Colour4* c, int i) { return i == 0 ? c->R : i == 1 ? c->G : c->B; }

// Ambient intensity of channel i for the hemisphere term h.
int64_t Ambient(int i, int32_t h) {
  // With base 50, range 100 and h 0x8000 (one half) the intensity is 100.
  return CurrentLights.AmbientBase[i] + (((int64_t)CurrentLights.AmbientRange[i] * h) >> 16);
}

int Cap(int64_t v) { return v > 255 ? 255 : v < 0 ? 0 : (int)v; }

uint32_t Halved(uint32_t packed) {
  // The shift pushes the low bit of each channel into the one below; the mask removes it, and
  // alpha is set to full again.
  return ((packed >> 1) & 0x007F7F7Fu) | 0xFF000000u;
}

// The ambient and diffuse terms of LightColour for hemisphere h and diffuse d.
uint32_t AmbientDiffuse(int32_t h, int32_t d, const Colour4* colour) {
  int out[3];
  for (int i = 0; i < 3; ++i) {
    const int64_t c = Channel(colour, i);
    const int64_t ambient = Ambient(i, h) * c;
    // A surface turned away from the light gets the ambient term alone: intensity 128 on channel
    // 255 gives 32640 >> 8 = 127.
    if (d < 1) {
      out[i] = ambient > 0xFFFF ? 255 : Cap(ambient >> 8);
    } else {
      out[i] = Cap((ambient + (((int64_t)d * (c * CurrentLights.LightColour[i])) >> 16)) >> 8);
    }
  }
  const uint32_t packed = PackArgbColour(out[0], out[1], out[2]);
  return DoubleColourMode ? Halved(packed) : packed;
}

int32_t Hemisphere(const FixedVec& n) {
  // Maps the cosine from -1..1 to 0..1, so a normal at right angles to up gives 32768.
  return (int32_t)(((int64_t)Dot(n, CurrentLights.AmbientDirection) + 65536) >> 1);
}

}  // namespace

uint32_t LightColour(const FixedVec& n, const Colour4* colour) {
  if (Unlit(colour)) {
    const uint32_t packed = PackArgbColour(colour->R, colour->G, colour->B);
    return DoubleColourMode ? Halved(packed) : packed;
  }
  return AmbientDiffuse(Hemisphere(n), Dot(n, CurrentLights.LightDirection), colour);
}

uint32_t LightColourBack(const FixedVec& n, const Colour4* colour) {
  return LightColour(FixedVec{WrapNeg(n.x), WrapNeg(n.y), WrapNeg(n.z)}, colour);
}

uint32_t LightColourSpecular(const FixedVec& n, const Colour4* colour, int shift) {
  if (Unlit(colour)) return PackArgbColour(colour->R, colour->G, colour->B);
  const int32_t h = Hemisphere(n), d = Dot(n, CurrentLights.LightDirection);
  int64_t v[3];
  for (int i = 0; i < 3; ++i) {
    int64_t intensity = Ambient(i, h);
    if (d > 0) intensity += ((int64_t)d * CurrentLights.LightColour[i]) >> 16;
    v[i] = intensity * Channel(colour, i);
  }
  if (CurrentLights.Specular) {
    const int32_t s = Dot(n, CurrentLights.HalfVector);
    if (s > 0xE000) {
      int64_t p = s;
      // Five squarings raise s to the 32nd power: 0.9375 falls to about 0.127, while 1.0 stays
      // 1.0.
      for (int k = 0; k < 5; ++k) p = (p * p) >> 16;
      for (int i = 0; i < 3; ++i) v[i] += (p * ((int64_t)CurrentLights.LightColour[i] * 256)) >> 16;
    }
  }
  // The extra bit halves the sum before it is capped, so a value of 400 becomes 200 and not half
  // of 255.
  const int k = 8 + shift + (DoubleColourMode ? 1 : 0);
  return PackArgbColour(Cap(v[0] >> k), Cap(v[1] >> k), Cap(v[2] >> k));
}

uint32_t SpecularColour(const FixedVec& n) {
  if (!CurrentLights.Specular) return PackArgbColour(0, 0, 0);
  int64_t term[3] = {};
  const int64_t x = Dot(n, CurrentLights.HalfVector);
  if (x > 0x8000) {
    int64_t q = (x * x) >> 16;
    // The fourth power times 64, so a full highlight adds a quarter of the light colour: 255 gives
    // 63. The second highlight below uses 128 and adds half.
    q = ((q * q) >> 16) << 6;
    for (int i = 0; i < 3; ++i) term[i] += (q * CurrentLights.LightColour[i]) >> 16;
  }
  const int64_t y = Dot(n, CurrentLights.SecondHighlightDirection);
  if (y > 0x8000) {
    int64_t q = (y * y) >> 16;
    q = ((q * q) >> 16) << 7;
    for (int i = 0; i < 3; ++i) term[i] += (q * CurrentLights.SecondHighlightColour[i]) >> 16;
  }
  const int k = DoubleColourMode ? 9 : 8;
  return PackArgbColour(Cap(term[0] >> k), Cap(term[1] >> k), Cap(term[2] >> k));
}

uint32_t LightColourHalf(const FixedVec& v, const Colour4* colour) {
  if (Unlit(colour)) {
    const uint32_t packed = PackArgbColour(colour->R, colour->G, colour->B);
    return DoubleColourMode ? Halved(packed) : packed;
  }
  // In world axes the dot product with up is just z, so the hemisphere term needs no
  // AmbientDirection.
  const int64_t up = (int64_t)v.z + 65536;
  const int32_t h = up <= 0 ? 0 : (int32_t)(up >> 1);
  return AmbientDiffuse(h, Dot(v, CurrentLights.WorldLightDirection), colour);
}
