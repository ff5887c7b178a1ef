#include "renderer/Source/GI/FunctionsGI.h"

#include "base/fourcc.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EffectsStage.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Util_Libs/BufferedFile.h"
#include "renderer/Util_Libs/UError.h"

GIFrameState gFrameGI{};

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
  if (!StageReady(InitSkyGroup)) {
    UEInternalError(kControlTag, 51, static_cast<std::int32_t>(kCgil), gControlFile);
    return;
  }
  *slot = InitSkyGroup();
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
  gFrameGI = GIFrameState{};
  if (UEAborted() || NextLong(gControlFile) != kCgil) return;
  ReadUnsignedLong(gControlFile);
  ReadSettings(gFrameGI.settings);
  for (GroupRec*& slot : gFrameGI.skyGroup) {
    if (UEAborted()) return;
    ReadSkySlot(&slot);
  }
  if (UEAborted() || gFrameGI.settings.enabled == 0 || !FrameAllowsGI()) return;
  // The GI buffer that renders such a frame is not built yet.
  UEInternalError(kControlTag, 51, static_cast<std::int32_t>(kCgil), gControlFile);
}
