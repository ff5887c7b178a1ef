#pragma once
// The suite's own object file (FORM '3DFL') read into an import target: one
// group per 'GRUP' (a group header for a group with polygons, an effector
// record for one without), one record per 'CAMR', 'LITE' and 'SMOK'.  Every
// read is bounded by its enclosing chunk; damaged data raises
// Bab_FormatErrorX and the target keeps only whole records.
#include "animator/translators/bab_modules.h"

namespace BabelLib {

class Fm_FactImporter : public Bab_Importer {
 public:
  Fm_FactImporter() = default;
  std::uint32_t GetFormatCode() const override;
  const char* GetExtensions() const override { return "fac"; }
  const char* GetDescription() const override { return "Import FACT models"; }
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_FactImporter>(); }
};

}  // namespace BabelLib
