// Frame buffers: the lists and their aliases, EFX buffers, the window, and
// the shading variables every context starts from.
#include <omp.h>

#include <set>
#include <vector>

#include "render_scene_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/RayTracer/RayThreads.h"

namespace {

// Each test gets a scene with a frame set up but no buffers; it sets the scene's switches first
// and then calls AllocateBuffers, which reads them.
class FrameBuffersTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    Frame(32, 24, 2);
  }
  ShadeContext ctx{};
};

TEST_F(FrameBuffersTest, ListsAliasAsTheFrameAsks) {
  struct Case {
    bool layered, depth;
    bool colourIsFacets, transmissionIsFacets, transmissionExists;
  };
  // Without layers the transmission list is the facet list, and with layers it is never shared.
  // Colour shares the facet list only with depth output and no layers.
  for (const Case c : {Case{false, false, false, true, true}, Case{false, true, true, true, true},
                       Case{true, false, false, false, true}, Case{true, true, false, false, false}}) {
    SCOPED_TRACE(c.layered * 2 + c.depth);
    gRenderScene.LayeredTransparency = c.layered;
    gRenderScene.DepthOutput = c.depth;
    // A fresh context keeps the pointers of the previous case from passing for newly allocated
    // lists.
    ctx = ShadeContext{};
    AllocateBuffers(ctx);
    ASSERT_EQ(Error().kind, 0);
    EXPECT_EQ(ctx.ColorRows == ctx.FacetRows, c.colourIsFacets);
    EXPECT_EQ(ctx.TransmissionRows == ctx.FacetRows, c.transmissionIsFacets);
    EXPECT_EQ(ctx.TransmissionRows != nullptr, c.transmissionExists);
    EXPECT_EQ(ctx.FrontFacetRows == ctx.FacetRows, !c.layered);
    // A facet entry takes 8 bytes and a colour entry 4, but with depth output the colour rows are
    // as wide as the facet rows, even where the two lists are separate.
    EXPECT_EQ(ctx.ColorRowBytes, ctx.FacetRowBytes / (c.depth ? 1 : 2));
    EXPECT_EQ(ctx.ClearTransmission, c.layered);
    // The rows must go before the next case clears the context, which holds the pointers to them.
    ReleaseFrameRows(ctx);
  }
}

TEST_F(FrameBuffersTest, EfxKindsGetTheirScanListsLinesAndSlots) {
  gRenderScene.EfxOutput = true;
  struct Case {
    std::uint32_t kind;
    std::uint32_t lists;
    bool a, b, c, mask;
    int slots;
  };
  for (const Case k : {Case{5, 9, false, false, false, false, 3}, Case{2, 1, true, true, true, true, 0},
                       Case{0, 1, true, false, false, true, 0}, Case{7, 6, false, true, true, false, 2}}) {
    SCOPED_TRACE(k.kind);
    gRenderScene.EfxKind = k.kind;
    // The EFX buffers are global, so lines and slots left from the previous kind would otherwise
    // satisfy or spoil the checks below.
    gEfxBuffers = EfxBuffers{};
    // Indexes of 3 or more pick a set that no other slot has taken.
    for (EfxChannelSlot& s : gEfxBuffers.slot) s.index = 3;
    ctx = ShadeContext{};
    AllocateBuffers(ctx);
    ASSERT_EQ(Error().kind, 0);
    EXPECT_EQ(ctx.DeepScanCount, k.lists);
    EXPECT_EQ(gEfxBuffers.lineA != nullptr, k.a);
    EXPECT_EQ(gEfxBuffers.lineB != nullptr, k.b);
    EXPECT_EQ(gEfxBuffers.lineC != nullptr, k.c);
    EXPECT_EQ(gEfxBuffers.mask != nullptr, k.mask);
    std::set<std::int32_t> published;
    for (int s = 0; s < 3; ++s) {
      const EfxChannelSlot& slot = gEfxBuffers.slot[s];
      if (s < k.slots) {
        EXPECT_NE(slot.colourLine, nullptr);
        published.insert(slot.index);
        // A used slot is reached in two ways, by its own lines and through the published table at
        // its index; both must lead to the same memory.
        EXPECT_EQ(gEfxBuffers.published[slot.index][1], slot.lines[0]);
      } else {
        // An unused slot loses the index of 3 it was given above and reads -1.
        EXPECT_EQ(slot.index, -1);
      }
    }
    // The set drops duplicates, so its size equals the slot count only if no two slots took the
    // same index.
    EXPECT_EQ(published.size(), std::size_t(k.slots));
    if (k.slots == 3) EXPECT_EQ(published, (std::set<std::int32_t>{0, 1, 2}));
    // Every deep scan list has its pixel rows for the slab.
    for (std::uint32_t i = 0; i < ctx.DeepScanCount; ++i)
      EXPECT_NE(ctx.DeepScanLists[i].rows[ctx.SlabRowCount / 2 - 1], nullptr);
  }
}

TEST_F(FrameBuffersTest, TheWindowMovesOntoAnotherRectangle) {
  gRenderScene.LayeredTransparency = true;
  AllocateBuffers(ctx);
  const FrameWindow& w = gRenderScene.frameWindow;
  // The moves are counted from this rectangle, so it has to describe the whole window before the
  // first one.
  SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
  unsigned char** facets = ctx.FacetRows;
  // Read before the move, because moving the window also shifts the pointers stored in the row
  // table.
  unsigned char* row2 = ctx.ColorRows[2];
  const std::uint32_t bytes = ctx.FacetRowBytes;
  LRect r;
  SetLRect(&r, w.firstColumn + 3, w.firstRow + 2, w.endColumn, w.firstRow + 10);
  SetSlabRenderRect(ctx, r);
  EXPECT_EQ(ctx.FacetRows, facets + 2);
  EXPECT_EQ(ctx.ColorRows[0], row2 + 3 * 4);
  // Rows start 3 columns further in, so 3 * 8 = 24 fewer bytes remain in each facet row.
  EXPECT_EQ(ctx.FacetRowBytes, bytes - 3 * 8);
  EXPECT_EQ(ctx.SubpixelRect.top, r.top);
  EXPECT_EQ(ctx.SubpixelRect.height, 8);
  // Going back to the full window must undo both offsets exactly, or repeated moves would drift.
  SetLRect(&r, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
  SetSlabRenderRect(ctx, r);
  EXPECT_EQ(ctx.FacetRows, facets);
  EXPECT_EQ(ctx.FacetRowBytes, bytes);
}

TEST_F(FrameBuffersTest, ContextsStartWithTheFramesShadingVariablesAndRayState) {
  RendererPreferences().rtRecursion = 6;
  gRenderScene.background.scale = 1.25f;
  // Stale values are planted in the context to show that AllocateBuffers resets them rather than
  // relying on a zeroed context.
  ctx.vars.originVolumes.count = 5;
  ctx.vars.differential[1].point[0] = 3;
  AllocateBuffers(ctx);
  const ShaderVarsRec& v = ctx.vars;
  EXPECT_EQ(v.attributes, &ctx.attributes);
  EXPECT_EQ(v.parent, nullptr);
  EXPECT_EQ(v.coverage, 1);
  EXPECT_EQ(v.mapExposure, 1);
  EXPECT_EQ(v.normal[2], 1);
  EXPECT_EQ(v.efxOrigin[0], gRenderScene.frameWindow.firstRow);
  for (const VolumeList* l : {&v.originVolumes, &v.surfaceVolumes}) {
    // An empty volume list still has a meaningful first entry: no group, and the background's
    // scale as refraction index.
    EXPECT_EQ(l->count, 0u);
    EXPECT_EQ(l->entry[0].group, nullptr);
    EXPECT_EQ(l->entry[0].refractionIndex, 1.25f);
  }
  for (const RayDifferential& d : v.differential) {
    EXPECT_EQ(d.depthLimit, 6);
    EXPECT_EQ(d.point[0], 0);
  }
  ASSERT_NE(v.sampleMask, nullptr);
}

TEST_F(FrameBuffersTest, TheSharedCounterHandsOutUniqueValues) {
  std::atomic<std::uint32_t> counter{0};
  std::vector<std::uint32_t> seen(4000);
#pragma omp parallel for num_threads(4)
  // Each iteration writes only its own element, so the counter is the one thing the threads
  // contend for.
  for (int i = 0; i < 4000; ++i) seen[std::size_t(i)] = AtomicIncC(&counter);
  EXPECT_EQ(counter.load(), 4000u);
  // A value handed out twice would make the set smaller than 4000, even if the final count were
  // right.
  EXPECT_EQ(std::set<std::uint32_t>(seen.begin(), seen.end()).size(), 4000u);
}

}  // namespace
