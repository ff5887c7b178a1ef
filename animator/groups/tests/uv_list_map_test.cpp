/*
 * These tests pin the texture-coordinate sets of a group mesh: entries that hold a coordinate list
 * with two lazily measured regions, and the numbered map that stores them. A list goes into an
 * entry directly or through the mesh setter, and a region request then fills the entry's region
 * fields, where kind -1 means not measured. Copies of entries, and of whole meshes, are checked
 * for lists of their own.
 */
#include "animator/display/mesh/uv_list_map.h"

#include <gtest/gtest.h>

#include <memory>

#include "animator/display/drawing/region.h"
#include "animator/groups/mesh_accessors.h"

namespace {

// The list stores three floats per item, so two-dimensional coordinates are given with a third
// value of 0.
std::unique_ptr<VertexList> Floats(std::initializer_list<Fxyz> items) {
  auto list = std::make_unique<CVertexListVec<Fxyz>>();
  list->Items().assign(items);
  return list;
}

// The box holds three lows and then three highs, so axis k is read at k and k + 3. The third axis
// is not compared.
void ExpectBox(const RegionBox& region, double lo, double hi, const char* what) {
  double box[6];
  RegionGetBoxDoubles(region, box);
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(box[k], lo) << what << " axis " << k;
    EXPECT_FLOAT_EQ(box[k + 3], hi) << what << " axis " << k;
  }
}

// Region 1 is the box widened to whole numbers: -0.5 to 0.5 becomes -1 to 1. The case ending at
// 3.004 expects 3 and not 4, so a tiny overshoot is tolerated, and a single point at 2 still gets
// a box one unit wide, 2 to 3.
TEST(UVListEntry, RegionsAreFoundOnTheFirstRequestAndRoundedOutward) {
  const struct {
    float lo, hi;
    double roundedLo, roundedHi;
  } cases[] = {
      {0.2f, 0.7f, 0, 1}, {0.005f, 0.995f, 0, 1}, {-0.5f, 0.5f, -1, 1}, {2, 2, 2, 3}, {1.0f, 3.004f, 1, 3},
  };
  for (const auto& c : cases) {
    UVListEntry entry;
    entry.list = Floats({{c.lo, c.lo, c.lo}, {c.hi, c.hi, c.hi}});
    EXPECT_EQ(entry.region.kind, -1);
    RegionBox rounded;
    UVListEntryGetRegion(entry, 1, &rounded);  // region 0 is computed on the way
    EXPECT_GE(entry.region.kind, 0) << c.lo;
    ExpectBox(entry.region, c.lo, c.hi, "coordinates");
    ExpectBox(rounded, c.roundedLo, c.roundedHi, "rounded");
    RegionBox first;
    UVListEntryGetRegion(entry, 0, &first);
    EXPECT_TRUE(RegionEquals(first, entry.region));
  }
  UVListEntry none;
  RegionBox out;
  UVListEntryGetRegion(none, 1, &out);
  EXPECT_EQ(out.kind, -1) << "an entry without coordinates has no region";
}

TEST(UVListEntry, AssignCopiesTheListAndFreesTheDestinationsWhenTheSourceHasNone) {
  UVListEntry source;
  source.name.Set("Front");
  source.list = Floats({{0.25f, 0.5f, 0}, {0.75f, 1, 0}});
  RegionBox unused;
  // The source is measured before it is copied, so that the copy has a computed region to match.
  UVListEntryGetRegion(source, 0, &unused);

  UVListEntry copy(source);
  ASSERT_NE(copy.list, nullptr);
  EXPECT_NE(copy.list.get(), source.list.get());
  EXPECT_EQ(copy.list->Count(), 2);
  double v[4];
  copy.list->Get(1, v);
  EXPECT_FLOAT_EQ(v[0], 0.75);
  EXPECT_EQ(std::string(copy.name.Data(), copy.name.Length()), "Front");
  EXPECT_TRUE(RegionEquals(copy.region, source.region));

  UVListEntry empty;
  UVListEntryAssign(copy, empty);
  EXPECT_EQ(UVListEntryGetList(copy), nullptr);
  EXPECT_EQ(copy.region.kind, -1) << "the regions come with the source as they are";
}

TEST(UVListMap, FindEraseAndClearWorkByExactNumber) {
  UVListMap map;
  map[1].list = Floats({{0, 0, 0}});
  map[4].list = Floats({{1, 1, 0}});
  EXPECT_EQ(UVListMapFind(map, 2), nullptr);
  ASSERT_NE(UVListMapFind(map, 4), nullptr);
  EXPECT_EQ(UVListMapList(map, 4), map[4].list.get());
  EXPECT_FALSE(UVListMapErase(map, 3));
  EXPECT_EQ(map.size(), 2u);
  EXPECT_TRUE(UVListMapErase(map, 1));
  EXPECT_EQ(map.size(), 1u);
  UVListMapClear(map);
  EXPECT_TRUE(map.empty());
}

// The first request stores the box 0 to 0.5 in the entry. Had the setter kept it, the second
// request would return that box for coordinates running from 2 to 4.
TEST(UVListMap, ANewListForAnEntryIsMeasuredAfresh) {
  GroupDisplayMesh mesh;
  MeshSetUVList(&mesh, Floats({{0, 0, 0}, {0.5f, 0.5f, 0}}), kMeshUVOwn);
  RegionBox region;
  UVListEntryGetRegion(mesh.textureVertices[kMeshUVOwn], 0, &region);
  MeshSetUVList(&mesh, Floats({{2, 2, 0}, {4, 4, 0}}), kMeshUVOwn);
  UVListEntryGetRegion(mesh.textureVertices[kMeshUVOwn], 0, &region);
  ExpectBox(region, 2, 4, "replaced list");
}

// Sets 0 and 3 leave a gap on purpose: the copy must keep the numbers, not close them up.
TEST(UVListMap, AMeshCopyKeepsEverySetWithItsName) {
  GroupDisplayMesh source;
  source.textureVertices[0].list = Floats({{0, 0, 0}});
  source.textureVertices[3].list = Floats({{1, 0, 0}, {0, 1, 0}});
  source.textureVertices[3].name.Set("Decal");
  GroupDisplayMesh target;
  MeshCopy(&source, &target);
  ASSERT_EQ(target.textureVertices.size(), 2u);
  EXPECT_EQ(UVListMapList(target.textureVertices, 3)->Count(), 2);
  EXPECT_NE(UVListMapList(target.textureVertices, 3), UVListMapList(source.textureVertices, 3));
  EXPECT_EQ(std::string(target.textureVertices[3].name.Data(), target.textureVertices[3].name.Length()), "Decal");
}

}  // namespace
