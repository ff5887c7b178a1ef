// A layer shader for the renderer's tests: its set-up makes a colour layer
// (the sample colour, with its transparency layer), a bit-mask layer named
// "Mask #", a post-processed layer, which it renders in one colour, and a
// layer "Slab" that its slab entry fills with the colour layer's inverse
// after each pass.  Each filled pixel reads its colour back through the
// host's callback.
#include <cstring>
#include <vector>

#include "plugins/abi/plugin_records.h"
#include "renderer/Source/Layers/LayerInfo.h"
#include "renderer/Source/Layers/LayerShaderBlocks.h"
#include "renderer/tests/shaders/layer_shader.h"

#define SHADER_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

LayerShaderParameters Parameters(const void* data, std::int32_t size) {
  LayerShaderParameters p;
  if (data && size >= static_cast<std::int32_t>(sizeof p)) std::memcpy(&p, data, sizeof p);
  return p;
}

TWLayerInfo Description(std::int32_t type, std::int32_t flags, std::int32_t size, std::int32_t kind,
                        const char* name) {
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  info.type = type;
  info.flags = flags;
  info.size = size;
  info.standardKind = kind;
  info.blendKey = ('n' << 24) | ('o' << 16) | ('r' << 8) | 'm';
  info.name[0] = static_cast<std::uint8_t>(std::strlen(name));
  std::memcpy(info.name + 1, name, info.name[0]);
  return info;
}

}  // namespace

SHADER_ENTRY std::int32_t TWShaderInformation(ShaderInfoBlock* block) {
  block->resultFlags = Parameters(block->data, block->dataSize).resultFlags;
  block->version = 3;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderInitialize(ShaderInitBlock* block) {
  auto* own = static_cast<LayerShaderParameters*>(block->hostMalloc(sizeof(LayerShaderParameters)));
  if (!own) return 1;
  *own = Parameters(block->data, block->dataSize);
  block->instanceData = own;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderFinish(ShaderFinishBlock* block) {
  block->hostFree(block->instanceData);
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderInitLayers(LayerShaderBlock* block, void*) {
  auto* p = static_cast<LayerShaderParameters*>(block->instanceData);
  if (!p) return 1;
  if (p->initResult != 0) return p->initResult;
  TWLayerInfo colour = Description(2, kLayerOutput | kLayerTransparent, 4, 11, "Colour");
  if (block->create(&colour) != 0) return 2;
  p->colourId = colour.id;
  TWLayerInfo mask = Description(kLayerBitMask, kLayerOutput, p->maskGroups, -1, "Mask #");
  if (block->create(&mask) != 0) return 3;
  TWLayerInfo processed = Description(2, kLayerOutput | kLayerPostProcess, 4, -1, "Processed");
  if (block->create(&processed) != 0) return 4;
  TWLayerInfo slab = Description(2, kLayerOutput, 4, -1, "Slab");
  if (block->create(&slab) != 0) return 5;
  p->slabId = slab.id;
  return 0;
}

// The sample's colour read back through the host, and stored as the colour
// layer's data: the layer then holds what its standard kind would.
SHADER_ENTRY std::int32_t TWShaderFillLayers(ShaderCallRecord* r, void*) {
  const auto* p = static_cast<const LayerShaderParameters*>(r->instanceData);
  if (!p || !r->layerShade) return 0;
  float standard[4];
  if (r->layerShade(2, 11, standard) == 0) r->layerShade(3, p->colourId, standard);
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderProcLayers(ProcLayerBlock* block, void*) {
  const auto* p = static_cast<const LayerShaderParameters*>(block->instanceData);
  if (!p) return 1;
  if (p->procResult != 0) return p->procResult;
  const std::int32_t* band = block->geometry.bandSamples;
  std::uint8_t line[4 * 4096];
  const std::int32_t width = band[4] < 4096 ? band[4] : 4096;
  for (std::int32_t x = 0; x < width; ++x) std::memcpy(line + 4 * x, p->processed, 4);
  for (std::int32_t row = band[0]; row < band[2]; ++row)
    if (block->writeSlabLine(row, line, nullptr) != 0) return 5;
  return 0;
}

SHADER_ENTRY std::int32_t TWShaderSlabLayers(SlabLayerBlock* block) {
  const auto* p = static_cast<const LayerShaderParameters*>(block->instanceData);
  if (!p) return 1;
  if (block->before) return 0;
  const std::int32_t* band = block->geometry.bandSamples;
  const std::int32_t rect[4] = {band[0], band[1], band[2], band[3]};
  std::vector<std::uint8_t> data(std::size_t(band[4]) * std::size_t(band[5]) * 4);
  if (block->read(rect, 1, &p->colourId, data.data()) != 0) return 6;
  for (std::size_t i = 0; i < data.size(); i += 4)
    for (std::size_t k = 1; k < 4; ++k) data[i + k] = std::uint8_t(255 - data[i + k]);
  return block->write(rect, 1, &p->slabId, data.data()) != 0 ? 7 : 0;
}
