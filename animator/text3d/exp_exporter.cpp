/*
 * Presents a text's parts to an exporter as numbered groups, polygons and points. A grouping
 * strategy chosen at construction does the numbering and answers every geometry query, while this
 * class converts its results to the caller's types. Groups are walked with a cursor that is part
 * of the object, so two walks can't overlap.
 */
#include "animator/text3d/exp_exporter.h"

namespace Glyphar {

// Any value other than 1 or 2 falls back to the default grouping.
std::unique_ptr<Exp_Grouping> MakeGrouping(const TextParts& parts, std::int32_t grouping, const TextBytes& text) {
  if (grouping == 1) return std::make_unique<Exp_SimilarSides>(parts, text);
  if (grouping == 2) return std::make_unique<Exp_WholeCharacters>(parts, text);
  return std::make_unique<Exp_Default>(parts, text);
}

Exp_Exporter::Exp_Exporter(const TextParts& parts, std::int32_t grouping, const TextBytes& text)
    : strategy_(MakeGrouping(parts, grouping, text)) {
  const int count = strategy_->NumGroups();
  for (int i = 0; i < count; ++i) {
    // Each record is allocated on its own, so the pointers handed out stay valid while the
    // exporter lives and still owns them.
    records_.push_back(std::make_unique<GroupSpace::Group>());
    records_.back()->id = i;
  }
}

GroupSpace::Group* Exp_Exporter::FirstGroup() {
  index_ = 0;
  return records_.empty() ? nullptr : records_[0].get();
}

// At the end the cursor stays on the last group, so further calls keep returning null until
// FirstGroup resets it.
GroupSpace::Group* Exp_Exporter::NextGroup() {
  if (records_.empty() || index_ + 1 >= int(records_.size())) return nullptr;
  return records_[std::size_t(++index_)].get();
}

int Exp_Exporter::GetPolygon(int index, std::vector<unsigned long>& points) {
  IndexList facet;
  strategy_->GetFacet(index, facet);
  points.assign(facet.begin(), facet.end());
  return 0;
}

void Exp_Exporter::GetPolygonColor(int index, BabelLib::Bab_ARGB* color) {
  IndexList facet;
  strategy_->GetFacet(index, facet);
  // The first vertex's colour stands for the whole polygon; an empty facet leaves the caller's
  // colour unchanged.
  if (!facet.empty()) GetColor(int(facet[0]), &color->a, &color->r, &color->g, &color->b);
}

void Exp_Exporter::GetPoint(int index, double* x, double* y, double* z) {
  Bvl_Point p;
  strategy_->GetVertex(index, p);
  *x = p.x, *y = p.y, *z = p.z;
}

void Exp_Exporter::GetNormal(int index, float* x, float* y, float* z) {
  Bvl_Point n;
  strategy_->GetVertexNormal(index, n);
  *x = float(n.x), *y = float(n.y), *z = float(n.z);
}

void Exp_Exporter::GetColor(int index, unsigned char* a, unsigned char* r, unsigned char* g, unsigned char* b) {
  std::array<std::uint8_t, 4> argb{};
  strategy_->GetVertexColor(index, argb);
  *a = argb[0], *r = argb[1], *g = argb[2], *b = argb[3];
}

}  // namespace Glyphar
