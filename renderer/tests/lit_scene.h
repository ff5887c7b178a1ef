#pragma once
// The tests' lit scene: a grey (0.8) ground, an opaque cube above it, an
// ambient light of 0.1 and the lights given, as a 'MAIN' frame of 160 x 120
// with antialiasing level 2 rendered to a 32-bit PNG.
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "record_bodies.h"

namespace lit_scene {

constexpr int kWidth = 160, kHeight = 120;
// Eye space: x right, y down, z away from the eye (100 pixels per unit at
// depth 1).  The ground lies at y = 1.5 from z = 3 to 13; the cube spans
// x -0.5 .. 0.5, y 0 .. 1 and z 5.5 .. 6.5, half a unit above the ground.
constexpr double kGroundY = 1.5;

// Writes the scene's object file (the ground and the cube) to `path`; their
// FORM offsets.  With cells above 1 the scene is the ground alone, a grid of
// cells x cells quadrilaterals with vertex normals, and the cube only when
// `cube` is set.
std::vector<std::int64_t> WriteScene(const std::string& path, int cells = 1, bool cube = false);
// Writes the scene's object file into `folder` and returns the job, whose
// frame goes to folder + "frame.png"; `effects` are the frame's records
// between the background and the objects (such as 'cgil'); the ground takes
// `floorAttributes` as its attribute records when given (a glossy one, say).
ControlJobFile Job(const std::string& folder, const std::vector<LightFields>& lights,
                   const std::vector<std::uint8_t>& effects = {},
                   const std::vector<std::uint8_t>& floorAttributes = {});
// A job of one frame per light set, frame k (from 1) to folder + "frame<k>.png":
// the table holds the folder, the scene, the frames, then the files named in
// `more` (from index 2 + the frame count).  With floorCells above 1 the
// scene is the ground alone as such a grid, with room for vertex colours.
// The ambient light has the intensity given.
ControlJobFile Frames(const std::string& folder, const std::vector<std::vector<LightFields>>& frames,
                      const std::vector<std::string>& more = {}, int floorCells = 1, float ambient = 0.1f);
// How the frame is rendered: the render options' output and flags words and
// thresholds, the camera's output gamma and the background.  By default true
// colour, 32 bits, antialiased, shading level 4 (ray-traced shadows).
struct Look {
  std::uint32_t output = 3 | (4u << 14);
  std::uint32_t flags = 3;
  std::int32_t low = 0, high = 255;
  float gammaOut = 1;
  BackgroundFields background;
  // The frame's records between the background and the objects.
  std::vector<std::uint8_t> effects;
};
// The scene at another size: the ground as a grid of cells x cells
// quadrilaterals under the cube, in a frame of width x height that shows what
// the 160 x 120 frame shows; the frame goes to folder + "frame.png".
ControlJobFile ScaledJob(const std::string& folder, const std::vector<LightFields>& lights, int cells, int width,
                         int height, const Look& look = {});
// A light of the kind, with ray-traced shadows and the given light flags,
// shining down (its z axis along eye +y) from the point; its fields are the
// caller's.
LightFields Light(std::int32_t kind, std::uint32_t flags, double x, double y, double z);
// A spot of colour 1 straight down from (0, -2, 9) with a cone of 60
// degrees, carrying the map as its 'RMAP' record (its light texture).
LightFields MappedSpot(const MapFields& map);
// A point light whose light ends at `range`.
LightFields PointLight(double x, double y, double z, float range);
// A point light 2.5 above the ground at (x, -1, 6) that lights through 10^6
// photons: its 'PHMP' record with the flags, near distance 3, no bounce and
// lookup radii 0.1 (the file-table index with flag 0x10).
LightFields PhotonPointLight(std::int32_t flags, std::int32_t fileIndex = 0, double x = 0);

// The light with the bake settings of its 'PHGR' record: bake step, Edge
// Subdivision Max and the edge display (in green).
LightFields WithBake(LightFields light, float step, std::int32_t edgeSubdivisionMax, bool showEdges = false);

// A one-sided rectangular light w x h over the cube's centre at (0, y, 6),
// shining down, with the sample counts of its 'AREA' record.
LightFields AreaLight(float width, float height, std::int32_t samples, std::int32_t secondary, double y = -1.5);

// The light with an 'AREA' record before its other records: a two-sided
// square of the size given, with one cell.
LightFields WithArea(LightFields light, float size);

}  // namespace lit_scene
