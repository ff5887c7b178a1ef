#pragma once
// Illustrator and EPS artwork: the vector-art library reads and samples the
// art; every stroked path becomes a chain of two-corner lines and every
// filled surface triangles in the z = 0 plane, one group per art object
// nested as the art's layers and groups, one material per path or surface.
#include <memory>
#include <string>
#include <vector>

#include "animator/translators/bab_modules.h"
#include "base/fourcc.h"

namespace VUZ {
class AObject;
template <class T> class Object;
class ADiscretizedPath;
class ASurface;
}  // namespace VUZ

namespace BabelLib {

class Bab_ImportTarget;
class ArtImporterTestAccess;

class Fm_AI_Importer : public Bab_Importer {
 public:
  static constexpr std::uint32_t kFormatCode = Atlas::MakeFourCC("TEXT");

  Fm_AI_Importer();
  std::uint32_t GetFormatCode() const override { return kFormatCode; }
  void GetFileTypes(std::vector<std::uint32_t>& types) const override;
  const char* GetExtensions() const override { return "ai"; }
  const char* GetDescription() const override { return "Adobe .ai .eps files"; }
  // PostScript-based art among the first 255 bytes; a PDF file under an
  // .ai or .eps name is claimed only to fail its import with a note.
  bool Probe(Atlas::Strm_Stream& stream) override;
  void RegisterFileTypes() override;
  // Reads the file the road names (its import source path).
  void Import(Bab_ImportTarget& target, Atlas::Strm_Stream& stream, ImportOptions& options) override;
  std::unique_ptr<Bab_Importer> Clone() const override { return std::make_unique<Fm_AI_Importer>(); }

 private:
  // Tests build groups from translated art made by hand: the sampling and
  // clipping before them never hand over some of the shapes they must take.
  friend class ArtImporterTestAccess;

  struct GroupStackEntry {
    int groupId;
    int pathCount;
    int surfaceCount;
  };

  void BuildGroup(Bab_ImportTarget& target, const VUZ::Object<VUZ::AObject>* object);
  void AddLines(Bab_ImportTarget& target, const VUZ::ADiscretizedPath& path);
  void AddFacets(Bab_ImportTarget& target, const VUZ::ASurface& surface);
  void NameGroup(Bab_ImportTarget& target, const char* kind, bool surface);

  std::vector<GroupStackEntry> groupStack_;
};

// The angle tolerance of curve sampling (radians) for a curve quality.
double ArtAngleTolerance(float curveQuality);
// Collapses single-child wrappers: groups without vertices and with fewer
// than two child groups go, their children moving up, the name moving down.
void ArtRemoveExtraGroups(Bab_ImportTarget& target);

}  // namespace BabelLib
