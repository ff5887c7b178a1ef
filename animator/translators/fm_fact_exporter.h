#pragma once
// The suite's own object file (FORM '3DFL') written from an export source:
// the last step of every model import and the first of every export.  Not
// registered; its users construct it.
#include "animator/translators/bab_modules.h"

namespace BabelLib {

class Fm_FactExporter : public Bab_Exporter {
 public:
  Fm_FactExporter() = default;
  std::uint32_t GetFormatCode() const override;
  const char* GetExtensions() const override { return "fac"; }
  const char* GetDescription() const override { return "Import FACT models"; }
  std::unique_ptr<Bab_Exporter> Clone() const override { return std::make_unique<Fm_FactExporter>(); }
  // Raises Bab_FormatCantSupportX for polygons of more than four points or
  // polygons without coordinates; the caller then discards the file.
  void Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) override;
  unsigned GetMaxPolygonVertices() const override { return 4; }
};

// The width of a point index in 'ELEM' for a group of that many points.
int FactIndexWidth(std::uint32_t pointCount);

}  // namespace BabelLib
