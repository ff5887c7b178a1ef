#pragma once
// The GI frames' box: white walls with a red wall on the left and a green
// one on the right, lit by a point light under the ceiling, 64 x 48.  The
// GI tests render it, and the GI benchmarks time its evaluation.
#include <string>
#include <vector>

#include "gi_cgil_builder.h"
#include "glass_scene.h"

namespace gi_box {

constexpr int kWidth = 64, kHeight = 48;

struct Options {
  bool mirror = false;              // the back wall is a mirror
  bool panel = false;               // a low red panel stands on the floor in the middle, its red face to the
                                    // mirror and the light, hiding the floor behind it
  const GATRRecord* floor = nullptr;  // the floor's material when given
};
std::vector<glass_scene::SceneObject> Objects(const Options& options = {});
std::vector<LightFields> Lights();
// The frame of the objects under the lights, with the 'cgil' record when given.
glass_scene::Frame Frame(const std::vector<LightFields>& lights, const CgilValues* gi);

}  // namespace gi_box
