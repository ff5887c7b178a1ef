#include "renderer/Source/GI/GlossyRays.h"

#include <cmath>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/RayArray.h"

void GetNumGlossy(CRayArray* array, const GIBufferSettings& s, bool main) {
  array->glossyCount = 0;
  if (!s.glossyEnabled || (s.glossySky == 0 && s.glossyReverse == 0)) return;
  if (main) {
    if (s.rayCount != 0) array->glossyCount = s.glossyRays;
    return;
  }
  if (s.secondaryRays == 0 || s.rayCount <= 0) return;
  array->glossyCount = static_cast<std::int32_t>(
      std::ceil(s.glossyRays * std::sqrt(double(array->baseCount) / double(s.rayCount))));
}
