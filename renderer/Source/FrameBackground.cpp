// The background record of a frame: background colour, fog, background
// scale and the two gradients.
#include <algorithm>
#include <utility>

#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameRecords.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

// Reads the background record from the control file in a fixed order and turns it into values
// ready for shading. ReadBackgroundColor does the reading and stores the results in
// gRenderScene.background, from which FogAmount later works out the fog at a depth. The camera
// projection, frame size, subsample count and gamma tables must be set before the read, because
// the derived values use them.
ARGB ReadColour() {
  ARGB c{};
  ReadBlock(gControlFile, &c, 4);
  return c;
}

void ToReals(const ARGB& c, float out[3]) {
  out[0] = ByteToUnitTable[c.red];
  out[1] = ByteToUnitTable[c.green];
  out[2] = ByteToUnitTable[c.blue];
}

void ReadGradient(BackgroundGradient& g) {
  g.exponent = ReadReal(gControlFile);
  float c1[3], c2[3];
  ToReals(ReadColour(), c1);
  ToReals(ReadColour(), c2);
  for (int k = 0; k < 3; ++k) {
    g.colour2[k] = c2[k];
    // Storing the difference lets a blend run as colour2 + difference * t, which gives the first
    // colour at t = 1.
    g.difference[k] = c1[k] - c2[k];
  }
}

// The gradients' screen-to-view constants over pixel columns and rows, and
// the steps of the view direction's vertical component.
void GradientConstants(BackgroundRec& b) {
  const RenderScene& s = gRenderScene;
  const CameraProjection& p = s.camera.projection;
  const double W = s.options.width, H = s.options.height, U = s.SubsampleCount;
  const double k = p.inverseFocal, a = p.inverseAspect;
  // Columns are scaled by the subsample count: with W = 640, U = 2 and no offset, a0 is -640k and
  // a1 is 2k, so column 320 comes out as 0, the centre.
  b.a0 = -(W * 0.5 * U + p.offsetX) * k;
  b.b0 = -(H * 0.5 * U + p.offsetY) * a * k;
  b.a1 = U * k;
  b.b1 = U * a * k;
  b.hx = b.a1 * s.camera.viewMatrix[1][0];
  b.hy = b.b1 * s.camera.viewMatrix[1][1];
}

}  // namespace

void ReadBackgroundColor() {
  if (UEAborted()) return;
  RenderScene& s = gRenderScene;
  BackgroundRec& b = s.background;
  UFFileRec* f = gControlFile;
  b.colour = ReadColour();
  b.colour.alpha = 255;
  b.fogKind = ReadLong(f);
  ToReals(ReadColour(), b.fogColour);
  float start = ReadReal(f), end = ReadReal(f);
  float startAmount = ReadReal(f), endAmount = ReadReal(f);
  b.scale = ReadReal(f);
  // Written as a negation so that a NaN also becomes 1.
  if (!(b.scale > 1)) b.scale = 1;
  // The `on` flags must be set before the call, as they say whether the gradients' data is in the
  // stream. They are switched off only after reading; doing so earlier would leave those bytes
  // unread.
  const bool topAsked = b.top.on, bottomAsked = b.bottom.on;
  if (topAsked) ReadGradient(b.top);
  if (bottomAsked) ReadGradient(b.bottom);
  if (UEAborted()) return;

  // The amounts are exchanged along with the distances, so each stays with its own depth.
  if (end < start) {
    std::swap(start, end);
    std::swap(startAmount, endAmount);
  }
  b.fogStart = start;
  b.fogStartAmount = startAmount;
  b.fogAmountRange = endAmount - startAmount;
  // Equal distances make the fog a step at that depth rather than an
  // infinite slope (which turns a depth right at the start into a NaN).
  b.fogStep = end == start;
  b.fogInverseRange = b.fogStep ? 0 : 1 / (end - start);

  if (gJob.glowSourceFrame || !s.camera.projection.perspective) b.top.on = b.bottom.on = false;
  if (b.top.on || b.bottom.on) {
    GradientConstants(b);
    s.perPixelBackground = true;
  }

  // The weights add up to 4096, so white stays 255 and the result is always a valid byte; pure red
  // gives 76. It is taken before the remap, which then applies to it once.
  b.grey = (1225 * b.colour.red + 2404 * b.colour.green + 467 * b.colour.blue) >> 12;
  if (const std::int32_t* remap = s.gamma.composed) {
    b.colour.red = static_cast<std::uint8_t>(remap[b.colour.red]);
    b.colour.green = static_cast<std::uint8_t>(remap[b.colour.green]);
    b.colour.blue = static_cast<std::uint8_t>(remap[b.colour.blue]);
    b.grey = remap[b.grey];
  }
}

float FogAmount(float depth) {
  const BackgroundRec& b = gRenderScene.background;
  // With start 100, end 300 and amounts 0.2 and 0.8, depth 150 gives t = 0.25 and fog 0.35. In the
  // step case a depth equal to the start already gets the end amount.
  const float t = b.fogStep ? (depth < b.fogStart ? 0.0f : 1.0f)
                            : std::clamp((depth - b.fogStart) * b.fogInverseRange, 0.0f, 1.0f);
  return b.fogStartAmount + b.fogAmountRange * t;
}
