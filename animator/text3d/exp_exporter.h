#pragma once
// The text model as an export source: the groups of the grouping strategy
// the settings choose, each with coordinates, normals, vertex colours and
// polygons; nothing else (no cameras, lights, materials or texture
// coordinates), so the written file is one model of these groups.
#include <memory>
#include <vector>

#include "animator/text3d/exp_grouping.h"
#include "animator/translators/bab_export_source.h"
#include "animator/translators/group.h"

namespace Glyphar {

// The strategy for a grouping value: 1 similar sides, 2 whole characters,
// anything else one group per part.
std::unique_ptr<Exp_Grouping> MakeGrouping(const TextParts& parts, std::int32_t grouping, const TextBytes& text);

class Exp_Exporter : public BabelLib::Bab_CoordinateSource, public BabelLib::Bab_PolygonSource {
 public:
  // The part sets must outlive the source.
  Exp_Exporter(const TextParts& parts, std::int32_t grouping, const TextBytes& text);

  int GetGroupCount() override { return strategy_->NumGroups(); }
  void SetCurrentGroup(int id) override { strategy_->SelectGroup(id); }
  void GetGroupName(std::string& out) override { strategy_->GetGroupName(out); }
  // Group 0, or none without groups.
  GroupSpace::Group* FirstGroup() override;
  // The next group; none past the last, and the walk stays on the last.
  GroupSpace::Group* NextGroup() override;
  void GetChildGroupCounts(int* direct, int* all) override { strategy_->GetLinkCounts(*direct, *all); }

  int GetPolygonCount() override { return strategy_->NumFacets(); }
  int GetPolygon(int index, std::vector<unsigned long>& points) override;
  // The colour of the polygon's part, opaque: the renderer paints a facet
  // in its own colour, and one left transparent black is not drawn.
  void GetPolygonColor(int index, BabelLib::Bab_ARGB* color) override;

  int GetPointCount() override { return strategy_->NumVertices(); }
  bool HasPoints() override { return true; }
  bool HasNormals() override { return true; }
  bool HasColors() override { return true; }
  void GetPoint(int index, double* x, double* y, double* z) override;
  void GetNormal(int index, float* x, float* y, float* z) override;
  void GetColor(int index, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) override;

  const Exp_Grouping& Strategy() const { return *strategy_; }

 private:
  std::unique_ptr<Exp_Grouping> strategy_;
  // One record per group, numbered by its position: the exporter collects
  // the whole walk before it writes the first group.
  std::vector<std::unique_ptr<GroupSpace::Group>> records_;
  int index_ = 0;
};

}  // namespace Glyphar
