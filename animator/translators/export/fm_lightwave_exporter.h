#pragma once
// LightWave LWOB objects: all groups' points in one 'PNTS' chunk, a surface
// per material with its diffuse colour, and the polygons numbered after
// the points of the groups before them.  The format's 16-bit indices hold
// at most 65535 points: a larger source raises Bab_FormatCantSupportX
// before the first byte.
#include <memory>

#include "animator/translators/bab_modules.h"
#include "animator/translators/lightwave/fm_lightwave_importer.h"

namespace BabelLib {

class Fm_LightwaveExporter : public Bab_Exporter {
 public:
  std::uint32_t GetFormatCode() const override { return Fm_LightwaveFormReader::kFormatCode; }
  const char* GetExtensions() const override { return "lwo"; }
  const char* GetDescription() const override { return "Lightwave Object files"; }
  std::unique_ptr<Bab_Exporter> Clone() const override { return std::make_unique<Fm_LightwaveExporter>(); }
  void Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) override;
  unsigned GetMaxPolygonVertices() const override { return 200; }
};

}  // namespace BabelLib
