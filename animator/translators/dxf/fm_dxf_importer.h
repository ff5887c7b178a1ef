#pragma once
// AutoCAD DXF text files: the layer table and the 3DFACE, LINE, 3DLINE and
// POLYLINE entities of the ENTITIES section and of block definitions.  Each
// layer becomes a group with a material of its colour; faces become
// polygons, lines and polyline edges two-point polygons.  The reader opens
// the file itself (ImportFile); the stream entry does nothing.
#include <memory>

#include "animator/translators/bab_modules.h"
#include "animator/translators/dxf/dxf_keywords.h"

namespace Atlas {
class FS_Locator;
}

namespace BabelLib {

class Fm_DXFImporter : public Bab_Importer {
 public:
  std::uint32_t GetFormatCode() const override { return kDXFFormatCode; }
  const char* GetExtensions() const override { return kDXFExtension; }
  const char* GetDescription() const override { return kDXFDescription; }
  // The first line is the code 999, or 0 with "SECTION" on the second.
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_DXFImporter>(); }

  // Raises Bab_FormatErrorX for malformed data and the file system's
  // errors; what was read before stays in the target.
  static void ImportFile(Bab_ImportTarget& target, const Atlas::FS_Locator& file, const ImportOptions& options);
};

}  // namespace BabelLib
