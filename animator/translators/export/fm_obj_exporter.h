#pragma once
// Wavefront OBJ text: a "g" statement per group with its points, normals
// and texture coordinates, and its faces numbered after the points of the
// groups before it; one index serves a corner's point, coordinate and
// normal.  No materials.
#include <memory>

#include "animator/translators/bab_modules.h"
#include "animator/translators/obj/fm_obj_importer.h"

namespace BabelLib {

class Fm_OBJExporter : public Bab_Exporter {
 public:
  std::uint32_t GetFormatCode() const override { return Fm_OBJImporter::kFormatCode; }
  const char* GetExtensions() const override { return "obj"; }
  const char* GetDescription() const override { return "Alias .obj files"; }
  std::unique_ptr<Bab_Exporter> Clone() const override { return std::make_unique<Fm_OBJExporter>(); }
  void Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) override;
};

}  // namespace BabelLib
