#pragma once
// A textured square: "square.fact" (one white quadrilateral, corners +-1 in
// x and y) 4 units in front of the camera under white ambient light, with a
// colour map (channel 10) of an 8 x 8 checker "checker.img" projected flat
// along z, one colour of 4 x 4 texels to each quarter of the square.  64 x 64
// into frame.png.
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "record_bodies.h"

// The checker's colours: its top rows red and green, its bottom rows blue
// and yellow.
extern const std::uint8_t kCheckerColours[2][2][3];

void SaveFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// The square of the given colour with the given override records (maps on
// file 3, the job folder's `mapName`); shading flags and information flags
// as the render options and object records take them.
struct SquareScene {
  std::string mapName = "checker.img";
  Colour colour{255, 255, 255, 255};
  std::vector<std::uint8_t> records;
  std::uint32_t shading = 0;
  std::uint32_t info = 0x400000;
  // Lights beside the ambient light; without them the ambient light is white.
  std::vector<LightFields> lights;
  // Paths for the file table after the map (from index 4).
  std::vector<std::string> moreFiles;
  // The frame's size in pixels and the square's half side in model units.
  std::int32_t width = 64, height = 64;
  float halfSide = 1;
  // A frame of depths instead of colours (a high level below the low one),
  // written in the suite's own format to "frame.img".
  bool depthFrame = false;
  // The output word of a frame of colours: antialiased by default.
  std::uint32_t output = 3 | (4u << 14);
  // The square's placement frame by frame, frame k (from 1) into
  // "frame<k>.png"; none: one frame 4 units in front into "frame.png".
  std::vector<Matrix4Values> places;
};

// The scene's job in the folder `job` (which gets its object file).
ControlJobFile SquareJob(const std::string& job, const SquareScene& scene);
// The white square under white ambient light with the map, on the checker
// it writes into the folder.
ControlJobFile TexturedSquareJob(const std::string& job, const MapFields& map);
// The square of SquareJob, half a unit across, of the facet alpha given,
// 64 x 48, carrying for each name a map of opacity 0.6 over it whose
// picture (written here) has that name: an effect job of the block (as the
// animation program writes it) into frame.png, antialiased or not.
ControlJobFile EffectSquareJob(const std::string& job, const std::vector<std::uint8_t>& block,
                               const std::vector<std::string>& mapNames, std::uint8_t alpha, bool antialiased);
// The checker over the square: texels 0..8 for model x and y -1..1, the
// square at depth 0.5 of the map's range.
MapFields SquareChecker();
