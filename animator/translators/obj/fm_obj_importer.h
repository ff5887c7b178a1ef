#pragma once
// Wavefront OBJ files: points, normals and texture coordinates, polygons
// with their corner indices, a group per "g", a container group per "o" and
// one material per "usemtl" name, filled from the material libraries the
// file names.  The file group takes the name of the import source.
#include <memory>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace BabelLib {

class Fm_OBJImporter : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("OBJ0");

  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "obj"; }
  const char* GetDescription() const override { return "Alias .obj files"; }
  // Text whose first token is a word or "#".
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_OBJImporter>(); }
};

}  // namespace BabelLib
