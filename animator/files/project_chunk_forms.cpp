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

// A parameter's words travel in the chunk's places as the shader reads
// them: value, default, minimum, maximum.
ShaderValue ToProcedure(const ShaderParameter& from) {
  ShaderValue p;
  p.type = from.kind;
  // The parameter's id travels in the flags word, and FromProcedure takes it back from there. The
  // channel is not set from the parameter.
  p.flags = from.id;
  const std::string name = from.Name();
  // Length byte first, then the characters with no terminator.
  p.name[0] = PStr(name.size());
  std::memcpy(p.name + 1, name.data(), name.size());
  if (from.kind == MakeFourCC("CUST")) {
    Atlas::Strm_MemoryStream bytes;
    from.custom.Write(bytes);
    // The block holds data in its stream form, so the custom value is first written to memory and
    // those bytes are copied.
    p.custom = std::make_unique<ShaderCustomBlock>(std::vector<std::uint8_t>(bytes.Data(), bytes.Data() + bytes.Size()));
    return p;
  }
  // A parameter has no separate default to hand over here, so the current value fills both places.
  p.value = p.defaultValue = from.ShaderWord(0);
  // A popup's word travels in the default's place, as it always has.
  if (from.kind == MakeFourCC("POPU")) p.defaultValue = from.popupWord;
  p.minimum = from.ShaderWord(1);
  p.maximum = from.ShaderWord(2);
  return p;
}

ShaderParameter FromProcedure(const ShaderValue& p) {
  ShaderParameter to;
  to.kind = p.type;
  to.id = p.flags;
  // The length byte is limited to the 31 characters that the name field can hold.
  to.SetName(std::string_view(reinterpret_cast<const char*>(p.name + 1), std::min<std::size_t>(p.name[0], 31)));
  if (p.type == MakeFourCC("CUST")) {
    if (p.custom) {
      Atlas::Strm_MemoryStream bytes;
      p.custom->Transfer(bytes, 1);
      // Writing left the position at the end; without going back, the read would find no data.
      bytes.SetPosition(0);
      to.custom.Read(bytes);
    }
    return to;
  }
  to.SetFromShaderWord(0, p.value);
  // Takes back the word that ToProcedure put in the default's place, narrowed to 16 bits. For
  // other types the default is dropped.
  if (p.type == MakeFourCC("POPU")) to.popupWord = std::uint16_t(p.defaultValue);
  to.SetFromShaderWord(1, p.minimum);
  to.SetFromShaderWord(2, p.maximum);
  return to;
}

// Holds no state of its own: each call converts between the two parameter types where needed and
// passes on to the free functions.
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
    // Entries here carry the channel id, hence true. The read comes before `*out` is cleared, so
    // an exception leaves the caller's set untouched.
    std::unique_ptr<ShaderValueSet> set = ::ReadProcedureParameters(s, size, true);
    *out = {};
    // No 'HEAD' was found: the caller gets an empty set, not its old one.
    if (!set) return;
    out->header1 = set->shaderId;
    out->header2 = set->version;
    for (const ShaderValue& p : set->values) out->entries.push_back(FromProcedure(p));
  }
  // The leading :: is needed, since the member's name hides the free function and a plain call
  // would call itself.
  bool EnsureScratchFile(Atlas::FS_Locator* out) override { return ::EnsureScratchFile(out); }
  bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out) override {
    return ::WriteScratchFile(bytes, out);
  }
  std::optional<std::vector<std::uint8_t>> ReadScratchFile() override { return ::ReadScratchFile(); }
  void DeleteScratchFile() override { ::DeleteScratchFile(); }
};

}  // namespace

void Files_InstallProjectChunks() {
  // Static, so the installed pointer stays valid after the return; calling again installs the same
  // object.
  static FilesProjectChunks chunks;
  ProjectChunks::Install(&chunks);
}
