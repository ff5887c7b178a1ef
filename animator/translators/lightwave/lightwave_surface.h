#pragma once
// The surface values both LightWave object readers share: the start and
// close of a surface's material and the sub-chunks whose meaning is the
// same in LWOB and LWO2 (levels are 16-bit fractions of 256 in LWOB and
// floats in LWO2).
#include <cstdint>
#include <string>

#include "animator/translators/bab_material.h"
#include "base/fourcc.h"

namespace BabelLib {

using Atlas::FourCC;

class LightwaveData;

enum class LightwaveLevels { kFractions, kFloats };

// Diffuse and specular levels 0, transparency on, luminance type 1.
void LightwaveSurfaceBegin(Bab_Material& m);
// One sub-chunk of those shared; false for another id.  FLAG goes to
// `flagWord`, applied by LightwaveSurfaceFinish.
bool ReadLightwaveSurfaceValue(FourCC id, LightwaveData& data, LightwaveLevels levels, Bab_Material& m,
                               std::uint16_t& flagWord);
// 'RFLT': 1 ray-traced, 2 the reflection image, 3 both.
void ApplyLightwaveReflectionMode(Bab_Material& m, std::uint16_t mode);
// Opaque colours, the glow of the diffuse colour, the flag word's bits and
// the name.
void LightwaveSurfaceFinish(Bab_Material& m, std::uint16_t flagWord, const std::string& name);

}  // namespace BabelLib
