#pragma once
// Chunk forms of the project file that other subsystems' records embed, and
// the program's scratch file for passing chunk bytes through the clipboard.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

namespace Atlas {
class Strm_Stream;
}
struct ShaderParameterSet;

class ProjectChunkServices {
 public:
  virtual ~ProjectChunkServices() = default;
  // FORM 'file': the locator as a project file reference ('lctr' and an
  // optional 'uctr').  The reader takes the form's body of `size` bytes.
  virtual void WriteFileReference(Atlas::Strm_Stream& stream, const Atlas::FS_Locator& locator) = 0;
  virtual void ReadFileReference(Atlas::Strm_Stream& stream, std::uint32_t size, Atlas::FS_Locator* out) = 0;
  // FORM 'TPRO': a parameter set ('HEAD', then one chunk per parameter).
  virtual void WriteProcedureParameters(Atlas::Strm_Stream& stream, const ShaderParameterSet& parameters) = 0;
  virtual void ReadProcedureParameters(Atlas::Strm_Stream& stream, std::uint32_t size, ShaderParameterSet* out) = 0;

  // The scratch file (scratch_file.h).  A copy ensures it, writes its
  // payload through a file stream on the locator, reads it whole and deletes
  // it; a paste writes the clipboard's bytes (false while a scratch file is
  // still there), reads them through a stream and deletes it.  Ensure and
  // Read report failure by their result; Write and Delete raise the
  // file-system error.
  virtual bool EnsureScratchFile(Atlas::FS_Locator* out) = 0;
  virtual bool WriteScratchFile(const std::vector<std::uint8_t>& bytes, Atlas::FS_Locator* out) = 0;
  virtual std::optional<std::vector<std::uint8_t>> ReadScratchFile() = 0;
  virtual void DeleteScratchFile() = 0;
};

using ProjectChunks = ServiceSlot<ProjectChunkServices>;

// Installs the files' forms and scratch file.
void Files_InstallProjectChunks();
