// The background colour of a ray that leaves the scene.
#include <cmath>

#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/services/errors/UError.h"

// Starts c from the plain background colour with c[0] at 1, then hands it to the gradients and
// last to the layers, so each step works on what the earlier ones left.
void CalcRayBackground(float c[4], float x, float y, float z, void* argument1, void* argument2) {
  const RenderScene& s = gRenderScene;
  const BackgroundRec& b = s.background;
  c[0] = 1;
  c[1] = ByteToUnitTable[b.colour.red];
  c[2] = ByteToUnitTable[b.colour.green];
  c[3] = ByteToUnitTable[b.colour.blue];
  if (b.top.on || b.bottom.on) {
    const Matrix4& m = s.camera.viewMatrix;
    float w[3];
    for (int i = 0; i < 3; ++i) w[i] = static_cast<float>(m[i][0] * double(x) + m[i][1] * double(y) + m[i][2] * double(z));
    const float l2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    const float u = w[1] * ReciprocalLength(l2);
    // Both gradients take 1 at the horizon and fall to 0 straight up or down: u = 0.25 gives the
    // top 0.75, and u = -0.25 gives the bottom 0.75.
    if (b.top.on) GradientColour(b.top, u <= 0 ? 1.0f : 1 - std::fabs(u), c);
    if (b.bottom.on && u < 0) GradientColour(b.bottom, u + 1, c);
  }
  // The division by z below needs z above 0; written this way, the test also turns away a NaN.
  if (!s.backgroundLayers || !(z > 0)) return;
  const auto k = static_cast<float>(s.camera.projection.focal / (double(s.SubsampleCount) * z));
  const float X = s.options.width * 0.5f + x * k;
  const float Y = s.options.height * 0.5f + y * k;
  for (BackgroundLayer* layer = s.backgroundLayers; layer && !UEAborted(); layer = layer->next)
    SampleBackgroundLayer(layer, c, layer->scaleX * X + layer->offsetX, layer->scaleY * Y + layer->offsetY,
                          layer->values, argument1, argument2);
}
