#pragma once
// DXF text: a layer per group and a 3DFACE entity per polygon (triangles
// and quadrilaterals only), the file's Y axis being the source's Z.
#include <memory>
#include <string>

#include "animator/translators/bab_modules.h"
#include "animator/translators/dxf/dxf_keywords.h"

namespace BabelLib {

class Fm_DXFExporter : public Bab_Exporter {
 public:
  std::uint32_t GetFormatCode() const override { return kDXFFormatCode; }
  const char* GetExtensions() const override { return kDXFExtension; }
  const char* GetDescription() const override { return kDXFDescription; }
  std::unique_ptr<Bab_Exporter> Clone() const override { return std::make_unique<Fm_DXFExporter>(); }
  // Raises Bab_FormatCantSupportX for a polygon of fewer than three or more
  // than four points.
  void Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) override;
  unsigned GetMaxPolygonVertices() const override { return 4; }
};

// Six decimals, trailing zeros dropped but one kept after the point, and
// no negative zero: 1.5, 2.0, 0.0.
std::string DXFReal(double value);

}  // namespace BabelLib
