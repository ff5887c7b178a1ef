#pragma once
// The cleaning of every imported group before it reaches the scene: scale,
// re-orientation, welding, the clean-up checks, triangulation, normals and
// the split or regrouping the options ask for; what was found in each group
// goes into the import report.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "animator/translators/mesh/poly_mesh.h"
#include "animator/translators/mesh_import_options.h"

class TW_Translator;
namespace GroupSpace {
class Group;
}

enum ImportReportKind : int {
  kReportInvalidData,
  kReportNoInputNormals,
  kReportInvalidPolygons,
  kReportDoubleSided,
  kReportOrphanVertices,
  kReportConcaveQuads,
  kReportNonPlanarQuads,
  kReportMixedWindOrder,
  kReportRatMesh,
  kReportInvalidUVs,
  kReportKindCount
};
// The labels the report shows, in kind order.
extern const char* const kImportReportLabels[kReportKindCount];

struct ImportReportEntry {
  std::string name;
  std::string message;  // the model file's name
  std::array<std::int32_t, kReportKindCount> counters{};
  bool HasProblems() const;
};
// The program-wide report of the current batch, in group order.
std::vector<ImportReportEntry>& ImportReportList();

// A factor of exactly 1 is none; others are kept at least 0.0001 from zero.
float ImportScaleFactor(float scale);

bool ImportProcessGroup(TW_Translator& translator, const MeshImportOptions& options);
bool ImportReadFacets(PolyMesh& mesh, GroupSpace::Group& group, const MeshImportOptions& options);
void ImportScaleTextures(TW_Translator& translator, float factor);
void ImportNameRootAfterFile(TW_Translator& translator);
