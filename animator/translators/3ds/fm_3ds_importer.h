#pragma once
// 3D Studio .3DS files: the mesh objects of the editor chunk with their
// points, triangles, texture coordinates and the materials the file names.
// Each named object becomes one group; every other chunk is passed over.
// Every chunk must lie within its parent and every count within its chunk.
#include <memory>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace BabelLib {

class Fm_3DSImporter : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("3DSO");

  // swapYZ: points (x, y, z) become (x, z, y), as the program registers it.
  explicit Fm_3DSImporter(bool swapYZ = false) : swapYZ_(swapYZ) {}

  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "3ds"; }
  const char* GetDescription() const override { return "3D Studio .3DS files"; }
  // The first little-endian 16-bit word is 0x4D4D or 0x3D3D.
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_3DSImporter>(swapYZ_); }

 private:
  bool swapYZ_;
};

}  // namespace BabelLib
