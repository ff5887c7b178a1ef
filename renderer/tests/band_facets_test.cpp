// The facets of a shading band as its rows first show them unpainted: the
// list the render threads share a band's painting by, in DrawFacets's order.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadingPass.h"

namespace {

// Facet rows of a band: each cell an entry (a facet's address, maybe marked).
class BandRows {
 public:
  explicit BandRows(std::vector<std::vector<std::uintptr_t>> cells) : cells_(std::move(cells)) {
    for (auto& row : cells_) rows_.push_back(reinterpret_cast<unsigned char*>(row.data()));
    ctx_.FacetRows = rows_.data();
    const auto width = static_cast<std::int32_t>(cells_.empty() ? 0 : cells_[0].size());
    SetLRect(&ctx_.SubpixelRect, 0, 40, width, 40 + static_cast<std::int32_t>(cells_.size()));
  }
  std::vector<Facet*> Listed() const {
    std::vector<Facet*> out;
    ListBandFacets(ctx_, out);
    return out;
  }

 private:
  std::vector<std::vector<std::uintptr_t>> cells_;
  std::vector<unsigned char*> rows_;
  ShadeContext ctx_{};
};

// Stand-ins for facets: only their addresses are read.
std::vector<std::uint64_t> gFacets(4000);
std::uintptr_t F(std::size_t k) { return reinterpret_cast<std::uintptr_t>(&gFacets[k]); }
Facet* P(std::size_t k) { return reinterpret_cast<Facet*>(F(k)); }

TEST(BandFacetsTest, EachFacetOnceWhereTheRowsFirstShowItUnpainted) {
  struct Case {
    std::string name;
    std::vector<std::vector<std::uintptr_t>> rows;
    std::vector<Facet*> listed;
  };
  const std::uintptr_t A = F(0), B = F(1), C = F(2), D = F(3), E = F(4);
  const std::vector<Case> cases = {
      {"row by row, a facet met again keeps its place", {{A, A, B, 0}, {C, A, B, D}, {0, 0, E, A}}, {P(0), P(1), P(2), P(3), P(4)}},
      {"painted and empty cells are passed over", {{A | 1, 0, B}, {A, C, B | 1}}, {P(1), P(0), P(2)}},
      {"a facet whose cells carry another low bit is one facet", {{A | 2, B, A}, {B | 2, A | 2, 0}}, {P(0), P(1)}},
      {"a band of painted cells lists nothing", {{A | 1, B | 1}, {0, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BandRows(c.rows).Listed(), c.listed);
  }
}

// More facets than the set's first table holds: each listed once, in order,
// though every row shows all the facets of the rows before it again.
TEST(BandFacetsTest, ThousandsOfFacetsAreListedOnceInOrder) {
  constexpr std::size_t kRows = 6, kNew = 600;
  std::vector<std::vector<std::uintptr_t>> rows;
  for (std::size_t r = 0; r < kRows; ++r) {
    std::vector<std::uintptr_t> row;
    for (std::size_t k = 0; k < (r + 1) * kNew; ++k) row.push_back(F(k < r * kNew ? r * kNew - 1 - k : k));
    row.resize(kRows * kNew, 0);
    rows.push_back(std::move(row));
  }
  std::vector<Facet*> expected;
  for (std::size_t k = 0; k < kRows * kNew; ++k) expected.push_back(P(k));
  EXPECT_EQ(BandRows(rows).Listed(), expected);
}

}  // namespace
