// The frame's defaults, its switches and sizes from the render options, and
// its gamma tables.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kFrameTag = Atlas::MakeFourCC("RFRM");

bool Bit(std::uint32_t word, int bit) { return (word >> bit) & 1u; }

bool EffectFrame() { return gJob.effect.active && !gJob.temporaryOutput; }

void SetFactor(RenderScene& s, std::int32_t shift, std::int32_t secondShift) {
  s.subsampleShift = shift;
  s.SubsampleCount = 1 << shift;
  s.subsampleMask = s.SubsampleCount - 1;
  s.subsampleWeight = 1.0f / static_cast<float>(s.SubsampleCount * s.SubsampleCount);
  s.secondFactor = secondShift < shift ? 1 << (shift - secondShift) : 1;
}

// The frame rectangle's sample window, in screen sub-samples around the axis.
void SetSampleWindow(RenderScene& s, bool blackAndWhite) {
  const std::int32_t W = s.options.width, H = s.options.height, U = s.SubsampleCount;
  FrameWindow& w = s.frameWindow;
  if (blackAndWhite) {
    w = {-(H / 2), -(W / 2), H - H / 2 + 1, W - W / 2 + 1};
  } else if (s.antialiasing && U > 1) {
    // A border of one pixel around every pixel row and column: an odd size
    // has its extra pixel on the right and at the bottom.
    w = {-(U + U * (H / 2)), -(U + U * (W / 2)), U + U * (H - H / 2), U + U * (W - W / 2)};
  } else {
    w = {-(H / 2), -(W / 2), H - H / 2, W - W / 2};
  }
}

void SetThresholds(FrameOptions& o) {
  o.fullRange = false;
  if (o.antialiasFilter == 3) {
    o.levelLow = std::min(o.lowLevel, 255);
    o.levelHigh = std::min(o.highLevel, 255);
    if (o.levelHigh < o.levelLow) {
      o.levelLow = 0;
      o.levelHigh = 255;
      o.levelRange = 255;
    } else {
      o.levelRange = o.levelHigh - o.levelLow;
      o.fullRange = o.lowLevel == 0 && o.highLevel > 254;
    }
  } else if (o.antialiasFilter == 1) {
    o.levelLow = o.levelHigh = 255;
    o.levelRange = 0;
  } else {
    o.levelLow = 0;
    o.levelHigh = o.levelRange = 255;
  }
}

// Bits per pixel and image kind of devices 4 to 7 from the depth code.
void SetDepth(FrameOptions& o, std::uint32_t output) {
  const std::uint32_t code = (output >> 14) & 7;
  o.bitsPerPixel = 8;
  if (o.imageKind != 1 && o.imageKind != 3) return;
  if (code == 1) {
    o.imageKind = 1;
  } else if (code >= 2) {
    o.imageKind = 3;
    o.bitsPerPixel = code == 2 ? 16 : code == 3 ? 24 : 32;
  } else {
    o.bitsPerPixel = o.imageKind == 3 ? 32 : 8;
  }
}

std::int32_t RoundHalfAway(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// The three tables of one gamma: float, expansion to 12 bits, reduction back.
// `outputSide` selects the output form of the reduction (12-bit results).
void FillGammaTables(float* floats, std::int32_t* expansion, std::int32_t* reduction, double gamma, bool outputSide) {
  floats[0] = 0;
  expansion[0] = 0;
  for (int i = 1; i < 256; ++i) {
    const double p = std::pow(i / 255.0, gamma);
    floats[i] = static_cast<float>(std::min(1.0, p));
    expansion[i] = std::min(4080, std::max(i, RoundHalfAway(4080 * p)));
  }
  reduction[0] = 0;
  for (int i = 1; i < 4080; ++i) {
    const double p = std::pow(i / 4080.0, 1 / gamma);
    reduction[i] = outputSide ? std::min({4080, 16 * i, RoundHalfAway(4080 * p + 1)})
                              : std::min({255, i, RoundHalfAway(255 * p + 1)});
  }
  for (int i = 4080; i <= 4096; ++i) reduction[i] = outputSide ? 4080 : 255;
}

constexpr std::uint64_t kGammaBlockSize = 256 * 4 + 256 * 4 + 4097 * 4;

// One side's block: floats, expansion, reduction; false after a report.
bool GammaSide(double gamma, bool outputSide, std::int32_t code) {
  auto* block = static_cast<unsigned char*>(AllocateMemoryBlock(kGammaBlockSize));
  if (!block) {
    UEMemoryError(kFrameTag, code, kGammaBlockSize, nullptr);
    return false;
  }
  auto* floats = reinterpret_cast<float*>(block);
  auto* expansion = reinterpret_cast<std::int32_t*>(block + 1024);
  auto* reduction = reinterpret_cast<std::int32_t*>(block + 2048);
  FillGammaTables(floats, expansion, reduction, gamma, outputSide);
  GammaTables& g = gRenderScene.gamma;
  (outputSide ? g.outputFloat : g.inputFloat) = floats;
  (outputSide ? g.outputExpansion : g.inputExpansion) = expansion;
  (outputSide ? g.outputReduction : g.inputReduction) = reduction;
  return true;
}

// The effect settings name, for each role (program, preview, auxiliary),
// the effects channel (0 to 2) that plays it.  They carry no substitution
// flag: a map names its own channel and no other channel stands in for it.
// The render loop's EFX kind is the settings' format code, its option the
// settings' one option byte (overlay).
void SetEffectChannels(RenderScene& s) {
  std::fill(std::begin(s.efxChannelRole), std::end(s.efxChannelRole), -1);
  s.efxSubstitution = false;
  const EffectJobSettings& e = gJob.effect;
  s.EfxKind = e.active ? e.formatCode : 0;
  s.efxOption = e.active && e.overlay;
  if (e.active) {
    const std::int32_t sources[3] = {e.programSource, e.previewSource, e.auxSource};
    for (std::int32_t role = 0; role < 3; ++role) {
      const std::int32_t channel = sources[role];
      if (channel >= 0 && channel < 3 && s.efxChannelRole[channel] < 0) s.efxChannelRole[channel] = role;
    }
  }
  // Each effects channel's slot of the EFX buffers publishes its rows in the
  // set of the channel's role, which the writer reads as that object layer;
  // left as they were, every slot would share one set and one layer.  A
  // channel of no role has no maps and gets no slot.
  for (int k = 0; k < 3; ++k) gEfxBuffers.slot[k].index = s.efxChannelRole[k];
}

// What the group records and maps read of the frame that no option bit
// names: groups blur when the frame carries motion information (the blur
// records only ask for it); a frame that is shaded honours a group's vertex
// colours, outlines and forced flat shading, which a z-buffer needs none of;
// groups shade on finer grids only when the output word asks for an adaptive
// level; the layer a 'GTMP' frame renders is the one its selector names.
void SetGroupSwitches(RenderScene& s, std::int32_t secondShift) {
  const FrameOptions& o = s.options;
  s.objectBlur = s.vertexBlur = s.motionOn;
  s.vertexColours = s.drawOutlines = s.flatShading = !o.reducedMode;
  s.groupGridReduction = s.antialiasing && secondShift > 0 && s.secondFactor < s.SubsampleCount;
  s.currentLayer = s.templateLayer = gJob.glowSourceFrame ? gJob.glowSource : 0;
  s.EfxOutput = o.effectOutputFrame;
  SetEffectChannels(s);
}

}  // namespace

void HeaderOutputKinds(FrameOptions& o) {
  const bool plain = !o.effectOutputFrame && !gJob.temporaryOutput;
  o.quickTimeMovie = plain && gJob.header.quickTimeMovie;
  o.pictOutput = plain && gJob.header.pictFiles;
  o.pngOutput = plain && gJob.header.pngFiles;
  o.tgaOutput = plain && gJob.header.tgaFiles;
}

void InitFrame() {
  RenderScene& s = gRenderScene;
  s = RenderScene{};
  FrameOptions& o = s.options;
  o.effectOutputFrame = EffectFrame();
  if (o.effectOutputFrame && !gJob.effect.noEffectPath) {
    o.width = gJob.effect.width;
    o.height = gJob.effect.height;
  }
  o.outputWord = o.effectOutputFrame ? 11 : 3;
  o.antialiasFilter = o.effectOutputFrame ? 1 : 0;
  SetThresholds(o);
  HeaderOutputKinds(o);
  SetSampleWindow(s, false);
  CameraRec& c = s.camera;
  c.record.screenScale = 2.0 * o.width;
  c.projection.focal = s.SubsampleCount * c.record.screenScale;
  c.projection.inverseFocal = 1 / c.projection.focal;
  c.projection.farScale = 1e100 / c.projection.focal;
  c.projection.farScaleAspect = c.projection.farScale;
  c.inverseFocalAspect = c.projection.inverseFocal;
  c.blur = c.projection;
  s.gamma.inputFloat = s.gamma.outputFloat = ByteToUnitTable;
  ShaderInitialize();
}

void SetupScreen(std::uint32_t mode, std::uint32_t output, std::uint32_t flags, std::int32_t width, std::int32_t height,
                 std::int32_t low, std::int32_t high, float filter) {
  RenderScene& s = gRenderScene;
  FrameOptions& o = s.options;
  o.effectOutputFrame = EffectFrame();
  if (o.effectOutputFrame) {
    o.deviceCode = 4;
    if (!gJob.effect.noEffectPath) {
      width = gJob.effect.width;
      height = gJob.effect.height;
    }
    output = (output & ~0x78u) | 8u;
  } else {
    o.deviceCode = static_cast<std::int32_t>(mode & 0xF);
  }
  o.modeWord = mode;
  o.outputWord = output;
  o.renderFlags = flags;
  o.lowLevel = low;
  o.highLevel = high;
  o.filterWidth = filter;
  s.modeEnables = ~mode & 0xFE000000u;

  o.highBelowLow = high < low;
  o.highBelowLowAbove127 = o.highBelowLow && high > 127;
  o.reducedMode = o.deviceCode == 1 || o.highBelowLow;
  s.DepthOutput = o.reducedMode;
  s.antialiasing = !Bit(output, 2);
  const std::int32_t level = static_cast<std::int32_t>((flags & 0xF) + 1) & 15;

  s.shadingSwitchA = s.shadingSwitchB = s.shadingSwitchC = s.shadingSwitchD = false;
  s.shadingSwitchE = s.shadingSwitchF = false;
  s.shadowMaps = s.motionBuffer = s.overrideOption23 = false;
  s.rtShadows = s.rtReflections = s.rtRefractions = s.rtShaders = false;
  if (o.deviceCode == 0 || o.reducedMode) {
    // Nothing is shaded; a z-buffer frame may keep its level and the
    // texture and transparency switches for what it writes.
    const bool keep = o.reducedMode && Bit(flags, 5) && !Bit(flags, 12) && level != 0;
    s.shadingLevel = keep ? level : std::min(level, 1);
    s.shadingSwitchA = s.shadingSwitchD = keep;
  } else {
    const CameraPreferences& prefs = RendererPreferences();
    s.shadingLevel = level;
    s.shadingSwitchA = !Bit(flags, 12) && level >= 1;
    s.shadingSwitchB = !Bit(flags, 11) && level >= 1;
    s.shadingSwitchC = !Bit(flags, 14) && level >= 1;
    s.shadingSwitchD = Bit(flags, 5);
    s.shadingSwitchE = !Bit(flags, 15);
    s.shadingSwitchF = !Bit(flags, 10);
    s.shadowMaps = !Bit(flags, 4) && level >= 3;
    s.motionBuffer = Bit(flags, 20) && s.antialiasing && !(gJob.effect.active && gJob.effect.formatCode != 1);
    s.overrideOption23 = Bit(flags, 23);
    s.rtShadows = level >= 4 && !Bit(mode, 24) && prefs.rtShadow;
    s.rtReflections = level >= 4 && !Bit(mode, 23) && prefs.rtReflection;
    s.rtRefractions = level >= 4 && !Bit(mode, 22) && prefs.rtRefraction;
    s.rtShaders = level >= 4 && !Bit(mode, 21) && prefs.rtShader;
  }
  s.RayTracingActive = s.rtShadows || s.rtReflections || s.rtRefractions || s.rtShaders;
  s.anyShadingOption = s.shadingSwitchA || s.shadingSwitchB || s.shadingSwitchC || s.shadingSwitchD ||
                       s.motionBuffer || s.shadingLevel > 1;
  s.motionOn = Bit(flags, 19) || s.motionBuffer;
  s.background.top.on = Bit(flags, 7);
  s.background.bottom.on = Bit(flags, 13);
  s.skyOption = Bit(flags, 6);
  s.frameSeedOn = Bit(flags, 18);
  o.frameWideLimit = (flags >> 24) != 0 ? static_cast<std::int32_t>(flags >> 24) : 0x7FFFFFFF;
  // The render loop's names for the device and the frame-wide limit.
  s.RenderKind = static_cast<std::uint32_t>(o.deviceCode);
  s.MaxTransparencyLayers = static_cast<std::uint32_t>(o.frameWideLimit);

  // Sizes: the frame rectangle is kept in 16 bits.
  const bool fields = Bit(flags, 9) && o.deviceCode != 1;
  if (width == 0) width = 1;
  if (width < 0 || width > 0x7FFF) width = 0x7FFF;
  if (height == 0) height = 1;
  if (height < 0 || height > 0x7FFF) height = 0x7FFF;
  if (fields) height = std::min(height + (height & 1), 0x7FFE);
  o.width = width;
  o.height = height;
  s.filterHalfWidth = filter * 0.5f;

  o.imageKind = static_cast<std::int32_t>(output & 3);
  o.antialiasFilter = static_cast<std::int32_t>((output >> 3) & 0xF);
  o.convertTo256 = false;
  std::int32_t shift = static_cast<std::int32_t>((output >> 8) & 7);
  shift = shift == 0 ? 2 : std::min(shift, 6);
  const std::int32_t secondShift = std::min(static_cast<std::int32_t>((output >> 11) & 7), 6);
  o.fieldsRendered = o.oddFieldFirst = o.secondField = false;
  o.quickTimeMovie = o.pictOutput = o.pngOutput = o.tgaOutput = false;
  if (o.reducedMode) {
    s.antialiasing = false;
    SetFactor(s, 0, 0);
    o.imageKind = 0;
    o.bitsPerPixel = 0;
    o.levelLow = 0;
    o.levelHigh = o.levelRange = 255;
    o.fullRange = false;
  } else {
    o.fieldsRendered = fields;
    o.oddFieldFirst = o.fieldsRendered && Bit(flags, 8);
    o.secondField = o.fieldsRendered && (gJob.frameIndex & 1) != 0;
    if (o.deviceCode != 0) {
      SetFactor(s, s.antialiasing ? shift : 0, s.antialiasing ? secondShift : 0);
      o.convertTo256 = o.imageKind == 2;
      SetDepth(o, output);
      SetThresholds(o);
    } else {
      s.antialiasing = false;
      SetFactor(s, 0, 0);
      if (filter > 0 || o.imageKind < 2) o.imageKind += 4;
      o.bitsPerPixel = 1;
      s.filterHalfWidth = 0.5f;
    }
    HeaderOutputKinds(o);
    // A fields frame is written once both fields are rendered.
    if (o.fieldsRendered && !o.secondField) o.quickTimeMovie = o.pictOutput = o.pngOutput = o.tgaOutput = false;
  }
  s.randomDither = s.antialiasing && s.SubsampleCount > 1 && Bit(flags, 18);
  SetSampleWindow(s, o.deviceCode == 0 && !o.reducedMode);
  SetGroupSwitches(s, secondShift);
}

void SetupGammaTables() {
  if (UEAborted()) return;
  RenderScene& s = gRenderScene;
  GammaTables& g = s.gamma;
  const double gin = s.camera.inputGamma, gout = s.camera.outputGamma;
  const bool device = s.options.deviceCode != 0;
  g.inputOn = device && gin != 1;
  g.outputOn = device && gout != 1;
  g.remapOn = device && gin != gout;
  g.inputFloat = g.outputFloat = ByteToUnitTable;
  g.inputExpansion = g.inputReduction = g.outputExpansion = g.outputReduction = g.composed = nullptr;
  g.inputGammaExponent = -1;
  if (g.inputOn) {
    if (!GammaSide(gin, false, 4)) return;
    g.inputGammaExponent = gin / std::log(10.0);
  }
  if (g.outputOn) {
    FrameOptions& o = s.options;
    o.levelLow *= 16;
    o.levelHigh *= 16;
    o.levelRange *= 16;
    if (!GammaSide(gout, true, 5)) return;
  }
  if (g.remapOn) {
    auto* composed = static_cast<std::int32_t*>(AllocateMemoryBlock(1024));
    if (!composed) {
      UEMemoryError(kFrameTag, 6, 1024, nullptr);
      return;
    }
    composed[0] = 0;
    for (int i = 1; i < 255; ++i)
      composed[i] = std::min(255, RoundHalfAway(255 * std::pow(std::pow(i / 255.0, gin), 1 / gout) + 1));
    composed[255] = 255;
    g.composed = composed;
  }
}
