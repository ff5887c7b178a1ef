#pragma once
// Stand-ins for services of render stages that are not built yet.  Each
// goes when its stage lands with the real function.
#include <cstdint>
#include <functional>
#include <vector>

struct GroupRec;
struct UFFileRec;

// Map results of shader calls (ApplyMapResult) and the mask value that
// BlendMaskValue answers.
struct MapResultDouble {
  int calls = 0;
  float block[4] = {0, 0, 0, 0};
  std::uint32_t kindWord = 0;
  std::uint32_t blend = 0;
  float maskValue = 1;
};
extern MapResultDouble gMapResults;

// Samples of the background's image layers taken.
extern int gSampledLayers;
