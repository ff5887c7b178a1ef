#include "later_stage_doubles.h"

#include <algorithm>
#include <cstring>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/fact_records/FactRecords.h"
#include "renderer/services/errors/UError.h"

MapResultDouble gMapResults;
int gSampledLayers = 0;

// Map results of shaders: the last block and words handed over.
void ApplyMapResult(ShaderVarsRec*, const float coverageColour[4], std::uint32_t kindWord, std::uint32_t blend) {
  ++gMapResults.calls;
  std::copy(coverageColour, coverageColour + 4, gMapResults.block);
  gMapResults.kindWord = kindWord;
  gMapResults.blend = blend;
}

float BlendMaskValue(ShaderVarsRec*, std::uint32_t, std::uint32_t) { return gMapResults.maskValue; }

void SampleBackgroundLayer(BackgroundLayer*, float*, float, float, const float*, void*, void*) { ++gSampledLayers; }
