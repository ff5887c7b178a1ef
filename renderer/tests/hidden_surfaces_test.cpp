// The hidden-surface pass: which facet every subpixel of a slab keeps.
#include <cstring>
#include <vector>

#include "render_scene_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/ShadingPass.h"

namespace {

class HiddenSurfacesTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    Frame(32, 24, 2);
  }
  // The whole frame as one slab, its facet rows cleared.
  void Slab() {
    AllocateBuffers(ctx);
    ASSERT_EQ(Error().kind, 0);
    const FrameWindow& w = gRenderScene.frameWindow;
    SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
    ASSERT_EQ(ctx.SlabRowCount, std::uint32_t(w.endRow - w.firstRow));
  }
  bool Pass(bool first = true) {
    if (first)
      for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
    return FirstPass(ctx, first);
  }
  // The facets the subpixels hold, row by row.
  std::vector<const Facet*> Held() {
    std::vector<const Facet*> out;
    for (std::int32_t i = 0; i < ctx.SubpixelRect.height; ++i)
      for (std::int32_t j = 0; j < ctx.SubpixelRect.width; ++j)
        out.push_back(EntryFacet(FacetRow(ctx.FacetRows, std::uint32_t(i))[j]));
    return out;
  }
  // A quad of one group at a constant depth.
  GroupRec* Flat(double z, double x0, double x1, std::uint32_t extraFlags = 0) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupHiddenSurface | extraFlags;
    const double c[4][3] = {{x0, -0.3, z}, {x1, -0.3, z}, {x1, 0.3, z}, {x0, 0.3, z}};
    AddQuad(g, c);
    RunStages(g);
    gRenderScene.counters.facetTotal += g->facetCount;
    return g;
  }
  ShadeContext ctx{};
};

TEST_F(HiddenSurfacesTest, AFacetOverEmptySubpixelsIsStoredWithoutAComparison) {
  GroupRec* g = Flat(10, -0.5, 0.5);
  Slab();
  EXPECT_FALSE(Pass());
  Facet* f = Facets(g)[0];
  int held = 0;
  for (const Facet* h : Held()) held += h == f;
  EXPECT_GT(held, 100);
  EXPECT_EQ(f->link, 0u);
  EXPECT_TRUE(ctx.HasFacets);
}

TEST_F(HiddenSurfacesTest, OfTwoFacetsAtEqualDepthTheLaterWinsUnlessItsGroupHasTheCoplanarRule) {
  for (const bool coplanar : {false, true}) {
    SCOPED_TRACE(coplanar);
    ClearScene();
    GroupRec* first = Flat(10, -0.5, 0.2);
    GroupRec* later = Flat(10, -0.2, 0.5, coplanar ? kGroupCoplanarRule : 0);
    Slab();
    Pass();
    const Facet* a = Facets(first)[0];
    const Facet* b = Facets(later)[0];
    // The middle column of the frame lies in both.
    const std::int32_t middle = -ctx.SubpixelRect.left, row = -ctx.SubpixelRect.top;
    EXPECT_EQ(Held()[std::size_t(row) * std::size_t(ctx.SubpixelRect.width) + std::size_t(middle)], coplanar ? a : b);
  }
}

TEST_F(HiddenSurfacesTest, FacetsThatCutThroughEachOtherAreDecidedPerSubpixel) {
  std::vector<GroupRec*> groups = TwoQuads();
  Facet* A = Facets(groups[0])[0];
  Facet* B = Facets(groups[1])[0];
  Slab();
  // Where each facet lies on its own.
  groups[1]->flags &= ~kGroupHiddenSurface;
  Pass();
  const std::vector<const Facet*> onlyA = Held();
  groups[1]->flags |= kGroupHiddenSurface;
  groups[0]->flags &= ~kGroupHiddenSurface;
  Pass();
  const std::vector<const Facet*> onlyB = Held();
  groups[0]->flags |= kGroupHiddenSurface;
  Pass();
  const std::vector<const Facet*> both = Held();
  int shared = 0, aInFront = 0, bInFront = 0;
  for (std::size_t k = 0; k < both.size(); ++k) {
    const std::int32_t x = ctx.SubpixelRect.left + std::int32_t(k % std::size_t(ctx.SubpixelRect.width));
    const std::int32_t y = ctx.SubpixelRect.top + std::int32_t(k / std::size_t(ctx.SubpixelRect.width));
    if (onlyA[k] && onlyB[k]) {
      const double dA = A->depthPlane[0] * x + A->depthPlane[1] * y + A->depthPlane[2];
      const double dB = B->depthPlane[0] * x + B->depthPlane[1] * y + B->depthPlane[2];
      ++shared;
      if (std::abs(dA - dB) < 1e-9) continue;
      EXPECT_EQ(both[k], dA < dB ? A : B) << x << "," << y;
      ++(dA < dB ? aInFront : bInFront);
    } else {
      EXPECT_EQ(both[k], onlyA[k] ? onlyA[k] : onlyB[k]) << x << "," << y;
    }
  }
  EXPECT_GT(aInFront, 20);
  EXPECT_GT(bInFront, 20);
  EXPECT_EQ(A->link & 3, 3u);  // the pair is decided subpixel by subpixel
}

TEST_F(HiddenSurfacesTest, OnlyTransparentGroupsLeaveWorkForALaterLayer) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    ClearScene();
    std::vector<GroupRec*> groups = TwoQuads(transparent);
    Slab();
    EXPECT_EQ(Pass(), transparent);
    int marked = 0;
    for (GroupRec* g : groups)
      for (Facet* f : Facets(g)) marked += (f->flags & kFacetPending) != 0;
    EXPECT_EQ(marked > 0, transparent);
  }
}

TEST_F(HiddenSurfacesTest, ALaterLayerDrawsTheMarkedFacetBehindTheFrontOne) {
  gRenderScene.LayeredTransparency = true;
  std::vector<GroupRec*> groups = TwoQuads(true);
  Slab();
  ASSERT_TRUE(Pass(true));
  const std::vector<const Facet*> front = Held();
  std::swap(ctx.FacetRows, ctx.FrontFacetRows);
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  Pass(false);
  const std::vector<const Facet*> behind = Held();
  int drawn = 0;
  for (std::size_t k = 0; k < behind.size(); ++k) {
    if (!behind[k]) continue;
    ++drawn;
    EXPECT_NE(front[k], nullptr);  // only behind the previous layer's surface
    EXPECT_NE(front[k], behind[k]);
  }
  EXPECT_GT(drawn, 20);
}

// The pass deals the slab's rows out in bands to the render threads: every
// layer holds the same facets, and the same facets wait for the next one, on
// one thread and on sixteen (bands of 8 rows: both quads and their cut
// through each other cross band edges).
TEST_F(HiddenSurfacesTest, EveryLayerIsTheSameOnOneThreadAndOnSixteen) {
  gRenderScene.LayeredTransparency = true;
  std::vector<GroupRec*> groups = TwoQuads(true);
  groups.push_back(Flat(12, -0.45, 0.45));
  std::vector<Facet*> facets;
  for (GroupRec* g : groups)
    for (Facet* f : Facets(g)) facets.push_back(f);
  Slab();
  ASSERT_GE(ctx.SlabRowCount, 40u);
  struct Layer {
    std::vector<const Facet*> held;
    std::vector<bool> pending;
    bool more;
  };
  auto layers = [&](std::int32_t threads) {
    RendererPreferences().threadCount = threads;
    std::vector<Layer> out;
    bool more = true;
    for (int layer = 0; layer < 4 && more; ++layer) {
      if (layer > 0) {
        std::swap(ctx.FacetRows, ctx.FrontFacetRows);
        for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
      }
      ctx.HasFacets = false;
      more = Pass(layer == 0);
      Layer l{Held(), {}, more};
      for (const Facet* f : facets) l.pending.push_back((f->flags & kFacetPending) != 0);
      EXPECT_TRUE(ctx.HasFacets);
      out.push_back(l);
    }
    return out;
  };
  const std::vector<Layer> one = layers(1);
  ASSERT_EQ(one.size(), 2u);  // the front surfaces, then the transparent quad behind
  for (const std::int32_t threads : {16, 3}) {
    SCOPED_TRACE(threads);
    for (Facet* f : facets) f->link = 0;
    const std::vector<Layer> many = layers(threads);
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t k = 0; k < one.size(); ++k) {
      EXPECT_TRUE(many[k].held == one[k].held) << "layer " << k;
      EXPECT_EQ(many[k].pending, one[k].pending) << "layer " << k;
      EXPECT_EQ(many[k].more, one[k].more) << "layer " << k;
    }
  }
}

// The bands' facet lists are budgeted memory: without room for them the pass
// draws the slab as one band, with no error and the same facets.
TEST_F(HiddenSurfacesTest, WithoutRoomForTheBandListsTheSlabIsDrawnAsOneBand) {
  TwoQuads();
  Slab();
  Pass();
  const std::vector<const Facet*> one = Held();
  RendererPreferences().threadCount = 16;
  LeaveFree(64);
  EXPECT_FALSE(Pass());
  EXPECT_EQ(Error().kind, 0);
  EXPECT_TRUE(Held() == one);
}

}  // namespace
