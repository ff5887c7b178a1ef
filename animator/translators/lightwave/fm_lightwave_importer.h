#pragma once
// LightWave object files: the front importer walks the file's top level and
// hands each FORM 'LWOB' (the older format) or 'LWO2' (the newer one) to its
// inner reader, all into the same target.
//
// LWOB: one group per surface, its polygons with their own copies of the
// points, one material per surface with its LightWave textures.  LWO2: a
// root group named after the file with one child group per surface tag,
// filled layer by layer with points, polygons and texture coordinates;
// materials without textures.
//
// Every value is read within its chunk; a polygon naming a point not read
// yet, or surface 0, is skipped.
#include <cstdint>
#include <memory>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace BabelLib {

// The inner readers: the front importer sets the FORM body's size (after
// the form type) before Import; 0 reads nothing.
class Fm_LightwaveFormReader : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("LWOB");
  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "lwo"; }
  const char* GetDescription() const override { return "Lightwave Object files"; }
  bool Probe(Atlas::Strm_Stream& stream) override;
  void SetFormSize(std::uint32_t size) { formSize_ = size; }

 protected:
  explicit Fm_LightwaveFormReader(std::uint32_t formType) : formType_(formType) {}
  std::uint32_t formSize_ = 0;

 private:
  std::uint32_t formType_;
};

class Fm_LightwaveLWOBImporter : public Fm_LightwaveFormReader {
 public:
  Fm_LightwaveLWOBImporter() : Fm_LightwaveFormReader(Atlas::MakeFourCC("LWOB")) {}
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_LightwaveLWOBImporter>(); }
};

class Fm_LightwaveLWO2Importer : public Fm_LightwaveFormReader {
 public:
  Fm_LightwaveLWO2Importer() : Fm_LightwaveFormReader(Atlas::MakeFourCC("LWO2")) {}
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_LightwaveLWO2Importer>(); }
};

class Fm_LightwaveImporter : public Bab_Importer {
 public:
  std::uint32_t GetFormatCode() const override { return Fm_LightwaveFormReader::kFormatCode; }
  const char* GetExtensions() const override { return "lwo"; }
  const char* GetDescription() const override { return "Lightwave Object files"; }
  bool Probe(Atlas::Strm_Stream& stream) override;
  // Raises Bab_FormatErrorX "LWOB header not found" when the file holds
  // neither FORM.
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_LightwaveImporter>(); }

 private:
  Fm_LightwaveLWOBImporter lwob_;
  Fm_LightwaveLWO2Importer lwo2_;
};

}  // namespace BabelLib
