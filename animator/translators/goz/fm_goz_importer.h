#pragma once
// GoZ mesh files ("GoZb"): one polygon group with its points, faces,
// per-corner texture coordinates, point colours and mask, and one material
// with the colour texture, displacement and normal maps the file names,
// each found beside the GoZ file when it is there.
#include <memory>
#include <string>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace BabelLib {

class Bab_ImportTarget;
struct GoZFile;
class Bab_Texture;

class Fm_GoZ_Importer : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("TEXT");

  Fm_GoZ_Importer() { meshImportOptions.SmoothAngle = 180.0f; }
  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "goZ"; }
  const char* GetDescription() const override { return "ZBrush .goZ files"; }
  // The first big-endian word is 'GoZb', exactly.
  bool Probe(Atlas::Strm_Stream& stream) override;
  // Reads the stream the road opened on the file; its folder is the import
  // source path's.  Raises Bab_FormatErrorX "Unable to read file" before
  // anything reaches the target when the file is damaged.
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_GoZ_Importer>(); }
};

// A new group after the current one, named `name` or "unnamed"; its id.
int GoZNewGroup(Bab_ImportTarget& target, const std::string& name);
// The texture of a file name the GoZ file gives ('\' and '/' both separate
// folders): the file of that name in `gozFolder` (exactly, else in another
// letter case) when there is one, else the path as written.  Null for an
// empty name.
std::unique_ptr<Bab_Texture> GoZTexture(const std::string& name, std::int32_t channel, const std::string& gozFolder,
                                        std::uint32_t options);

}  // namespace BabelLib
