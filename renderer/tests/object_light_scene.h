#pragma once
// The tests' object-light scenes: a grey floor at y = 1.5 and luminous
// models above it that are portals of the frame's one light, in a frame of
// 128 x 128 (antialiasing level 2, ray-traced shadows) under an ambient light
// of 0.1, written as a control file with its object file.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"

namespace object_light_scene {

constexpr int kSize = 128;

struct Model {
  std::vector<std::array<float, 3>> points;
  std::vector<std::array<std::uint32_t, 4>> faces;  // 1-based, 0 ends a triangle
  std::array<std::uint8_t, 3> colour = {204, 204, 204};
  std::array<std::uint8_t, 3> luminous = {0, 0, 0};  // the luminous colour; black for none
  std::array<std::uint8_t, 3> reflectivity = {0, 0, 0};
  bool portal = false;                                // a portal of the light
  std::vector<std::uint8_t> records;                  // further override records (after 'GATR')
};

// The floor, 40 units wide from z = 3 to 13.
Model Floor();
// A white luminous 1 x 1 square at height y (eye space, y down) over (0, y, 6), facing down.
Model Square(float y = -1.5f);
// A white luminous ball of 12 facets (four triangles at each pole, four
// quadrilaterals around) of radius 0.5 about (0, 0.5, 6), facing out.
Model Ball();
// A luminous quadrilateral whose corners lie on one line (the group keeps
// no facet of it), and a luminous triangle facing down whose normal
// ((c1 - c0) x (c2 - c1)) is shorter than 1e-5.
Model FlatSquare();
Model Speck();
// The frame's job, writing folder + "scene.fact"; the frame goes to folder +
// "frame.png".  File-table entry 3 is the tests' probe shader.  The lights
// in `more` follow the frame's light.
ControlJobFile Job(const std::string& folder, const std::vector<Model>& models, const LightFields& light,
                   const std::vector<LightFields>& more = {});
// A rectangular area light 1 x 1 over (0, y, 6) shining down, with its
// sample counts, emitting by the cosine from its face as a surface does.
LightFields RectangleLight(std::int32_t samples, float y = -1.5f);
// The same light taking its facets from its portal groups.
LightFields ObjectLight(std::int32_t samples);
// The light lighting through photons that stand for its direct light (photon mode 3).
LightFields WithPhotons(LightFields light);

// The probe shader (renderer/tests/shaders/probe_shader.h) returning the
// diffuse light its point receives, as the model's override record; with
// `highlights`, a highlight shader adding (as its second added colour) the
// light of the lights that give the point highlights, by their cosine.
std::vector<std::uint8_t> LightProbeShader(bool highlights = false);

// The mean red level of the rows given over the columns given.
double MeanRed(const std::vector<std::uint8_t>& rgba, int firstRow, int lastRow, int firstColumn, int lastColumn);

}  // namespace object_light_scene
