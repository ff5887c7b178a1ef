// The glow records of a light.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/LightReading.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

// The options of each glow record in the light's flags word.
struct GlowOptions {
  // Masks into the light's flags word, one for each option. A mask of 0 means the record has no
  // such option, and FoldOptions skips it.
  std::uint32_t fade, noise, shadow, rgb, adds;
};
constexpr GlowOptions kOptions[2] = {
    {kLightGlow1Fade, kLightGlow1Noise, kLightGlow1Shadow, kLightGlow1RGB, kLightGlow1Adds},
    {kLightGlow2Fade, kLightGlow2Noise, kLightGlow2Shadow, kLightGlow2RGB, 0}};

// The options the light kept for the record, as the record's own bits.
void FoldOptions(GlowRec* g, std::uint32_t lightFlags, const GlowOptions& o) {
  const std::pair<std::uint32_t, std::uint32_t> pairs[] = {
      {o.fade, kGlowFade}, {o.noise, kGlowNoise}, {o.shadow, kGlowShadow}, {o.rgb, kGlowRGB}, {o.adds, kGlowAdds}};
  for (const auto& [option, bit] : pairs)
    if (option && (lightFlags & option)) g->flags |= bit;
}

// Four bytes are read and the alpha is dropped. hsv first receives the RGB values because the
// conversion works in place.
void ReadHSVColour(float rgb[3], float hsv[3]) {
  ARGB c{};
  ReadBlock(gControlFile, &c, 4);
  rgb[0] = hsv[0] = ByteToUnitTable[c.red];
  rgb[1] = hsv[1] = ByteToUnitTable[c.green];
  rgb[2] = hsv[2] = ByteToUnitTable[c.blue];
  RGBToHSVR(&hsv[0], &hsv[1], &hsv[2]);
}

// Hues interpolate the short way round; a grey takes the other's hue.
void PairHues(float* h1, float s1, float* h2, float s2) {
  // Example: hues 0.5 and 5.5 differ by 5, so the smaller becomes 6.5 and the blend runs from 6.5
  // to 5.5 through red at 6. A paired hue can therefore exceed 6. If both are grey, the first
  // copies the second.
  if (s1 != 0 && s2 != 0) {
    if (std::fabs(*h1 - *h2) >= 3) (*h1 < *h2 ? *h1 : *h2) += 6;
  } else if (s1 == 0) {
    *h1 = *h2;
  } else if (s2 == 0) {
    *h2 = *h1;
  }
}

// Stores a as 0 or as a magnitude of at least 1, with its former sign and size kept as flags.
// Example: a = -0.5, b = 2 sets kGlowAFlipped and kGlowAInverted and stores a = 2. b loses its
// sign only when both are negative.
void SetFalloff(GlowRec* g, float a, float b) {
  if (a == 0) {
    g->flags |= kGlowAZero;
  } else {
    if (a < 0) {
      a = -a;
      if (b < 0) {
        g->flags |= kGlowBFlipped;
        b = -b;
      } else {
        g->flags |= kGlowAFlipped;
      }
    }
    if (a > 1) {
      // This mask contains the kGlowAInverted bit too, so only kGlowAPower tells a above 1 from a
      // below 1.
      g->flags |= kGlowAAbove1;
    } else if (a < 1) {
      a = 1 / a;
      g->flags |= kGlowAInverted;
    }
  }
  g->falloffA = a;
  g->falloffB = b;
}

}  // namespace

// Reads follow the order of the record. An optional block is read whenever the light has its flag,
// even if its values then switch the option off, because the next read starts where this one ends.
void ReadLightGlow(LightRec* light, int slot) {
  UFFileRec* f = gControlFile;
  const RenderScene& s = gRenderScene;
  auto* g = static_cast<GlowRec*>(AllocateMemoryBlock(sizeof(GlowRec)));
  if (!g) {
    UEMemoryError(Atlas::MakeFourCC("CTRL"), 4, sizeof(GlowRec), gControlFile);
    return;
  }
  new (g) GlowRec{};
  light->glow[slot] = g;
  ARGB first{};
  ReadBlock(f, &first, 4);
  g->alpha1 = ByteToUnitTable[first.alpha];
  g->colour1[0] = g->hsv1[0] = ByteToUnitTable[first.red];
  g->colour1[1] = g->hsv1[1] = ByteToUnitTable[first.green];
  g->colour1[2] = g->hsv1[2] = ByteToUnitTable[first.blue];
  RGBToHSVR(&g->hsv1[0], &g->hsv1[1], &g->hsv1[2]);
  ReadHSVColour(g->colour2, g->hsv2);
  PairHues(&g->hsv1[0], g->hsv1[1], &g->hsv2[0], g->hsv2[1]);
  g->radius[0] = ReadReal(f);
  g->radius[1] = ReadReal(f);
  if (g->radius[0] < g->radius[1]) std::swap(g->radius[0], g->radius[1]);
  // a is read in its own statement so that it comes from the file before b.
  const float a = ReadReal(f);
  SetFalloff(g, a, ReadReal(f));

  const GlowOptions& o = kOptions[slot];
  if (light->flags & o.fade) {
    const float fade = ReadReal(f);
    if (fade > 0) {
      g->fadeInverse = 1 / fade;
      g->fadeSquared = fade * fade;
    } else {
      light->flags &= ~o.fade;
    }
  }
  if (light->flags & o.shadow) {
    g->shadowFile = ReadLong(f);
    g->shadowValue = ReadReal(f);
    if (g->shadowValue != 1) g->flags |= kGlowShadowValue;
    if (!s.shadowMaps || !(light->flags & kLightShadowRecord) || g->shadowFile == 0) light->flags &= ~o.shadow;
  }
  if (light->flags & o.noise) {
    g->noiseWords[0] = ReadLong(f);
    for (int k = 0; k < 7; ++k) g->noiseReals[k] = ReadReal(f);
    for (int k = 1; k < 5; ++k) g->noiseWords[k] = ReadLong(f);
    ReadMatrix4(f, &g->noiseMatrix);
    AppendMatrix4(&g->noiseMatrix, &s.camera.inverseViewMatrix);
    // The sum is made unsigned so that overflow wraps; a result that wraps negative fails the test
    // below and turns noise off.
    g->noiseWords[3] = static_cast<std::int32_t>(static_cast<std::uint32_t>(g->noiseWords[3]) +
                                                 static_cast<std::uint32_t>(g->noiseWords[2]));
    if (g->noiseWords[1] == 0 || g->noiseWords[2] < 1 || g->noiseWords[3] < 1) light->flags &= ~o.noise;
  }
  // Must come last: the blocks above may have cleared option bits, and a cleared option must not
  // reach the glow's own flags.
  FoldOptions(g, light->flags, o);
}
