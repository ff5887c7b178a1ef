/*
 * Takes the groups of an imported model through one cleaning pass and writes the result back.
 * ImportProcessGroup settles materials and group order, then either merges everything into group 0
 * or handles the groups in turn. ImportReadFacets cleans one mesh, which then goes to
 * ImportWriteGroup or ImportExtractSurfaces. Input that fails a check leaves an empty mesh and a
 * renamed group, and the import carries on. Findings gather in the shared list behind
 * ImportReportList, which nothing here clears.
 */
#include "animator/translators/mesh/import_pipeline.h"

#include <algorithm>
#include <cmath>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/translators/bab_material.h"
#include "animator/translators/group.h"
#include "animator/translators/mesh/group_mesh_transfer.h"
#include "animator/translators/mesh/group_split.h"
#include "animator/translators/mesh/mesh_checks.h"
#include "animator/translators/mesh/mesh_normals.h"
#include "animator/translators/mesh/mesh_topology.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_status.h"
#include "animator/translators/tw_translator.h"

using GroupSpace::Group;

const char* const kImportReportLabels[kReportKindCount] = {"Invalid data",     "No Input Vertices Normals",
                                                           "Invalid Polygons", "Double-Sided Polygons",
                                                           "Orphan Vertices",  "Concave Quads",
                                                           "Non-Planar Quads", "Mixed Wind Order",
                                                           "Rat Mesh",         "Invalid UVs"};

namespace {

constexpr float kWeldTolerance = 0.00001f;
constexpr std::uint32_t kTextureFlagNormalMap = 0x400;

// A slot can lie inside the vector and still hold no map.
bool HasSlot(const PolyMesh& mesh, int slot) {
  return static_cast<int>(mesh.pointMaps.size()) > slot && mesh.pointMaps[slot];
}

// Positions and point-map values are sorted: a NaN among them has no place
// in any order, so the file's group is refused rather than sorted.
bool AllFinite(const PolyMesh& mesh) {
  const auto finite = [](float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
  };
  for (const MeshVertex& v : mesh.vertices)
    if (!finite(v.x, v.y, v.z)) return false;
  for (const auto& map : mesh.pointMaps)
    if (map)
      for (const MeshPoint3& p : map->values)
        if (!finite(p[0], p[1], p[2])) return false;
  return true;
}

// Counters set earlier in entry are reported along with this one. Callers return straight away
// with the emptied mesh, which is then written or merged in place of the bad data.
void MarkInvalid(PolyMesh& mesh, Group& group, ImportReportEntry& entry) {
  MeshAssign(mesh, PolyMesh{});
  group.name = "[Invalid] " + group.name;
  entry.name = group.name;
  entry.counters[kReportInvalidData] = 1;
  ImportReportList().push_back(entry);
}

}  // namespace

// Tests for nonzero rather than positive, because MeshFixWinding returns -1 when the edges cannot
// be built.
bool ImportReportEntry::HasProblems() const {
  return std::any_of(counters.begin(), counters.end(), [](std::int32_t c) { return c != 0; });
}

std::vector<ImportReportEntry>& ImportReportList() {
  static std::vector<ImportReportEntry> list;
  return list;
}

// 0.00005 becomes 0.0001, -0.00005 becomes -0.0001 and 0 becomes 0.0001, which keeps a mesh from
// collapsing to a point. NaN fails both tests and comes back unchanged; ImportReadFacets catches
// it after scaling.
float ImportScaleFactor(float scale) {
  if (scale == 1.0f) return 1.0f;
  if (scale > -0.0001f && scale < 0.0001f) return scale < 0 ? -0.0001f : 0.0001f;
  return scale;
}

// Returns true on every path, even for a refused group, so the result does not tell success from
// refusal. A group without points or polygons leaves mesh as it was passed in and gets no report
// entry.
bool ImportReadFacets(PolyMesh& mesh, Group& group, const MeshImportOptions& options) {
  if (group.points->items.empty() || group.polygonStarts->items.empty()) return true;
  ImportReportEntry entry;
  entry.name = group.name;
  entry.message = BabelLib::ImportSettingsGet().importSourceName;
  auto& c = entry.counters;
  ImportReadPoints(group, mesh);
  // Indices are checked before the triangulation reads positions through them.
  if (!GroupPolygonsInRange(group)) {
    MarkInvalid(mesh, group, entry);
    return true;
  }
  TriangulationList triangulations;
  ImportTriangulateFacets(group, mesh, triangulations);
  if (MeshValidate(mesh, "bad facets", false)) {
    MarkInvalid(mesh, group, entry);
    return true;
  }
  MeshMapsFollowFacets(mesh);
  if (!ImportReadCornerMaps(group, mesh, triangulations)) {
    MarkInvalid(mesh, group, entry);
    return true;
  }
  // Has to come before MeshValidateMaps, since it trims or pads the map to one entry per facet.
  // The report gets a flag here, not the count.
  if (MeshCheckTexCoords(mesh, kTexCoordSlot)) c[kReportInvalidUVs] = 1;
  if (MeshValidateMaps(mesh, "maps", false) || !AllFinite(mesh)) {
    MarkInvalid(mesh, group, entry);
    return true;
  }
  if (!HasSlot(mesh, kNormalSlot)) c[kReportNoInputNormals] = 1;
  // Done before the clean-up, where MeshCheckPlanar would discard a quad whose four corners
  // coincide.
  MeshSetAsideFrameQuad(mesh);
  if (options.Scale != 1.0f) MeshScale(mesh, ImportScaleFactor(options.Scale));
  if (options.FlipAxis) MeshFlipAxis(mesh, options.FlipAxis - 1);
  if (options.ExchangeAxis) MeshExchangeAxes(mesh, options.ExchangeAxis);
  // The scale can carry finite positions past the float range (or be NaN).
  if (!AllFinite(mesh)) {
    MarkInvalid(mesh, group, entry);
    return true;
  }
  if (options.Chk_RemoveOrphan) c[kReportOrphanVertices] = MeshRemoveOrphans(mesh);
  // Runs even with the option off, then with a tolerance of zero.
  MeshWeldVertices(mesh, options.Chk_WeldVertices ? kWeldTolerance : 0.0f);
  if (options.Chk_BreakConcaveQuads || options.Chk_BreakNonPlanarQuads)
    MeshBreakQuads(mesh, options.Chk_BreakNonPlanarQuads, c[kReportConcaveQuads], c[kReportNonPlanarQuads]);
  if (options.Chk_RemoveNonPlanar) {
    int coincident, repeated, degenerate;
    c[kReportInvalidPolygons] = MeshCheckPlanar(mesh, options.Chk_WeldVertices, coincident, repeated, degenerate);
  }
  // Facets are compared by vertex index, so copies are found only where their corners already
  // share vertices; the weld must come first.
  if (options.Chk_RemoveDblSide) c[kReportDoubleSided] = MeshRemoveDoubleSided(mesh);
  if (options.Chk_FixWind)
    c[kReportMixedWindOrder] = MeshFixWinding(mesh, HasSlot(mesh, kNormalSlot), c[kReportRatMesh]);
  MeshCompactMaps(mesh);
  if (options.reversePolygons || options.InvertNormals) {
    MeshReverseFacets(mesh);
    // Imported normals are negated only if they are kept. With CalcNormals set they are computed
    // below from the facets already reversed.
    if (options.InvertNormals && HasSlot(mesh, kNormalSlot) && options.CalcNormals == 0)
      for (MeshPoint3& n : mesh.pointMaps[kNormalSlot]->values) n = {-n[0], -n[1], -n[2]};
  }
  if (options.CalcNormals != 0 || !HasSlot(mesh, kNormalSlot)) {
    float angle = options.SmoothAngle;
    // With no calculation requested but no normals present, the group may replace the angle from
    // the options.
    if (options.CalcNormals == 0) group.GetSmoothingAngle(&angle);
    MeshCalcVertexNormals(mesh, angle);
  }
  // Missing input normals alone are enough to put a group in the report.
  if (entry.HasProblems()) ImportReportList().push_back(entry);
  BabelLib::StatusAdvanceProgress();
  PollUserCancel();
  return true;
}

// Bump and displacement heights are lengths and must grow with the model; a normal map stores
// directions, so it is left alone.
void ImportScaleTextures(TW_Translator& translator, float factor) {
  if (factor == 1.0f) return;
  for (int m = 0; m < translator.GetMaterialCount(); ++m) {
    for (auto& base : translator.GetMaterial(m)->textures) {
      auto* texture = dynamic_cast<BabelLib::Bab_Texture*>(base.get());
      if (!texture || (texture->mapFlags & kTextureFlagNormalMap)) continue;
      texture->bumpAmplitude *= factor;
      texture->displacementScale *= factor;
    }
  }
}

// Applies only if the first group has no polygons and all other groups lie below it: of 5 groups,
// 4 must be counted under it. Only the last extension is cut, so "truck.v2.obj" gives "truck.v2".
void ImportNameRootAfterFile(TW_Translator& translator) {
  const BabelLib::ImportSettings& settings = BabelLib::ImportSettingsGet();
  if (!settings.factOutputFileChosen || translator.GetGroupCount() == 0) return;
  Group* first = translator.FirstGroup();
  if (!first || !first->polygonStarts->items.empty()) return;
  if (translator.CountChildGroups(first->id, true) + 1 != translator.GetGroupCount()) return;
  const FWDynamicString& leaf = settings.factOutputFile.Leaf();
  std::string name(leaf.Data(), leaf.Length());
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  first->name = name;
}

bool ImportProcessGroup(TW_Translator& translator, const MeshImportOptions& options) {
  // A split by material still needs the material names, so it overrides dropMaterials.
  if (options.dropMaterials && options.SeparateMode != 1 && options.SeparateMode != 3) {
    translator.ClearMaterials();
  } else if (options.Scale != 1.0f) {
    ImportScaleTextures(translator, ImportScaleFactor(options.Scale));
  }
  if (translator.GetGroupCount() == 0) return true;
  // Saved before the removal below, which can take the first group away; the merged group is to
  // carry this name.
  const std::string firstName = translator.FirstGroup()->name;
  if (options.HierarchyMode == 2 || translator.IsDxfSource()) {
    translator.RemoveGroupsWithoutGeometry();
    if (translator.GetGroupCount() == 0) return true;
  }
  translator.RenumberGroups();
  if (options.HierarchyMode == 2) {
    Group* first = translator.GetGroup(0);
    first->name = firstName;
    PolyMesh merged;
    ImportReadFacets(merged, *first, options);
    // Ids are collected first so that the table is not changed while it is being walked.
    std::vector<int> others;
    for (Group* g = translator.FirstGroup(); g; g = translator.NextGroup())
      if (g->id != 0) others.push_back(g->id);
    for (int id : others) {
      PolyMesh part;
      ImportReadFacets(part, *translator.GetGroup(id), options);
      translator.RemoveGroup(id);
      MeshAppend(merged, part);
    }
    if (options.SeparateMode != 0) {
      int index = 0;
      ImportExtractSurfaces(translator, index, options, merged);
    } else {
      ImportWriteGroup(*translator.GetGroup(0), merged);
    }
  } else {
    if (options.HierarchyMode == 1) ImportBuildNameHierarchy(translator);
    // The count is read again on each turn because a split adds groups. ImportExtractSurfaces
    // moves i to the last one it inserted, so the parts are not processed a second time.
    for (int i = 0; i < translator.GetGroupCount(); ++i) {
      Group* group = translator.GetGroup(i);
      if (!group || group->points->items.empty()) continue;
      PolyMesh mesh;
      ImportReadFacets(mesh, *group, options);
      if (options.SeparateMode != 0)
        ImportExtractSurfaces(translator, i, options, mesh);
      else
        ImportWriteGroup(*group, mesh);
    }
  }
  // Comes after any split, which empties the source group and gives it children, and so decides
  // whether the first group qualifies.
  ImportNameRootAfterFile(translator);
  translator.CenterEmptyGroupPivots();
  return true;
}
