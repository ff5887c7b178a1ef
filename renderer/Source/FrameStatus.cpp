// The frame's lines of the status display: its render settings once the
// render options are read (phase 3) and its figures once it is prepared
// (phase 6).
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/text/PString.h"

namespace {

// Turns the state held in gRenderScene into the text of the numbered status items, and reads the
// scene without changing it. HeaderStatusInfo writes the settings, FrameStatusInfo the figures of
// the prepared frame, and both end with SetStatusLine. Items 167 to 171 are shared: the first call
// writes Enabled or Disabled, and the second replaces the text with a count where the switch is
// on, so the header call has to come first. The helpers in between each choose the wording of one
// item from the scene's options, colours or levels.
void Text(int k, const char* text) { SetStatusItem(k, PS(text)); }

const char* Enabled(bool on) { return on ? "Enabled" : "Disabled"; }

// The names begin with a space because they are appended to the "4x4" of the sub-sample count. The
// tests against 255 suit levels on the 0 to 255 scale; SetupGammaTables multiplies the levels by
// 16 when output gamma is on, so call this before it.
const char* SamplingName() {
  const RenderScene& s = gRenderScene;
  const FrameOptions& o = s.options;
  if (o.antialiasFilter == 3 && o.levelLow < 255 && o.levelHigh > 0) return " Adaptive";
  // SetThresholds gives filter 1 a low level of 255, which falls through to Average; filters other
  // than 1 and 3 get 0 and read as Oversample.
  if (s.antialiasing && o.levelLow != 255) return " Oversample";
  return " Average";
}

const unsigned char* ImageType() {
  const FrameOptions& o = gRenderScene.options;
  // For device 0 the kind comes from the raw output word, since SetupScreen may add 4 to imageKind
  // there and the sum would run past the four names.
  const std::uint32_t kind = o.outputWord & 3;
  if (o.deviceCode == 0) {
    static const char* const kBlackAndWhite[4] = {"B&W Edges Only", "B&W Filled Edges", "B&W Dithered",
                                                  "B&W Summation"};
    return PS(kBlackAndWhite[kind]);
  }
  if (o.deviceCode == 1) return PS("Z Buffer");
  if (o.deviceCode < 4 || o.deviceCode > 7) return PStrConcat(PS("Dev="), PStrLongStr(o.deviceCode));
  if (o.imageKind == 1) return PS("256 Shades");
  if (o.imageKind != 3) return PS("256 Colors");
  // Kind 3 is split by the depth SetDepth chose: 16, 24 or 32 bits.
  return PS(o.bitsPerPixel == 16 ? "Thousands" : o.bitsPerPixel == 24 ? "Millions" : "Millions+");
}

// Levels 2 and 3 share a name although shadow maps need level 3; a level above 4 is shown as its
// number.
const unsigned char* LevelName(std::int32_t level) {
  switch (level) {
    case 0: return PS("Wireframe");
    case 1: return PS("Flat Shading");
    case 2:
    case 3: return PS("Phong Shading");
    case 4: return PS("Ray Traced");
    default: return PStrLongStr(level);
  }
}

// Names the eight colours whose channels are all 0 or 255; anything else is a Shade when the
// channels are equal, otherwise a Color.
const char* ColourName(ARGB c) {
  auto pure = [](std::uint8_t v) { return v == 0 || v == 255; };
  if (pure(c.red) && pure(c.green) && pure(c.blue)) {
    static const char* const kNames[8] = {"Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"};
    // Red counts 4, green 2 and blue 1, in step with the order of the names: 255, 255, 0 gives 6,
    // Yellow.
    return kNames[(c.red ? 4 : 0) | (c.green ? 2 : 0) | (c.blue ? 1 : 0)];
  }
  return c.red == c.green && c.green == c.blue ? "Shade" : "Color";
}

const unsigned char* AmbientText() {
  const float* e = gRenderScene.environmentColour;
  if (e[0] == 0 && e[1] == 0 && e[2] == 0) return PS("None");
  if (e[0] != e[1] || e[1] != e[2]) return PS("Color");
  // The three channels are equal here, so one stands for all: 0.25 shows as 25%.
  return PStrConcat(PStrLongStr(static_cast<std::int32_t>(std::lround(e[0] * 100.0))), PS("%"));
}

const unsigned char* FogText() {
  const RenderScene& s = gRenderScene;
  const BackgroundRec& b = s.background;
  if (b.fogKind == 0) return PS("Off");
  const char* target = "to Color";
  // This switch is tested first, so the background colour is not compared when it is on.
  if (s.shadingSwitchF) {
    target = "to Alpha";
  } else {
    const float back[3] = {b.colour.red / 255.0f, b.colour.green / 255.0f, b.colour.blue / 255.0f};
    // The floats are compared exactly, so a fog colour even one rounding step away from byte / 255
    // reads as "to Color".
    if (b.fogColour[0] == back[0] && b.fogColour[1] == back[1] && b.fogColour[2] == back[2]) target = "to Background";
  }
  return PStrConcat(PS(b.fogKind == 1 ? "Cue " : "Fog "), PS(target));
}

void Count(int k, std::uint32_t n) { SetStatusItem(k, PStrNumericalStr(static_cast<std::int32_t>(n))); }

}  // namespace

void HeaderStatusInfo() {
  const RenderScene& s = gRenderScene;
  const std::int32_t U = s.SubsampleCount;
  if (U == 1) {
    Text(157, "None");
  } else {
    SetStatusItem(157, PStrConcat(PStrNumericalStr(U), PS("x"), PStrNumericalStr(U), PS(SamplingName())));
  }
  // SetFactor makes secondFactor the ratio of the two grids, so the division gives back the
  // coarser one: shifts 4 and 2 give 16 / 4, shown as 4x4.
  const std::int32_t level = U / std::max(s.secondFactor, 1);
  SetStatusItem(158, PStrConcat(PStrNumericalStr(level), PS("x"), PStrNumericalStr(level)));
  SetStatusItem(161, ImageType());
  SetStatusItem(162, LevelName(s.shadingLevel));
  const FrameOptions& o = s.options;
  Text(160, !o.fieldsRendered ? "Off" : o.oddFieldFirst ? "Odd Field" : "Even Field");
  Text(167, Enabled(s.shadingSwitchC));
  Text(168, Enabled(s.shadingSwitchD));
  Text(169, Enabled(s.shadowMaps));
  Text(170, Enabled(s.shadingSwitchA));
  Text(171, Enabled(s.shadingSwitchB));
  SetStatusLine();
}

void FrameStatusInfo() {
  const RenderScene& s = gRenderScene;
  const FrameCounters& n = s.counters;
  UpdateFreeMemoryInfo();
  SetStatusItem(156, PStrConcat(PStrLongStr(s.options.width), PS("x"), PStrLongStr(s.options.height)));
  SetStatusItem(159, PStrFloatStr(s.camera.projection.aspect, 2));
  Text(165, ColourName(s.background.colour));
  Text(163, s.camera.projection.perspective ? "On" : "Off");
  SetStatusItem(166, AmbientText());
  SetStatusItem(164, FogText());
  std::uint32_t blending = 0, transparent = 0;
  for (const GroupRec* g = s.firstGroup; g; g = g->next) {
    // Bits 28 and 14 are counted independently, so one group can add to both figures.
    if (g->attributeFlags & (1u << 28)) ++blending;
    if (g->attributeFlags & (1u << 14)) ++transparent;
  }
  // A count is written only for a switch that is on; the others keep the Disabled text from
  // HeaderStatusInfo.
  if (s.shadingSwitchD) Count(168, transparent);
  if (s.shadowMaps) Count(169, n.shadows);
  if (s.shadingSwitchC) Count(167, blending);
  if (s.shadingSwitchA) Count(170, n.textureMaps);
  if (s.shadingSwitchB) Count(171, n.reflectionMaps);
  // The position in this array sets the item number, from 172 for the lights to 189 for
  // facetTotal. Inserting or removing an entry shifts every later figure, and the constant 0 holds
  // the place of item 186.
  const std::uint32_t figures[] = {n.lights,
                                   n.groupsLive,
                                   n.coordsProjected,
                                   n.facetsKept,
                                   n.facetsKeptByKind[0],
                                   n.facetsKeptByKind[1],
                                   n.facetsKeptByKind[2],
                                   n.facetsKeptByKind[3],
                                   n.complexPolygons,
                                   n.groupsRemoved,
                                   n.quadsSplit,
                                   n.facetsCulled,
                                   n.facetsClipped,
                                   n.facetsPartlyClipped,
                                   0,
                                   n.quadsSplit,
                                   n.coordTotal,
                                   n.facetTotal};
  int k = 172;
  for (std::uint32_t v : figures) Count(k++, v);
  SetStatusLine();
}
