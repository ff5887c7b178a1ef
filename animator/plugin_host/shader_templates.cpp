// Reading a shader library's parameter template from its resource file.
#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/fs_actions.h"
#include "base/fourcc.h"

using Atlas::MakeFourCC;

namespace {

class ResourceTemplates final : public ShaderTemplateServices {
 public:
  bool ReadShaderTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) override {
    return ReadShaderParamTemplate(shaderFile, out);
  }
};

}  // namespace

bool ReadShaderParamTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) {
  // A pipe or device at the resource file's name is never opened.
  Atlas::FS_Locator resources;
  PlugInResourceFileFor(shaderFile, resources);
  if (!Atlas::FS_IsRegularFile(resources)) return false;
  std::vector<std::uint8_t> bytes;
  if (!PlugInReadDefaultData(shaderFile, MakeFourCC("PTKC"), bytes)) return false;
  ShaderParameterSet read;
  if (!read.ReadBytes(bytes.data(), bytes.size())) return false;
  *out = std::move(read);
  return true;
}

void ShaderTemplates_Install() {
  static ResourceTemplates templates;
  ShaderTemplates::Install(&templates);
}
