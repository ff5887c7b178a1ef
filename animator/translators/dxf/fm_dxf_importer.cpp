/*
 * Recognises a DXF file by its first two lines and runs the import of one file. Probe reads the
 * stream through ProbeLine; ImportFile opens the file, sets up progress in bytes, which DxfReader
 * advances, and encloses the reading between BeginImport and EndImport. A format error passes
 * through to the caller, and EndImport is not reached then.
 */
#include "animator/translators/dxf/fm_dxf_importer.h"

#include <cstdlib>
#include <string>

#include "animator/translators/bab_import_target.h"
#include "animator/translators/dxf/dxf_reader.h"
#include "animator/translators/import_options.h"
#include "animator/translators/translator_status.h"
#include "base/files/strm_file_stream.h"

namespace BabelLib {

namespace {

// A line of at most `limit` characters up to CR or LF; false when it is
// longer or the data ends first.
bool ProbeLine(Atlas::Strm_Stream& stream, std::string& line, std::size_t limit) {
  line.clear();
  while (Atlas::Strm_BytesLeft(stream) > 0) {
    const char c = char(Atlas::Strm_Read8(stream));
    if (c == '\r' || c == '\n') return true;
    // Tested before the append, so exactly limit characters still pass if a line end follows.
    if (line.size() == limit) return false;
    line.push_back(c);
  }
  return false;
}

}  // namespace

bool Fm_DXFImporter::Probe(Atlas::Strm_Stream& stream) {
  Atlas::Strm_PositionGuard start(stream, 0);
  std::string first, second;
  if (!ProbeLine(stream, first, 10)) return false;
  const int code = std::atoi(first.c_str());
  if (code == 999) return true;
  // Starting with a line end makes the loop run at once; it skips the LF of a CR LF and blank
  // lines.
  char c = '\n';
  while (Atlas::Strm_BytesLeft(stream) > 0 && (c == '\r' || c == '\n')) c = char(Atlas::Strm_Read8(stream));
  if (c == '\r' || c == '\n') return false;
  // The loop has consumed the first character of the second line.
  stream.SetPosition(stream.GetPosition() - 1);
  // The second line may end the data.
  if (!ProbeLine(stream, second, 10) && second != "SECTION") return false;
  return code == 0 && second == "SECTION";
}

void Fm_DXFImporter::ImportFile(Bab_ImportTarget& target, const Atlas::FS_Locator& file, const ImportOptions& options) {
  Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
  StatusHandle status;
  PhaseHandle phase;
  StatusScopeNew(status, kDXFDescription, 60);
  StatusScopeNewB(phase, kDXFDescription, "Bytes", 0, std::int32_t(stream.GetSize()), 60);
  target.BeginImport();
  DxfReader(target, stream, options.swapYZ).ReadDxf();
  target.EndImport();
}

}  // namespace BabelLib
