#pragma once
// Stand-ins for the stages around the render loop that are not built yet:
// the output entry points and the third pass.  They record what the loop handed them.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

struct ShadeContext;

struct RenderLoopDouble {
  int opens = 0, closes = 0, thirdPasses = 0;
  // Per slab handed to ThirdPass: the subpixel rectangle's top and height.
  std::vector<std::pair<std::int32_t, std::int32_t>> slabs;
  // Pixel bands handed to WriteImage: top and bottom.
  std::vector<std::pair<std::int32_t, std::int32_t>> written;
  // The colour rows handed to ThirdPass, by absolute subpixel row, and how
  // often an overlapping row came back with other bytes.
  std::map<std::int32_t, std::vector<std::uint8_t>> colourRows;
  int overlapMismatches = 0;
  // Subpixels whose colour word is not their facet's colour (flat frames).
  int flatMismatches = 0;
  bool checkFlat = false;
  std::set<const void*> facets;  // the scene's facets, for the flat check
  // Runs after each WriteImage (a test arms a cancel there).
  std::function<void()> afterWrite;
};
extern RenderLoopDouble gLoop;
