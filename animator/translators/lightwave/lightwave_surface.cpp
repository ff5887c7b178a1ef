/*
 * Fills a Bab_Material from the sub-chunks of one LightWave surface. LightwaveSurfaceBegin sets
 * starting values, ReadLightwaveSurfaceValue stores one sub-chunk per call, and
 * LightwaveSurfaceFinish applies what needs the whole surface. The caller keeps the flag word
 * between the last two and handles the ids for which the reader answers false.
 */
#include "animator/translators/lightwave/lightwave_surface.h"

#include <algorithm>

#include "animator/translators/lightwave/lightwave_data.h"

namespace BabelLib {

namespace {

using Atlas::MakeFourCC;

constexpr std::uint32_t kRayTracedReflection = 1u << 3;
constexpr std::uint32_t kImageReflection = 1u << 1;

}  // namespace

// Sets just these four fields; others the material already holds stay. Transparency remains
// enabled unless flag bit 4 turns it off in LightwaveSurfaceFinish.
void LightwaveSurfaceBegin(Bab_Material& m) {
  m.diffuseLevel = 0;
  m.specularLevel = 0;
  m.transparencyEnabled = 1;
  m.luminanceType = 1;
}

// Modes other than 1 to 3 leave the flags alone. Starting from flags of 2, mode 1 gives 8, mode 2
// gives 2 and mode 3 gives 10.
void ApplyLightwaveReflectionMode(Bab_Material& m, std::uint16_t mode) {
  if (mode == 1) m.reflectionFlags = (m.reflectionFlags | kRayTracedReflection) & ~kImageReflection;
  else if (mode == 2) m.reflectionFlags = (m.reflectionFlags & ~kRayTracedReflection) | kImageReflection;
  else if (mode == 3) m.reflectionFlags |= kRayTracedReflection | kImageReflection;
}

// When a plain id and its 'V' form both occur, the later one wins, as they store into the same
// field.
bool ReadLightwaveSurfaceValue(FourCC id, LightwaveData& data, LightwaveLevels levels, Bab_Material& m,
                               std::uint16_t& flagWord) {
  // The plain ids hold 16-bit fractions in LWOB, the 'V' ids floats.
  auto level = [&] { return levels == LightwaveLevels::kFloats ? data.F4() : data.U2() / 256.0f; };
  switch (id) {
    case MakeFourCC("DIFF"): m.diffuseLevel = level(); return true;
    case MakeFourCC("VDIF"): m.diffuseLevel = data.F4(); return true;
    case MakeFourCC("SPEC"): m.specularLevel = level(); return true;
    case MakeFourCC("VSPC"): m.specularLevel = data.F4(); return true;
    case MakeFourCC("LUMI"): m.luminanceLevel = level(); return true;
    case MakeFourCC("VLUM"): m.luminanceLevel = data.F4(); return true;
    case MakeFourCC("REFL"): m.reflectionLevel = level(); return true;
    case MakeFourCC("VRFL"): m.reflectionLevel = data.F4(); return true;
    case MakeFourCC("TRAN"): m.transparency = level(); return true;
    case MakeFourCC("VTRN"): m.transparency = data.F4(); return true;
    case MakeFourCC("GLOS"): {
      // A raw 64 gives 16 in the 16-bit form. Zero is replaced by 0.25 in both forms, the same
      // size as a raw 1.
      const float size = levels == LightwaveLevels::kFloats ? data.F4() : data.U2() * 0.25f;
      m.specularSize = size == 0 ? 0.25f : size;
      return true;
    }
    case MakeFourCC("RIND"): m.refractionIndex = data.F4(); return true;
    case MakeFourCC("EDGE"): m.edgeTransparency = std::clamp(data.F4(), 0.0f, 1.0f); return true;
    case MakeFourCC("GLOW"): m.glowLevel = data.F4(); return true;
    case MakeFourCC("FLAG"): flagWord = data.U2(); return true;
    case MakeFourCC("RFLT"): ApplyLightwaveReflectionMode(m, data.U2()); return true;
    default: return false;
  }
}

void LightwaveSurfaceFinish(Bab_Material& m, std::uint16_t flagWord, const std::string& name) {
  for (Bab_ColorARGB* c : {&m.ambientColor, &m.diffuseColor, &m.specularColor, &m.reflectionColor,
                           &m.transparencyColor, &m.luminanceColor, &m.glowColor})
    c->a = 1.0f;
  // Glow copies the diffuse colour, so this has to run after the surface's colour has been read.
  m.glowColor.r = m.diffuseColor.r;
  m.glowColor.g = m.diffuseColor.g;
  m.glowColor.b = m.diffuseColor.b;
  auto bit = [&](int n) { return (flagWord >> n & 1) != 0; };
  // A clear bit leaves its field as it was. With bits 5 and 6 both set, 6 wins because it is
  // tested later.
  if (bit(1)) m.outline = 1;
  if (bit(2)) m.smoothing = 1;
  if (bit(3)) m.specularColorHighlights = m.reflectionColorHighlights = 1;
  if (bit(4)) {
    m.transparencyType = 1;
    m.transparencyEnabled = 0;
  }
  if (bit(5)) m.edgeMode = 1;
  if (bit(6)) m.edgeMode = 2;
  if (bit(7)) m.diffuseSharpness = 0.25f;
  if (bit(8)) m.doubleSided = 1;
  if (bit(9)) m.transparencyMode = 1;
  m.name = name;
}

}  // namespace BabelLib
