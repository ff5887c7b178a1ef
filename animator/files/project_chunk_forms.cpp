// The project chunk forms that other subsystems' records embed: file
// references through the locator forms, shader parameter sets through the
// procedure parameter chunks, and the scratch file.
#include <algorithm>
#include <cstring>
#include <memory>

#include "animator/files/locator_forms.h"
#include "animator/files/procedure_parameter_chunks.h"
#include "animator/files/project_chunk_services.h"
#include "animator/files/scratch_file.h"
#include "animator/plugin_host/shader_parameters.h"
#include "animator/scene/map_record.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

using Atlas::MakeFourCC;

namespace {

// A shader parameter's value is what the plug-in reads, big-endian: four
// colour bytes, one truth byte, four 32-bit numbers (a popup's two).  A
// shorter value reads its missing bytes as 0; a value read back has its
// kind's full length.
constexpr std::size_t kNumberPlaces[4] = {0, 4, 8, 12};

std::size_t ValueLength(Atlas::FourCC kind) {
  if (kind == MakeFourCC("ARGB") || kind == MakeFourCC("CRGB")) return 4;
  if (kind == MakeFourCC("BOOL")) return 1;
  if (kind == MakeFourCC("POPU")) return 8;
  if (kind == MakeFourCC("REAL") || kind == MakeFourCC("UREL") || kind == MakeFourCC("SINT") ||
      kind == MakeFourCC("UINT"))
    return 16;
  return 0;
}

std::uint32_t BlockWord(const std::vector<std::uint8_t>& v, std::size_t at) {
  std::uint32_t w = 0;
  for (std::size_t i = 0; i < 4; ++i) w = (w << 8) | (at + i < v.size() ? v[at + i] : 0u);
  return w;
}

void PutWord(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t w) {
  for (std::size_t i = 0; i < 4; ++i) v[at + i] = std::uint8_t(w >> (24 - 8 * i));
}

bool IsReal(Atlas::FourCC k) { return k == MakeFourCC("REAL") || k == MakeFourCC("UREL"); }
bool IsWhole(Atlas::FourCC k) { return k == MakeFourCC("SINT") || k == MakeFourCC("UINT"); }
bool IsColour(Atlas::FourCC k) { return k == MakeFourCC("ARGB") || k == MakeFourCC("CRGB"); }

// The four number words of a value in the order the chunk stores them; a
// layer shader's four words travel in these places as they are.
template <class Value, class Word>
void ChunkWords(Value& p, Word* (&out)[4]) {
  out[0] = &p.value;
  out[1] = &p.defaultValue;
  out[2] = &p.minimum;
  out[3] = &p.maximum;
}

ShaderValue ToProcedure(const ShaderParameter& from) {
  ShaderValue p;
  p.type = from.kind;
  p.flags = from.id;
  const std::size_t length = std::min<std::size_t>(from.name.size(), 31);
  p.name[0] = PStr(length);
  std::memcpy(p.name + 1, from.name.data(), length);
  const std::vector<std::uint8_t>& v = from.value;
  std::uint32_t* w[4];
  ChunkWords(p, w);
  if (IsColour(from.kind)) {
    p.value = BlockWord(v, 0);
  } else if (from.kind == MakeFourCC("BOOL")) {
    p.value = !v.empty() && v[0] != 0 ? 1u : 0u;
  } else if (IsReal(from.kind) || IsWhole(from.kind) || from.kind == MakeFourCC("POPU")) {
    for (int i = 0; i < 4; ++i) *w[i] = BlockWord(v, kNumberPlaces[i]);
  } else if (from.kind == MakeFourCC("CUST")) {
    p.custom = std::make_unique<ShaderCustomBlock>(v);
  }
  return p;
}

ShaderParameter FromProcedure(const ShaderValue& p) {
  ShaderParameter to;
  to.kind = p.type;
  to.id = p.flags;
  to.name.assign(reinterpret_cast<const char*>(p.name + 1), p.name[0]);
  if (p.type == MakeFourCC("CUST")) {
    if (p.custom) {
      Atlas::Strm_MemoryStream bytes;
      p.custom->Transfer(bytes, 1);
      to.value.assign(bytes.Data(), bytes.Data() + bytes.Size());
    }
    return to;
  }
  to.value.assign(ValueLength(p.type), 0);
  const std::uint32_t* w[4];
  ChunkWords(p, w);
  if (IsColour(p.type)) {
    PutWord(to.value, 0, p.value);
  } else if (p.type == MakeFourCC("BOOL")) {
    to.value[0] = p.value ? 1 : 0;
  } else if (IsReal(p.type) || IsWhole(p.type)) {
    for (int i = 0; i < 4; ++i) PutWord(to.value, kNumberPlaces[i], *w[i]);
  } else if (p.type == MakeFourCC("POPU")) {
    for (int i = 0; i < 2; ++i) PutWord(to.value, kNumberPlaces[i], *w[i]);
  }
  return to;
}

class FilesProjectChunks : public ProjectChunkServices {
 public:
  void WriteFileReference(Atlas::Strm_Stream& s, const Atlas::FS_Locator& locator) override {
    WriteLocatorForm(s, MakeFourCC("file"), locator);
  }
  void ReadFileReference(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FS_Locator* out) override {
    ReadLocatorForm(s, size, *out);
  }
  void WriteProcedureParameters(Atlas::Strm_Stream& s, const ShaderParameterSet& parameters) override {
    ShaderValueSet set;
    set.shaderId = std::uint32_t(parameters.header1);
    set.version = std::uint32_t(parameters.header2);
    for (const ShaderParameter& p : parameters.entries) set.values.push_back(ToProcedure(p));
    ::WriteProcedureParameters(s, &set);
  }
  void ReadProcedureParameters(Atlas::Strm_Stream& s, std::uint32_t size, ShaderParameterSet* out) override {
    std::unique_ptr<ShaderValueSet> set = ::ReadProcedureParameters(s, size, true);
    *out = {};
    if (!set) return;
    out->header1 = std::int32_t(set->shaderId);
    out->header2 = std::int32_t(set->version);
    for (const ShaderValue& p : set->values) out->entries.push_back(FromProcedure(p));
  }
  bool EnsureScratchFile(Atlas::FS_Locator* out) override { return ::EnsureScratchFile(out); }
  bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out) override {
    return ::WriteScratchFile(bytes, out);
  }
  std::optional<std::vector<std::uint8_t>> ReadScratchFile() override { return ::ReadScratchFile(); }
  void DeleteScratchFile() override { ::DeleteScratchFile(); }
};

}  // namespace

void Files_InstallProjectChunks() {
  static FilesProjectChunks chunks;
  ProjectChunks::Install(&chunks);
}
