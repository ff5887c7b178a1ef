/*
 * Encodes file references and shader parameter sets as nested chunk forms in a stream and decodes
 * them again, so that tests can take both through memory. The writers emit a whole form, while the
 * readers get a stream standing at the form's contents together with the size of those contents. A
 * parameter is split between its chunk id, which carries the kind, and its chunk body, which
 * carries the value; ReadValue joins the two again. The scratch file calls keep no state here and
 * go straight to the global functions of the same names.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "animator/files/project_chunk_services.h"
#include "animator/files/scratch_file.h"
#include "animator/plugin_host/shader_parameters.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace handoff_test {

// The project's chunk forms as the project file writes them: FORM 'file'
// holds 'lctr' (the locator); FORM 'TPRO' holds 'HEAD' (the two header words
// and the count) and one chunk per parameter.  A damaged 'TPRO' raises.
class ProjectChunksDouble : public ProjectChunkServices {
 public:
  void WriteFileReference(Atlas::Strm_Stream& s, const Atlas::FS_Locator& l) override {
    FormScope form(s, Atlas::MakeFourCC("file"));
    ChunkScope chunk(s, Atlas::MakeFourCC("lctr"));
    Atlas::FS_WriteLocator(s, l);
    // Scopes are completed from the inside out: the chunk has to be closed before the form that
    // contains it.
    chunk.Complete();
    form.Complete();
  }
  void ReadFileReference(Atlas::Strm_Stream& s, std::uint32_t size, Atlas::FS_Locator* out) override {
    ChunkReader r(s, size);
    // Chunks with other ids are skipped by their size, so extra chunks do no harm. Without an
    // 'lctr' chunk the loop ends quietly and out stays as the caller passed it.
    while (r.Next()) {
      if (r.Id() == Atlas::MakeFourCC("lctr")) Atlas::FS_ReadLocator(s, *out);
      else ChunkSkip(s, std::int32_t(r.Size()));
    }
  }
  // A value chunk holds the value field of the set's stream form.
  static ShaderParameter ReadValue(Atlas::Strm_Stream& s, Atlas::FourCC kind, std::uint32_t size) {
    // Rebuilds a complete one-parameter set around the bare value and lets
    // ShaderParameterSet::ReadBytes parse it, so the value decoding is not repeated here. The
    // entry is 32 zero bytes, a zero word, the kind and the value: a 4-byte value makes an entry
    // of 44 bytes and, with the three header words, a set of 56.
    Atlas::Strm_MemoryStream entry;
    const std::uint8_t head[40] = {};
    entry.Write(head, 32);
    Atlas::Strm_Write32(entry, 0);
    Atlas::Strm_Write32(entry, kind);
    std::vector<std::uint8_t> value(size);
    if (size) s.Read(value.data(), size);
    entry.Write(value.data(), size);
    ShaderParameterSet one;
    Atlas::Strm_MemoryStream set;
    // Two zero header words and a count of 1, the same order of words as in 'HEAD'.
    for (std::uint32_t w : {0u, 0u, 1u}) Atlas::Strm_Write32(set, w);
    set.Write(entry.Data(), entry.Size());
    if (!one.ReadBytes(set.Data(), set.Size())) throw Atlas::Strm_FormatErrorX();
    return one.entries[0];
  }
  void WriteProcedureParameters(Atlas::Strm_Stream& s, const ShaderParameterSet& p) override {
    FormScope form(s, Atlas::MakeFourCC("TPRO"));
    {
      ChunkScope head(s, Atlas::MakeFourCC("HEAD"));
      // Three words make the 12 bytes that ReadProcedureParameters demands of 'HEAD'. The inner
      // block ends the head's scope before the first parameter chunk starts.
      for (std::uint32_t w : {p.header1, p.header2, std::uint32_t(p.entries.size())}) Atlas::Strm_Write32(s, w);
      head.Complete();
    }
    for (const ShaderParameter& e : p.entries) {
      // Only the kind and the value reach the stream; ReadValue fills the rest of an entry's
      // leading bytes with zeros.
      ChunkScope chunk(s, e.kind);
      e.WriteValue(s);
      chunk.Complete();
    }
    form.Complete();
  }
  void ReadProcedureParameters(Atlas::Strm_Stream& s, std::uint32_t size, ShaderParameterSet* out) override {
    ChunkReader r(s, size);
    // 'HEAD' must come first, because its count decides how many chunks the loop below reads.
    if (!r.Next() || r.Id() != Atlas::MakeFourCC("HEAD") || r.Size() != 12) throw Atlas::Strm_FormatErrorX();
    out->header1 = Atlas::Strm_Read32(s);
    out->header2 = Atlas::Strm_Read32(s);
    const std::uint32_t n = Atlas::Strm_Read32(s);
    // Too few chunks raise, while chunks after the counted ones stay unread. Entries are appended,
    // so out should arrive empty; after a raise it keeps the header words and the entries read so
    // far.
    for (std::uint32_t i = 0; i < n; ++i) {
      if (!r.Next()) throw Atlas::Strm_FormatErrorX();
      out->entries.push_back(ReadValue(s, r.Id(), r.Size()));
    }
  }
  // The scratch file is the files' own, in the registered "Temp" folder.
  bool EnsureScratchFile(Atlas::FS_Locator* out) override { return ::EnsureScratchFile(out); }
  bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out) override {
    // The leading :: is needed: without it the name would find this member again and the call
    // would never end. The same holds for the other scratch file calls.
    return ::WriteScratchFile(bytes, out);
  }
  std::optional<std::vector<std::uint8_t>> ReadScratchFile() override { return ::ReadScratchFile(); }
  void DeleteScratchFile() override { ::DeleteScratchFile(); }
  static bool ScratchFileExists() {
    Atlas::FS_Locator file;
    GetScratchFileLocator(&file);
    return Atlas::FS_FileExists(file);
  }
};

}  // namespace handoff_test
