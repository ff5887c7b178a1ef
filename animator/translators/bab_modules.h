#pragma once
// The two kinds of format module: an importer reads a file into an import
// target, an exporter writes one from an export source.  A module's
// identity (format code, extension, description) and its probe live in the
// module class itself.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/translators/import_options.h"
#include "animator/translators/mesh_import_options.h"

namespace Atlas {
class Strm_Stream;
}

namespace BabelLib {

class Bab_ImportTarget;
class Bab_ExportSource;

class Bab_Importer {
 public:
  virtual ~Bab_Importer() = default;
  virtual std::uint32_t GetFormatCode() const = 0;
  // The list holds exactly the format code afterwards.
  virtual void GetFileTypes(std::vector<std::uint32_t>& types) const { types.assign(1, GetFormatCode()); }
  // Without the dot; also the format's short name and preset folder.
  virtual const char* GetExtensions() const = 0;
  virtual const char* GetDescription() const = 0;
  // True when the data is the module's; reads from the start and leaves the
  // position where it found it.
  virtual bool Probe(Atlas::Strm_Stream& stream) = 0;
  virtual void RegisterFileTypes() {}
  virtual void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) = 0;
  // A new instance made afresh: default options, not a copy of these.
  virtual std::unique_ptr<Bab_Importer> Clone() const = 0;

  MeshImportOptions meshImportOptions;

 protected:
  Bab_Importer() = default;
  Bab_Importer(const Bab_Importer&) = delete;
  Bab_Importer& operator=(const Bab_Importer&) = delete;
};

class Bab_Exporter {
 public:
  virtual ~Bab_Exporter() = default;
  // Also the file type of the files written.
  virtual std::uint32_t GetFormatCode() const = 0;
  virtual const char* GetExtensions() const = 0;
  virtual const char* GetDescription() const = 0;
  virtual std::unique_ptr<Bab_Exporter> Clone() const = 0;
  virtual void Export(Bab_ExportSource& source, Atlas::Strm_Stream& stream) = 0;
  // The largest polygon the format holds; 0 for no limit.
  virtual unsigned GetMaxPolygonVertices() const { return 0; }

 protected:
  Bab_Exporter() = default;
  Bab_Exporter(const Bab_Exporter&) = delete;
  Bab_Exporter& operator=(const Bab_Exporter&) = delete;
};

}  // namespace BabelLib
