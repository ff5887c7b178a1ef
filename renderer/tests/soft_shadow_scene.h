#pragma once
// What the soft-shadow frames share, in process and through the renderer
// process: the lit scene's soft-shadow lights, a GI area light with its
// 'cgil' records, and the measures read off a frame along the row of ground
// under the cube's centre.
#include <cstdint>
#include <functional>
#include <vector>

#include "frame_builder.h"

namespace soft_shadow_scene {

// A rectangular area light w x h over the cube, `samples` for every point.
LightFields AreaLight(float w, float h, std::int32_t samples);
// A light with a soft-shadow size (radius, or degrees for a parallel light)
// and samples per side; its 'OPTM' record gives it soft-shadow data.
LightFields SoftLight(std::int32_t kind, float size, std::int16_t perSide, const std::vector<std::uint8_t>& optm);
// An 'OPTM' body: the optimisation amount and the quality level.
std::vector<std::uint8_t> Optimise(float amount, std::int32_t quality);
// A 4 x 4 area light that lights the scene through the GI ('LFL2' bit 0),
// and the frame's 'cgil' records that turn the GI on.
LightFields GIAreaLight();
std::vector<std::uint8_t> BounceGI();

// A frame of the lit scene as RGBA bytes and the view that shows it: the
// 160 x 120 frame's view at another size keeps 100 pixels per unit at depth
// 1 per 160 columns.
struct Frame {
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  int Green(int x, int y) const { return rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4 + 1]; }
  double Scale() const { return 100.0 * width / 160; }
  // The row of ground under the cube's centre (z = 6).
  int ShadowRow() const { return int(height / 2 + Scale() * 1.5 / 6); }
  std::vector<int> Row() const;
};

// Columns from the row's centre to the right over which it climbs from 10 %
// to 90 % of its rise: the penumbra's width.
int Ramp(const std::vector<int>& row);
// The ground's light at column x of the shadow row under a w x w area light
// 3 above it, against a tiny light's at its centre, when nothing is in the
// way: the mean cosine over the rectangle against the cosine to its centre.
double UnoccludedRatio(const Frame& frame, int x, double w);

// Renders the lit scene under the lights on the threads given, with the
// frame's effect records (such as 'cgil'); a failed render fails the test.
using Render = std::function<Frame(const std::vector<LightFields>& lights, int threads,
                                   const std::vector<std::uint8_t>& effects)>;
// The checks that every way of rendering passes.
// An umbra under the cube under a 1 x 1 and a 4 x 4 light, the larger one's
// penumbra wider along the shadow row.
void ExpectPenumbraWidensWithLightSize(const Render& render);
// The ground far from the cube within 5 % of its unoccluded light.
void ExpectFarGroundUnoccluded(const Render& render);
// A radial light of radius 1 and a parallel light of 2 degrees: an umbra,
// and a penumbra no narrower than a tiny light's.
void ExpectRadialAndParallelLightsSoft(const Render& render);
// The same bytes on a second run and on 8 threads instead of 1.
void ExpectSameOnEveryRunAndThreadCount(const Render& render);
// A GI frame lit by a GI area light: the ground beside the cube brighter
// than without it, under the cube darker than beside it.
void ExpectGIAreaLightLights(const Render& render);

}  // namespace soft_shadow_scene
