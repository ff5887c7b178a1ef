// The planar look-up that the sky's flat images take.
#include "renderer/Source/MapFilters.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/TextureMap.h"

void SampleMapAt(TextureMapRec* map, float out[4], float u, float v, float filterX, float filterY,
                 std::uint32_t* sampling, float scale) {
  out[0] = 1, out[1] = out[2] = out[3] = 0;
  CalcMapSkyColorAlpha(map, out, u, v, filterX, filterY, sampling);
  for (int k = 1; k < 4; ++k) out[k] *= scale;
}
