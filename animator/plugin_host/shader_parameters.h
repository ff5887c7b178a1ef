#pragma once
// A shader plug-in's parameter set: the two identification words of its
// template and one entry per parameter with a value laid out by kind.  The
// stream form is the template resource's ('PTKC' 1), the clipboard's and the
// variance files'; the packed block is what the shader's entries receive.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "animator/plugin_host/custom_shader_data.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}

// The nine kinds a template entry may have.
bool IsShaderParameterKind(Atlas::FourCC kind);

struct ShaderParameter {
  std::array<std::uint8_t, 32> name{};  // counted: length byte, up to 31 characters
  std::uint32_t id = 0;                 // the shader's own number; bit 31 set: no range check
  Atlas::FourCC kind = 0;
  // Colours: red, green, blue, alpha, each a byte x 257.  'CRGB' has alpha
  // 65535 after an edit and 0 after a read.
  std::array<std::uint16_t, 4> colour{};
  // 'BOOL' and 'POPU' use the first; 'SINT' and 'UINT' value, minimum, maximum.
  std::array<std::int32_t, 3> whole{};
  std::uint16_t popupWord = 0;  // carried with a 'POPU' choice unchanged
  // 'REAL' and 'UREL': value, minimum, maximum.
  std::array<double, 3> real{};
  CustomShaderData custom;  // 'CUST' only

  std::string Name() const;
  void SetName(std::string_view text);
  // The colour as the bytes alpha, red, green, blue ('CRGB' answers alpha 255).
  std::array<std::uint8_t, 4> ColourBytes() const;
  // Each byte x 257, alpha too.
  void SetColourBytes(const std::array<std::uint8_t, 4>& argb);
  // The value's word in the packed block (place 0) or the minimum's and
  // maximum's (1, 2) in the same form; 0 for a kind without one.
  std::uint32_t ShaderWord(int place) const;
  // The inverse of ShaderWord.
  void SetFromShaderWord(int place, std::uint32_t word);
  // The value field of the stream form (12 bytes, a custom value after it).
  void WriteValue(Atlas::Strm_Stream& stream) const;

  bool operator==(const ShaderParameter&) const = default;
};

// An entry with zero values.
ShaderParameter ShaderParameterOf(Atlas::FourCC kind, std::string_view name, std::uint32_t id = 0);

struct ShaderParameterSet {
  std::uint32_t header1 = 0;  // the two identification words of the template
  std::uint32_t header2 = 0;
  std::vector<ShaderParameter> entries;

  std::int32_t Count() const { return std::int32_t(entries.size()); }
  // Big-endian stream form.  Read raises on bytes that end inside an entry,
  // a count the bytes left cannot hold, or a kind outside the nine; the set
  // is then as it was.
  void Read(Atlas::Strm_Stream& stream);
  std::uint32_t Write(Atlas::Strm_Stream& stream) const;
  // The same over a byte range; false where Read raises.
  bool ReadBytes(const std::uint8_t* bytes, std::size_t size);

  bool Differs(const ShaderParameterSet& other) const;
  void CopyValuesFrom(const ShaderParameterSet& other);
  // Value types 'COLR' (bytes alpha, red, green, blue), 'LONG' (32-bit
  // integer) and 'REAL' (32-bit float).
  bool SetValueByType(std::int32_t index, Atlas::FourCC type, const void* value);
  Atlas::FourCC KindOf(std::int32_t index) const;
  // Null outside the set.
  ShaderParameter* EntryAt(std::int32_t index);
  const ShaderParameter* EntryAt(std::int32_t index) const;

  std::size_t PackedSize() const;
  // Every word big-endian but a custom value's address; destination holds
  // PackedSize bytes.
  void Pack(std::uint8_t* destination) const;
  std::vector<std::uint8_t> Packed() const;

  bool operator==(const ShaderParameterSet&) const = default;
};

class ShaderTemplateServices {
 public:
  virtual ~ShaderTemplateServices() = default;
  // The parameter template of a shader library (its resource file's 'PTKC'
  // 1), with each entry holding its default value; false when it cannot be
  // read.
  virtual bool ReadShaderTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out) = 0;
};

using ShaderTemplates = ServiceSlot<ShaderTemplateServices>;

// The template of a shader library: 'PTKC' 1 of the resource file beside
// it.  False when the file, the resource or its reading fails.
bool ReadShaderParamTemplate(const Atlas::FS_Locator& shaderFile, ShaderParameterSet* out);
// Installs ReadShaderParamTemplate as the templates service.
void ShaderTemplates_Install();
