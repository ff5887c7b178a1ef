#pragma once
// A shader plug-in's parameter set: the two header words of its parameter
// template and one entry per parameter, each a kind code ('ARGB', 'BOOL',
// 'CRGB', 'CUST', 'POPU', 'REAL', 'SINT', 'UINT', 'UREL') and its value as
// the plug-in reads it (big-endian bytes).
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/service_slot.h"

// Value bytes by kind: 'ARGB' and 'CRGB' four bytes alpha, red, green,
// blue; 'BOOL' one byte; 'POPU' two 32-bit words (the choice, its word);
// 'REAL' and 'UREL' four 32-bit floats, 'SINT' and 'UINT' four 32-bit
// integers: value, minimum, maximum and a spare; 'CUST' the custom value's
// stream form.
struct ShaderParameter {
  Atlas::FourCC kind = 0;
  std::vector<std::uint8_t> value;
  std::string name;      // at most 31 bytes
  std::uint32_t id = 0;  // the shader's own number; bit 31 set: no range check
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

// The stream form of a set, as a template resource holds it (big-endian:
// the two header words, the count, then per entry a 32-byte counted name,
// the id, the kind, a 12-byte value and, for 'CUST', the custom value).
// False for a kind outside the nine or bytes that end inside an entry.
bool ShaderParameterSet_ReadStream(const std::uint8_t* bytes, std::size_t size, ShaderParameterSet* out);
// The template of a shader library: 'PTKC' 1 of the resource file beside
// it.  False when the file, the resource or its reading fails.
bool ReadShaderParamTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out);
// Installs ReadShaderParamTemplate as the templates service.
void ShaderTemplates_Install();
