// A classic shader for the preview tests that rewrites the surface it is
// handed, differently in each quadrant of the preview's square, so that the
// built-in lighting reads words the shader changed:
//   upper right  a duller highlight (exponent 20) and a knee of 0.5;
//   lower right  an orange surface, a highlight tinted by it, half mixed
//                with the shader's colour;
//   lower left   a back colour and a diffuse power of 2, with the normal
//                tilted far enough for part of the quadrant to face away;
//   upper left   (under the light) the surface as handed in.
// Its parameters may turn the rewriting off, or move its point.
#include <cstdint>
#include <cstring>

#include "animator/plugin_host/shader_preview.h"
#include "animator/plugin_host/tests/shaders/surface_shader.h"
#include "plugins/abi/plugin_records.h"

#define SHADER_ENTRY extern "C" __attribute__((visibility("default")))

namespace ss = shader_surface;

SHADER_ENTRY std::int32_t TWShaderInformation(ShaderInfoBlock* block) {
  block->needs = 0;
  block->resultFlags = kShaderBumpResult;
  return 0;
}

// The instance: a copy of the parameters.
SHADER_ENTRY std::int32_t TWShaderInitialize(ShaderInitBlock* block) {
  SurfaceShaderParameters p;
  if (block->data && block->dataSize == static_cast<std::int32_t>(sizeof p)) std::memcpy(&p, block->data, sizeof p);
  auto* own = static_cast<SurfaceShaderParameters*>(block->hostMalloc(sizeof p));
  if (!own) return 1;
  *own = p;
  block->instanceData = own;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderFinish(ShaderFinishBlock* block) {
  block->hostFree(block->instanceData);
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderShade(ShaderCallRecord* r) {
  const auto* p = static_cast<const SurfaceShaderParameters*>(r->instanceData);
  if (!p) return 1;
  float* s = r->surface;
  const float x = r->point[0], y = r->point[1];
  r->scalar = 1;
  r->colour[0] = 0.2f, r->colour[1] = 0.4f, r->colour[2] = 0.6f;
  if (p->moved != 0) {
    r->point[0] = r->point[1] = r->point[2] = p->moved;
    r->scalar = 0.5f;
  }
  if (!p->rewrite) return 0;
  if (x > 0 && y > 0) {
    s[ss::kSpecularExponent] = 20;
    s[ss::kKnee] = 0.5f;
  } else if (x > 0) {
    s[ss::kColour] = 1, s[ss::kColour + 1] = 0.5f, s[ss::kColour + 2] = 0.25f;
    s[ss::kSpecular + 1] = 0.5f;
    s[ss::kMix] = 0.5f;
    std::uint32_t flags = 0;
    std::memcpy(&flags, &s[ss::kFlags], sizeof flags);
    flags |= ss::kTintedHighlight;
    std::memcpy(&s[ss::kFlags], &flags, sizeof flags);
  } else if (y <= 0) {
    s[ss::kBack] = s[ss::kBack + 1] = s[ss::kBack + 2] = 0.5f;
    s[ss::kDiffusePower] = 2;
    r->bump[0] = -5;
  }
  return 0;
}
