#pragma once
// A shader plug-in's parameter set: the two header words of its parameter
// template and one entry per parameter, each a kind code ('ARGB', 'BOOL',
// 'CRGB', 'CUST', 'POPU', 'REAL', 'SINT', 'UINT', 'UREL') and its value as
// the plug-in reads it (big-endian bytes).
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/service_slot.h"

struct ShaderParameter {
  Atlas::FourCC kind = 0;
  std::vector<std::uint8_t> value;
  bool operator==(const ShaderParameter&) const = default;
};

struct ShaderParameterSet {
  std::int32_t header1 = 0;
  std::int32_t header2 = 0;
  std::vector<ShaderParameter> entries;
  bool operator==(const ShaderParameterSet&) const = default;
};

// The nine kinds a template entry may have.
inline bool IsShaderParameterKind(Atlas::FourCC kind) {
  using Atlas::MakeFourCC;
  for (Atlas::FourCC k : {MakeFourCC("ARGB"), MakeFourCC("BOOL"), MakeFourCC("CRGB"), MakeFourCC("CUST"),
                          MakeFourCC("POPU"), MakeFourCC("REAL"), MakeFourCC("SINT"), MakeFourCC("UINT"),
                          MakeFourCC("UREL")})
    if (kind == k) return true;
  return false;
}

class ShaderTemplateServices {
 public:
  virtual ~ShaderTemplateServices() = default;
  // The parameter template of a shader library (its resource file's 'PTKC'
  // 1), with each entry holding its default value; false when it cannot be
  // read.
  virtual bool ReadShaderTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) = 0;
};

using ShaderTemplates = ServiceSlot<ShaderTemplateServices>;
