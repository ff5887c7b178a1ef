/*
 * Reports the size of a shader map's preview block and packs it, writing nothing when the value
 * list is missing or empty.
 */
#include "animator/materials/maps/map_procedural_preview.h"

bool MapProceduralPreviewInterface::GetParameterBlockSize(std::uint32_t& size) const {
  size = values_ && !values_->values.empty() ? ShaderValuesPreviewBlockSize(values_) : 0;
  return size > 0;
}

void MapProceduralPreviewInterface::GetParameterBlock(std::uint8_t* destination) const {
  std::uint32_t size = 0;
  if (GetParameterBlockSize(size)) ShaderValuesPackPreview(*values_, destination, size);
}
