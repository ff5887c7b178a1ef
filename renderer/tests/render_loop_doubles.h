#pragma once
// Stand-ins for the stages around the render loop that are not built yet:
// the output entry points and the third pass, the lit shading and the painters of later layers.  They
// record what the loop handed them.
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
  // Lit shading: InitUV calls, CalcColor calls in the first layer and in
  // later ones, later-layer painter calls.
  int initUV = 0, firstLayerColours = 0, laterLayerColours = 0, transPainter = 0;
  // Runs after each WriteImage (a test arms a cancel there).
  std::function<void()> afterWrite;
};
extern RenderLoopDouble gLoop;

// The colour CalcColor gives subpixel (x, y) of a facet: the facet's colour
// with its blue byte marked by the position, so misplaced writes show.
std::uint32_t DoubleShade(const void* facet, std::int32_t x, std::int32_t y);
