#pragma once
// The preview of a shader map's shader: its library and the preview values
// of the map's parameter list, packed as the preview block.
#include "animator/materials/maps/shader_values.h"
#include "animator/plugin_host/shader_dialog_interface.h"

class MapProceduralPreviewInterface final : public ShadePreviewInterface {
 public:
  // The list is the map's; an empty or missing list gives no block.
  MapProceduralPreviewInterface(const Atlas::FS_Locator& shaderFile, const ShaderValueSet* values)
      : file_(shaderFile), values_(values) {}
  void GetShaderFile(Atlas::FS_Locator& out) const override { out = file_; }
  bool GetParameterBlockSize(std::uint32_t& size) const override;
  void GetParameterBlock(std::uint8_t* destination) const override;

 private:
  Atlas::FS_Locator file_;
  const ShaderValueSet* values_;
};
