// A classic shader for the preview tests that checks every call is handed a
// fresh record and surface: the words the preview sets for each pixel (the
// pointers, the needs and flags, the results, the point and its neighbours)
// and the whole surface as the first call saw it.  It answers green for a
// fresh call and red for one that saw what an earlier call left, then
// scribbles over all of those words.  It does its own lighting, so the
// answer is the pixel.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>

#include "animator/plugin_host/shader_preview.h"
#include "plugins/abi/plugin_records.h"

#define SHADER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

constexpr std::uint32_t kFlags = kShaderUsesLighting;

struct Instance {
  bool seen = false;
  float surface[shader_surface::kWords];
};

bool All(const float* v, int n, float value) {
  for (int i = 0; i < n; ++i)
    if (v[i] != value) return false;
  return true;
}

bool Fresh(const ShaderCallRecord* r, Instance* own) {
  if (!r->hostLight || !r->sample || !r->surface || r->matrix != r->placement || r->needs != 0 ||
      r->resultFlags != kFlags)
    return false;
  if (!All(r->displacement, 3, 0) || !All(r->bump, 3, 0) || r->scalar != 1 || !All(r->colour, 3, 0) ||
      !All(r->addedColour, 3, 0) || r->mapCoverage != 1 || !All(r->mapColour, 3, 0))
    return false;
  if (r->point[2] != 0 || r->neighbourX[1] != r->point[1] || r->neighbourX[2] != 0 ||
      !(r->neighbourX[0] > r->point[0]) || r->neighbourY[0] != r->point[0] || r->neighbourY[2] != 0 ||
      !(r->neighbourY[1] < r->point[1]))
    return false;
  if (!own->seen) {
    std::memcpy(own->surface, r->surface, sizeof own->surface);
    own->seen = true;
  }
  return std::memcmp(own->surface, r->surface, sizeof own->surface) == 0;
}

void Scribble(ShaderCallRecord* r) {
  for (int w = 0; w < shader_surface::kWords; ++w) r->surface[w] = 7;
  for (float* v : {r->displacement, r->bump, r->mapColour, r->point, r->neighbourX, r->neighbourY})
    for (int k = 0; k < 3; ++k) v[k] = 7;
  r->mapCoverage = 7;
  r->instanceData = nullptr;
  r->hostLight = nullptr;
  r->sample = nullptr;
  r->surface = nullptr;
  r->matrix = nullptr;
  r->needs = r->resultFlags = ~0u;
}

}  // namespace

SHADER_ENTRY std::int32_t TWShaderInformation(ShaderInfoBlock* block) {
  block->needs = 0;
  block->resultFlags = kFlags;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderInitialize(ShaderInitBlock* block) {
  void* own = block->hostMalloc(sizeof(Instance));
  if (!own) return 1;
  block->instanceData = new (own) Instance;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderFinish(ShaderFinishBlock* block) {
  block->hostFree(block->instanceData);
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderShade(ShaderCallRecord* r) {
  auto* own = static_cast<Instance*>(r->instanceData);
  const bool fresh = own && Fresh(r, own);
  if (own) Scribble(r);
  r->scalar = 1;
  std::fill(std::begin(r->addedColour), std::end(r->addedColour), 0.0f);
  r->colour[0] = fresh ? 0 : 1, r->colour[1] = fresh ? 1 : 0, r->colour[2] = 0;
  return 0;
}
