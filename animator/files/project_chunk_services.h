#pragma once
// Chunk forms of the project file that other subsystems' records embed, and
// the program's scratch file for passing chunk bytes through the clipboard.
#include <cstdint>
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

  // The scratch file: made empty, filled, read whole, deleted.
  virtual Atlas::FS_Locator EnsureScratchFile() = 0;
  virtual void WriteScratchFile(const std::vector<std::uint8_t>& bytes) = 0;
  virtual std::vector<std::uint8_t> ReadScratchFile() = 0;
  virtual void DeleteScratchFile() = 0;
};

using ProjectChunks = ServiceSlot<ProjectChunkServices>;
