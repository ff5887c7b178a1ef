#include "later_stage_doubles.h"

#include "renderer/Source/CalcShade.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Util_Libs/UError.h"

OverrideReaderDouble gOverrideReader;
ShadingDouble gShading;

bool ReadOverrideGroup(GroupRec* group) {
  ++gOverrideReader.calls;
  if (gOverrideReader.apply) gOverrideReader.apply(group);
  return UEAborted();
}

float CalcShade(ShaderVarsRec* v) {
  ++gShading.calcShadeCalls;
  GroupAttributes* a = v->attributes;
  for (int k = 0; k < 3; ++k) {
    v->colour[k] += a->word[k] * a->word[31];
    a->word[k] = 0;
  }
  a->word[31] *= 0.5f;
  v->alpha = a->word[30];
  return v->alpha;
}

void ShadeFog(ShaderVarsRec*) { ++gShading.fogCalls; }

void ShadeGlow(ShaderVarsRec*) { ++gShading.glowCalls; }
