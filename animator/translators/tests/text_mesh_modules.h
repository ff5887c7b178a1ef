#pragma once
// Test-only modules of a small text mesh format, never registered in the
// program: a header line "TXM1" (or "TXM2" for the second reader), then
// per group "group <parent> <name>", "points <n>" with n lines "x y z",
// "polygons <m>" with m lines "<k> <i1> .. <ik>".  Beside them, modules that
// misbehave as foreign modules may: a probe that raises on a short file, one
// that accepts anything, one that counts its instances.
#include <cstdint>
#include <memory>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace TextMesh {

constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("TXM0");

class Importer : public BabelLib::Bab_Importer {
 public:
  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "txm"; }
  const char* GetDescription() const override { return "Text mesh files"; }
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(BabelLib::Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<Importer>(); }

 protected:
  // The header lines this reader takes.
  virtual bool Reads(const char header[4]) const;
};

// A second reader of the same code that also takes the later "TXM2".
class ImporterV2 : public Importer {
 public:
  const char* GetDescription() const override { return "Text mesh files, version 2"; }
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<ImporterV2>(); }

 protected:
  bool Reads(const char header[4]) const override;
};

class Exporter : public BabelLib::Bab_Exporter {
 public:
  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  const char* GetExtensions() const override { return "txm"; }
  const char* GetDescription() const override { return "Text mesh files"; }
  std::unique_ptr<BabelLib::Bab_Exporter> Clone() const override { return std::make_unique<Exporter>(); }
  void Export(BabelLib::Bab_ExportSource& source, Atlas::Strm_Stream& stream) override;
};

// Reads a 32-bit word in its probe, as a binary format's probe does, and
// lets the end of the data out on a short file.
class RaisingProbeImporter : public BabelLib::Bab_Importer {
 public:
  std::uint32_t GetFormatCode() const override { return Atlas::MakeFourCC("RAIS"); }
  const char* GetExtensions() const override { return "rai"; }
  const char* GetDescription() const override { return "Raising probe"; }
  bool Probe(Atlas::Strm_Stream& stream) override;
  void Import(BabelLib::Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<RaisingProbeImporter>(); }
};

// Accepts every stream; counts the instances alive.
class AnyFileImporter : public BabelLib::Bab_Importer {
 public:
  AnyFileImporter() { ++alive; }
  ~AnyFileImporter() override { --alive; }
  std::uint32_t GetFormatCode() const override { return Atlas::MakeFourCC("ANY0"); }
  const char* GetExtensions() const override { return "any"; }
  const char* GetDescription() const override { return "Any file"; }
  bool Probe(Atlas::Strm_Stream&) override { return true; }
  void Import(BabelLib::Bab_ImportTarget&, Atlas::Strm_Stream&, ImportOptions&) override {}
  std::unique_ptr<BabelLib::Bab_Importer> Clone() const override { return std::make_unique<AnyFileImporter>(); }

  static inline int alive = 0;
};

class CountedExporter : public Exporter {
 public:
  CountedExporter() { ++alive; }
  ~CountedExporter() override { --alive; }
  std::unique_ptr<BabelLib::Bab_Exporter> Clone() const override { return std::make_unique<CountedExporter>(); }

  static inline int alive = 0;
};

}  // namespace TextMesh
