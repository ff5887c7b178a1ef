#include "renderer/Source/GI/FunctionsGI.h"

#include <algorithm>

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/MapGroups.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GI/EvalPhasesGI.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/SecondaryGI.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/errors/UError.h"

namespace {

using Atlas::MakeFourCC;

constexpr ModuleTag kControlTag = MakeFourCC("CTRL");
constexpr std::uint32_t kCgil = MakeFourCC("cgil");

ARGB ReadColour() {
  ARGB c;
  ReadBlock(gControlFile, &c, 4);
  return c;
}

void ReadSettings(GIBufferSettings& g) {
  UFFileRec* f = gControlFile;
  g.enabled = ReadLong(f);
  g.rayCount = ReadLong(f);
  g.secondaryRays = ReadLong(f);
  g.coneAngle = ReadReal(f);
  g.sampleArea = ReadLong(f);
  g.angleTolerance = ReadReal(f);
  g.colorTolerance = ReadReal(f);
  g.detailsFactor = ReadReal(f);
  g.showSamples = ReadLong(f);
  g.samplesColor = ReadColour();
  g.skyEnabled = ReadLong(f);
  g.skyIntensity = ReadReal(f);
  g.colorFrom = ReadLong(f);
  g.skyColor = ReadColour();
  g.distanceEnabled = ReadLong(f);
  g.distanceAmount = ReadReal(f);
  g.glossyEnabled = ReadLong(f);
  g.glossyRays = ReadLong(f);
  g.glossySky = ReadReal(f);
  g.glossyReverse = ReadReal(f);
  g.glossyAngleBias = ReadReal(f);
  g.reverseLevel = ReadLong(f);
  g.reverseAccuracy = ReadReal(f);
  g.diffuseBias = ReadReal(f);
  g.luminanceBias = ReadReal(f);
  g.saturation = ReadReal(f);
}

bool SlotRecord(std::uint32_t tag) {
  return tag == MakeFourCC("RMAP") || tag == MakeFourCC("RMMN") || tag == MakeFourCC("SHAD");
}

// One map slot: a presence word, then tagged map and shader records up to a
// 0 tag, read into the slot's sky group.  An unknown record has no length to
// skip it by (its body would be read as tags), so it ends the frame.
void ReadSkySlot(GroupRec** slot) {
  if (ReadLong(gControlFile) == 0 || UEAborted()) return;
  std::uint32_t tag = ReadUnsignedLong(gControlFile);
  if (UEAborted() || tag == 0) return;
  if (!SlotRecord(tag)) {
    UEInternalError(kControlTag, 53, static_cast<std::int32_t>(tag), gControlFile);
    return;
  }
  *slot = NewMapGroup();
  if (UEAborted() || !*slot) return;
  // Maps are read while reflections are on, whatever the frame's switch.
  const bool reflections = gRenderScene.shadingSwitchB;
  gRenderScene.shadingSwitchB = true;
  for (; tag != 0 && !UEAborted(); tag = ReadUnsignedLong(gControlFile)) {
    if (tag == MakeFourCC("SHAD")) {
      ReadOverrideTWShader(*slot);
    } else if (SlotRecord(tag)) {
      ReadOverrideReflection(*slot, tag == MakeFourCC("RMMN"), 0);
    } else {
      UEInternalError(kControlTag, 53, static_cast<std::int32_t>(tag), gControlFile);
    }
  }
  gRenderScene.shadingSwitchB = reflections;
}

// GI needs the ray-traced level of a frame that is shaded.
bool FrameAllowsGI() {
  const RenderScene& s = gRenderScene;
  return s.shadingLevel >= 4 && !s.options.reducedMode;
}

}  // namespace

// The hand-off writes 'cgil' with GI off, three empty slots, for glow-source
// frames, and none for light views: both read as frames without GI.
void ReadBufferGI() {
  CBufferGI& b = theBufferGI;
  gRenderScene.gActiveGI = gRenderScene.gGatherGI = false;
  b.ReleaseSkyGroups();
  gGILights = gGIAreaLights = nullptr;
  gGILightsGlossy[0] = gGILightsGlossy[1] = false;
  b.settings.enabled = 0;
  if (UEAborted() || NextLong(gControlFile) != kCgil) return;
  ReadUnsignedLong(gControlFile);
  ReadSettings(b.settings);
  for (GroupRec*& slot : b.mSkyGroup) {
    if (UEAborted()) return;
    ReadSkySlot(&slot);
  }
  if (UEAborted() || !FrameAllowsGI() || !b.CheckSettingsGI()) return;
  gRenderScene.rayTracerNeeded = true;
  gRenderScene.gActiveGI = true;
  // A table that cannot be made has reported why.
  b.InitTbl();
}

GroupRec* GetGroupIllumSky() {
  return theBufferGI.settings.enabled ? theBufferGI.mSkyGroup[kGISkyIllumination] : nullptr;
}
GroupRec* GetGroupRefractionSky() { return theBufferGI.mSkyGroup[kGISkyRefraction]; }
GroupRec* GetGroupReflectionSky() { return theBufferGI.mSkyGroup[kGISkyReflection]; }

namespace {

GroupAttachment* ShadersOf(const GroupRec* g) { return g ? g->attachments : nullptr; }

}  // namespace

GroupAttachment* GetShaderIllumSky() { return ShadersOf(GetGroupIllumSky()); }
GroupAttachment* GetShaderRefractionSky() { return ShadersOf(GetGroupRefractionSky()); }
GroupAttachment* GetShaderReflectionSky() { return ShadersOf(GetGroupReflectionSky()); }

void AddLight2GI(LightRec* light) {
  const int list = (light->secondFlags & kAreaRectangle) ? 1 : 0;
  light->next = nullptr;
  LightRec** end = list ? &gGIAreaLights : &gGILights;
  while (*end) end = &(*end)->next;
  *end = light;
  if (light->secondFlags & 0x40000000u) return;
  gGlossyGI = theBufferGI.mGlossyLights = true;
  SetDataSize(gRenderScene.SubsampleCount, true);
  gGILightsGlossy[list] = true;
}

std::uint64_t GetMinFreeSizeBeforeRT() {
  const RenderScene& s = gRenderScene;
  const std::int64_t o = std::max(1, s.SubsampleCount);
  const std::int64_t line = std::max(0, SlabLineSize());
  if (s.gActiveGI) {
    const CBufferGI& b = theBufferGI;
    return std::uint64_t(b.GetMinLines() * (b.GetLineSize() + line * o)) + kSlabReserve;
  }
  const std::int64_t rows = (s.frameWindow.endRow - s.frameWindow.firstRow) / o;
  return static_cast<std::uint64_t>(o * std::clamp<std::int64_t>(rows, 0, 64) * line) + kSlabReserve;
}

// The sky groups go after the frame's ray tracing, whether or not its GI
// ran: CalcSkyRT may read them until then.
void DoneBufferGI() {
  RenderScene& s = gRenderScene;
  s.gGatherGI = false;
  // No glossy state outlives the frame: the next one sizes its points anew.
  gGlossyGI = theBufferGI.mGlossySky = theBufferGI.mGlossyReverse = theBufferGI.mGlossyLights = false;
  if (s.gActiveGI) {
    s.gActiveGI = false;
    theBufferGI.Destroy();
  }
  theBufferGI.ReleaseSkyGroups();
}
