/*
 * Builds a small two-group scene in the global gRenderScene and shades it under a controlled
 * memory budget. Frame must run first, because TwoQuads, FreeForRowGroups, ThreadStorage and
 * ShadeSamples all take their sizes from the window or sample count it stores. A budget test then
 * builds the quads, passes the result of FreeForRowGroups to LeaveFree, and renders with what the
 * ballast block leaves over.
 */
#include "render_scene_fixture.h"

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

constexpr std::uint64_t kMinimumReserve = 8552448;

}  // namespace

void RenderSceneTest::SetUp() {
  GeometryTest::SetUp();
  SetFocal(400);
  RendererPreferences().threadCount = 1;
  RendererPreferences().rtRecursion = 10;
  gRenderScene.anyShadingOption = false;
  Frame(64, 48, 4);
}

// Undoes this class's part before the base's, so the ballast is released and the groups deleted
// before GeometryTest takes down what it set up.
void RenderSceneTest::TearDown() {
  SetHostCallbacks(nullptr, nullptr);
  ReleaseBallast();
  ClearScene();
  GeometryTest::TearDown();
}

void RenderSceneTest::ReleaseBallast() {
  if (ballast_) ReleaseMemoryBlock(ballast_);
  ballast_ = nullptr;
}

// The loop ends only because DeleteGroup moves firstGroup on to the next group.
void RenderSceneTest::ClearScene() {
  while (gRenderScene.firstGroup) DeleteGroup(gRenderScene.firstGroup);
  gRenderScene.counters = FrameCounters{};
}

void RenderSceneTest::Frame(std::int32_t W, std::int32_t H, std::int32_t N, bool antialias, std::uint32_t kind) {
  RenderScene& s = gRenderScene;
  s.options.width = W;
  s.options.height = H;
  s.SubsampleCount = N;
  s.antialiasing = antialias;
  s.RenderKind = kind;
  if (antialias && N > 1) {
    // Rows come before columns here. The window is centred on zero with a margin of one pixel (N
    // subpixels) on each side: 64 by 48 with N = 4 gives rows -100 to 100 and columns -132 to 132.
    // H - H / 2 keeps the odd row of an odd height.
    s.frameWindow = {-(N + N * (H / 2)), -(N + N * (W / 2)), N + N * (H - H / 2), N + N * (W - W / 2)};
  } else if (kind == 0) {
    s.frameWindow = {-(H / 2), -(W / 2), H - H / 2 + 1, W - W / 2 + 1};
  } else {
    s.frameWindow = {-(H / 2), -(W / 2), H - H / 2, W - W / 2};
  }
}

std::vector<GroupRec*> RenderSceneTest::TwoQuads(bool transparent, std::int32_t grid) {
  // Upright at depth 10; tilted from depth 8 (left) to 14 (right).  Scaled
  // with the frame so that they cover about the same part of every frame.
  const double k = gRenderScene.SubsampleCount * gRenderScene.options.width / 256.0;
  const double upright[4][3] = {{-2.5 * k, -2 * k, 10}, {1 * k, -2 * k, 10}, {1 * k, 1.5 * k, 10}, {-2.5 * k, 1.5 * k, 10}};
  const double tilted[4][3] = {{-1 * k, -1.5 * k, 8}, {2.5 * k, -1.5 * k, 14}, {2.5 * k, 2 * k, 14}, {-1 * k, 2 * k, 8}};
  const ARGB colours[2] = {{255, 200, 40, 10}, {255, 20, 180, 90}};
  std::vector<GroupRec*> groups;
  int n = 0;
  for (const auto* corners : {upright, tilted}) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupHiddenSurface;
    if (transparent) {
      // Half opaque, passing half the light behind it.
      g->flags |= kGroupTransparent | 0x8000;
      g->attributes.word[56] = 1;
      g->attributes.word[31] = 0.5f;
      g->attributes.word[9] = g->attributes.word[10] = g->attributes.word[11] = 0;
    }
    // A grid of zero keeps the group's own samplingGrid.
    if (grid > 0) g->samplingGrid = grid;
    AddQuad(g, corners);
    RunStages(g);
    for (Facet* f : Facets(g)) f->color = colours[n];
    gRenderScene.counters.facetTotal += g->facetCount;
    groups.push_back(g);
    ++n;
  }
  return groups;
}

void RenderSceneTest::LeaveFree(std::uint64_t bytes) {
  ReleaseBallast();
  const std::uint64_t now = MaxFreeSize();
  // Also guards the unsigned subtraction below, which would wrap if less than `bytes` were free.
  ASSERT_GT(now, bytes);
  std::uint64_t b = now - bytes;
  // Takes the allocator's overhead off the request, so that block and overhead together use up
  // about now - bytes.
  b -= GetAllocationSize(b) - b;
  ballast_ = AllocateMemoryBlock(b);
  ASSERT_NE(ballast_, nullptr);
}

std::uint64_t RenderSceneTest::FreeForRowGroups(double groups, bool outputOpen) {
  const RenderScene& s = gRenderScene;
  const std::uint64_t W = std::uint64_t(s.frameWindow.endColumn - s.frameWindow.firstColumn);
  const std::uint64_t H = std::uint64_t(s.frameWindow.endRow - s.frameWindow.firstRow);
  const std::uint64_t N = SubpixelsPerPixel();
  // A frame opens its output before it allocates its buffers: the stream
  // and the path of the file it writes beside the output (well within 256
  // bytes in the scratch folder).
  const std::uint64_t output = GetAllocationSize(kOutStreamBlockSize) + GetAllocationSize(256);
  const std::uint64_t fixed =
      GetAllocationSize(SampleMaskBytes()) + 2 * GetAllocationSize(H * 8) + (outputOpen ? output : 0);
  // The sizes pass through GetAllocationSize so that per-block overhead counts too; the product
  // stays a double so that 1.5 groups is possible.
  const double group = double(N) * double(GetAllocationSize(W * 8) + GetAllocationSize(W * 4));
  return kMinimumReserve + fixed + static_cast<std::uint64_t>(groups * group);
}

void RenderSceneTest::ThreadStorage(std::int32_t threads, std::int32_t slots, std::int32_t layers) {
  FrameBuffers& b = gRenderScene.buffers;
  const FrameWindow& w = gRenderScene.frameWindow;
  const std::size_t width = std::size_t(w.endColumn - w.firstColumn + gRenderScene.SubsampleCount);
  storage_.clear();
  slotRows_.clear();
  sampleRows_.clear();
  for (std::int32_t t = 0; t < threads; ++t) {
    storage_.emplace_back(20 * std::size_t(slots));
    // Growing storage_ moves the inner vectors but not their heap bytes, so pointers taken here
    // stay valid until the next call clears them.
    slotRows_.push_back(storage_.back().data());
    // With the default frame and 4 layers this is (264 + 4) * (44 + 48) = 24656 bytes per thread.
    storage_.emplace_back(width * (44 + 12 * std::size_t(layers)));
    sampleRows_.push_back(storage_.back().data());
  }
  b.threadCount = threads;
  b.maxSlots = slots;
  b.maxLayers = layers;
  // Taken only after the loop, since push_back may reallocate these arrays. The scene borrows
  // them; the fixture keeps ownership.
  b.slotRows = slotRows_.data();
  b.sampleRows = sampleRows_.data();
}

RenderSceneTest::Rows RenderSceneTest::ShadeSamples() {
  const RenderScene& s = gRenderScene;
  const FrameWindow& w = s.frameWindow;
  Rows rows;
  // Allocated ahead of the frame's buffers, so that the purge at the end can release what came
  // after it.
  void* marker = AllocateMemoryBlock(1);
  ShadeContext ctx{};
  AllocateBuffers(ctx);
  EXPECT_EQ(ctx.SlabRowCount, static_cast<std::uint32_t>(w.endRow - w.firstRow)) << "the frame is one slab";
  // After an abort nothing is shaded and the returned map is empty.
  if (!UEAborted()) {
    // SetLRect is given columns before rows, the reverse of the order in frameWindow.
    SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.endRow);
    SetLRect(&ctx.PixelRect, 0, 0, s.options.width, s.options.height);
    ctx.vars.slabRect = ctx.SubpixelRect;
    ShadeProcess(ctx);
    // Four bytes per subpixel; the rows are copied out because the purge frees the buffers they
    // lie in.
    const std::size_t bytes = std::size_t(w.endColumn - w.firstColumn) * 4;
    for (std::int32_t i = 0; i < w.endRow - w.firstRow; ++i)
      rows[w.firstRow + i] = std::vector<std::uint8_t>(ctx.ColorRows[i], ctx.ColorRows[i] + bytes);
  }
  PurgeMemoryBlocks(marker);
  return rows;
}
