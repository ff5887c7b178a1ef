// The slab render loop on a 64 x 48 frame: slabs, bands, threads, layers,
// cancels and the memory limits of the slab height.
#include <omp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "own_image_reader.h"
#include "render_scene_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/UFileInternal.h"

extern char** environ;

namespace {

using Image = std::vector<std::uint32_t>;
using Bands = std::vector<std::pair<std::int32_t, std::int32_t>>;

constexpr const char* kChildOutput = "RENDER_LOOP_CHILD_OUTPUT";

// Where two images differ first: "" when they are the same.
std::string FirstDifference(const Image& a, const Image& b, std::int32_t width = 64) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k])
      return "pixel (" + std::to_string(k % width) + ", " + std::to_string(k / width) + ")";
  return "";
}

// The bands of the frame as its status shows them: the pixel rows the third
// pass sampled and the rows each band wrote, read from the job record every
// time the host is given its turn.
struct BandRecorder {
  Bands sampled, written;
  std::int32_t cancelAfterWritten = -1;  // cancels once that many bands are being written
};
BandRecorder gBands;

void RecordBands() {
  HostRecordSet32(kHRProgressTick, 1);
  const unsigned char* t = HostRecordField(kSRTitle1);
  const std::string title(reinterpret_cast<const char*>(t + 1), t[0]);
  const double height = gRenderScene.options.height;
  auto at = [&](std::uint32_t offset) {
    return static_cast<std::int32_t>(std::lround(std::bit_cast<float>(HostRecordGet32(offset)) * height));
  };
  const std::pair<std::int32_t, std::int32_t> band{at(kSRSubStart), at(kSRSubEnd)};
  Bands* bands = title == "Sampling Pixels" ? &gBands.sampled : title == "Writing Image" ? &gBands.written : nullptr;
  if (bands && (bands->empty() || bands->back() != band)) bands->push_back(band);
  if (gBands.cancelAfterWritten >= 0 && static_cast<std::int32_t>(gBands.written.size()) >= gBands.cancelAfterWritten)
    HostRecordSet32(kHRAbortRequest, 1);
}

class RenderLoopTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    StatusEnable(1);
    SetHostCallbacks(RecordBands, nullptr);
    HostRecordSet32(kHRProgressTick, 1);
  }
  void TearDown() override {
    StatusEnable(0);
    gBands = BandRecorder{};
    RenderSceneTest::TearDown();
  }
  // A slab of 200 pixel rows of 4 subpixel rows each over the two quads,
  // after a first pass: a facet cell it drew, to lay out rows by hand; 0
  // when the slab is shorter.
  std::uintptr_t SlabOfTwoHundredRows(ShadeContext& ctx) {
    Frame(64, 200, 4);
    TwoQuads();
    AllocateBuffers(ctx);
    const FrameWindow& w = gRenderScene.frameWindow;
    const std::uint32_t N = SubpixelsPerPixel();
    if (ctx.SlabRowCount < 200 * N) return 0;
    SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.firstRow + std::int32_t(200 * N));
    for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
    FirstPass(ctx, true);
    for (std::uint32_t i = 0; i < 200 * N; ++i)
      for (std::uint32_t j = 0; j < std::uint32_t(ctx.SubpixelRect.width); ++j)
        if (FacetRow(ctx.FacetRows, i)[j]) return FacetRow(ctx.FacetRows, i)[j];
    return 0;
  }
  // The facet on every cell of the slab's pixel rows [first, end), none on the others.
  static void LayRows(ShadeContext& ctx, std::uintptr_t facet, std::uint32_t first, std::uint32_t end) {
    const std::uint32_t N = SubpixelsPerPixel();
    for (std::uint32_t i = 0; i < 200 * N; ++i) {
      std::uintptr_t* cells = FacetRow(ctx.FacetRows, i);
      const bool on = i / N >= first && i / N < end;
      for (std::uint32_t j = 0; j < std::uint32_t(ctx.SubpixelRect.width); ++j) cells[j] = on ? facet : 0;
    }
  }

  // Renders the two quads; the frame's pixels as written.  With `groups` > 0
  // the budget leaves room for that many row groups.
  Image Render(std::int32_t threads, bool fullShading, double groups = 0) {
    ClearScene();
    ReleaseBallast();
    gBands = BandRecorder{};
    RendererPreferences().threadCount = threads;
    gRenderScene.anyShadingOption = fullShading;
    TwoQuads(false, fullShading ? 1 : 0);
    RunFrame(groups);
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    return Written();
  }
  // RenderFrame into a file of its own, then its frame buffers released as
  // the command that renders a frame releases them.  With `groups` > 0 the
  // budget leaves room for that many row groups.
  void RunFrame(double groups = 0) {
    output_ = Scratch() + "frame" + std::to_string(++frames_) + ".img";
    UFFileRec* file = UFMakeRecord(output_.c_str());
    ASSERT_NE(file, nullptr);
    if (groups > 0) LeaveFree(FreeForRowGroups(groups));
    void* marker = AllocateMemoryBlock(1);
    RenderFrame(file);
    PurgeMemoryBlocks(marker);
    UFReleaseFile(file);
  }
  // The pixels of the last frame rendered, 32-bit words; empty when it left no file.
  Image Written() const {
    if (!Exists(output_)) return {};
    const OwnImageFile f = ReadOwnImageFile(output_);
    EXPECT_EQ(f.frames.size(), 1u);
    if (f.frames.empty() || !f.frames[0].whole) return {};
    return f.frames[0].values;
  }
  const std::string& Output() const { return output_; }

  static void WriteImage(const Image& image, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size() * 4));
  }
  static Image ReadImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    Image image;
    for (std::uint32_t w; in.read(reinterpret_cast<char*>(&w), 4);) image.push_back(w);
    return image;
  }

  // Runs this program's test `name` in a child process with `env` added;
  // true when it passed.  A child that does not end within a minute is
  // killed and counts as failed.
  static bool RunChild(const std::string& name, const std::vector<std::string>& env) {
    std::vector<std::string> envStrings(env);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = "/proc/self/exe", filter = "--gtest_filter=" + name;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
      if (waited > 400) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  std::string output_;
  int frames_ = 0;
};

TEST_F(RenderLoopTest, SlabsAndThreadsWriteTheSameFrame) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "shaded" : "flat");
    const Image reference = Render(1, full);
    ASSERT_EQ(gBands.sampled, (Bands{{0, 48}}));  // the whole frame in one slab
    ASSERT_EQ(gBands.written, (Bands{{0, 48}}));
    ASSERT_EQ(reference.size(), 64u * 48u);
    std::size_t covered = 0;
    for (std::uint32_t p : reference) covered += PixelBytes(p)[0] != 0;
    EXPECT_GT(covered, 1000u);

    EXPECT_EQ(FirstDifference(Render(8, full), reference), "") << "eight threads";
    EXPECT_EQ(FirstDifference(Render(1, full, 3.5), reference), "") << "slabs of 3N rows";
    EXPECT_GT(gBands.sampled.size(), 10u);
    EXPECT_EQ(FirstDifference(Render(8, full, 3.5), reference), "") << "slabs of 3N rows, eight threads";
  }
}

TEST_F(RenderLoopTest, ThreadLimitBelowThreadCountCompletes) {
  const Image reference = Render(1, true);
  const std::string path = Scratch() + "pixels";
  ASSERT_TRUE(RunChild("RenderLoopTest.ThreadLimitChild",
                       {"OMP_THREAD_LIMIT=2", std::string(kChildOutput) + "=" + path}));
  EXPECT_EQ(FirstDifference(ReadImage(path), reference), "");
}

// Run by ThreadLimitBelowThreadCountCompletes in a process of its own.
TEST_F(RenderLoopTest, ThreadLimitChild) {
  const char* out = std::getenv(kChildOutput);
  if (!out) GTEST_SKIP() << "runs as a child of ThreadLimitBelowThreadCountCompletes";
  ASSERT_EQ(omp_get_thread_limit(), 2);
  WriteImage(Render(8, true), out);
}

TEST_F(RenderLoopTest, SlabsOfThreeNRowsWriteOnePixelRowEach) {
  Render(1, false, 3.5);
  ASSERT_EQ(gBands.written.size(), 48u);
  for (std::size_t k = 0; k < 48; ++k) EXPECT_EQ(gBands.written[k], std::make_pair(std::int32_t(k), std::int32_t(k + 1)));
  // The third pass sampled the same bands (those with facets poll the host).
  ASSERT_GT(gBands.sampled.size(), 20u);
  for (const auto& band : gBands.sampled) EXPECT_EQ(band.second - band.first, 1);
}

TEST_F(RenderLoopTest, SlabHeightIsWholePixelRowsAndNotBelowTheMinimum) {
  struct Case {
    double groups;
    bool fails;
  };
  for (const Case c : {Case{7.5, false}, Case{3.2, false}, Case{2.5, true}}) {
    SCOPED_TRACE(c.groups);
    UEInitialize();
    LeaveFree(FreeForRowGroups(c.groups, false));
    void* marker = AllocateMemoryBlock(1);
    ShadeContext ctx{};
    AllocateBuffers(ctx);
    PurgeMemoryBlocks(marker);
    if (c.fails) {
      EXPECT_EQ(ErrorId(), "RLOP 7");
    } else {
      EXPECT_EQ(Error().kind, 0);
      EXPECT_EQ(ctx.SlabRowCount, 4 * static_cast<std::uint32_t>(c.groups));
    }
    EXPECT_EQ(ctx.SlabRowCount % 4, 0u);
  }
}

TEST_F(RenderLoopTest, OneBitFrameNeedsTwoRows) {
  Frame(64, 48, 1, false, 0);
  TwoQuads();
  RunFrame(1.5);
  EXPECT_EQ(ErrorId(), "RLOP 7");
  // The output was opened and closed again: the failed frame left no file.
  EXPECT_FALSE(Exists(Output()));
}

TEST_F(RenderLoopTest, OneBitFrameStepsOneRowLessThanItsSlab) {
  Frame(64, 48, 1, false, 0);
  TwoQuads();
  RunFrame(2.5);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
  ASSERT_EQ(gBands.written.size(), 48u);
  for (std::size_t k = 0; k < 48; ++k) EXPECT_EQ(gBands.written[k], std::make_pair(std::int32_t(k), std::int32_t(k + 1)));
  const OwnImageFile f = ReadOwnImageFile(Output());
  ASSERT_EQ(f.frames.size(), 1u);
  EXPECT_TRUE(f.frames[0].whole);
  EXPECT_EQ(f.frames[0].bits, 1);
  // Every band was converted: the quads show in the middle row and not in the top one.
  const std::vector<std::uint32_t>& bytes = f.frames[0].values;
  ASSERT_EQ(bytes.size(), 48u * 8u);
  const std::vector<std::uint32_t> top(bytes.begin(), bytes.begin() + 8), middle(bytes.begin() + 24 * 8, bytes.begin() + 25 * 8);
  EXPECT_NE(top, middle);
  for (std::uint32_t b : top) EXPECT_EQ(b, top[0]);
}

TEST_F(RenderLoopTest, CancelAfterTheFirstSlabEndsTheLoopAndClosesTheOutput) {
  TwoQuads();
  gBands.cancelAfterWritten = 1;
  RunFrame(3.5);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(gBands.written, (Bands{{0, 1}}));
  // The output was closed: the cancelled frame left no file.
  EXPECT_FALSE(Exists(Output()));
}

// With one layer only the front quad shows where the two overlap; the second
// layer composites the quad behind it there.
TEST_F(RenderLoopTest, TransparencyLayersStopAtTheLimit) {
  Image images[2];
  for (std::uint32_t limit : {1u, 2u}) {
    SCOPED_TRACE(limit);
    ClearScene();
    gRenderScene.LayeredTransparency = true;
    gRenderScene.MaxTransparencyLayers = limit;
    gRenderScene.anyShadingOption = true;
    TwoQuads(true, 1);
    RunFrame();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    images[limit - 1] = Written();
    ASSERT_EQ(images[limit - 1].size(), 64u * 48u);
  }
  std::uint32_t covered = 0, changed = 0;
  for (std::size_t k = 0; k < images[0].size(); ++k) {
    covered += PixelBytes(images[0][k])[0] != 0;
    changed += images[0][k] != images[1][k];
  }
  EXPECT_GT(covered, 1000u);
  EXPECT_GT(changed, 100u);
  EXPECT_LT(changed, covered);
}

TEST_F(RenderLoopTest, FlatColoursReachTheFrame) {
  const std::uint32_t upright = PixelWord(255, 200, 40, 10), tilted = PixelWord(255, 20, 180, 90);
  for (std::int32_t N : {1, 4}) {
    SCOPED_TRACE(N);
    ClearScene();
    Frame(64, 48, N);
    TwoQuads();
    RunFrame();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    const Image image = Written();
    ASSERT_EQ(image.size(), 64u * 48u);
    std::size_t exact[2] = {0, 0};
    for (std::uint32_t p : image) {
      exact[0] += p == upright;
      exact[1] += p == tilted;
      const std::vector<std::uint8_t> b = PixelBytes(p);
      if (N == 1) {
        EXPECT_TRUE(p == 0 || p == upright || p == tilted);
      } else if (b[0] != 0) {
        // Edges mix the two colours, and alpha only with the empty background.
        EXPECT_TRUE(b[1] >= 20 && b[1] <= 200 && b[2] >= 40 && b[2] <= 180 && b[3] >= 10 && b[3] <= 90);
      }
    }
    EXPECT_GT(exact[0], 200u);
    EXPECT_GT(exact[1], 200u);
  }
}

TEST_F(RenderLoopTest, OddFrameSizesKeepTheirLastRowAndColumn) {
  Frame(63, 47, 4);
  TwoQuads();
  RunFrame(3.5);
  EXPECT_EQ(Error().kind, 0) << ErrorId();
  EXPECT_EQ(Written().size(), 63u * 47u);
  EXPECT_EQ(gBands.written.back().second, 47);
}

TEST_F(RenderLoopTest, BandsCoverTheSlabAndEndOnWholePixelRows) {
  TwoQuads();
  ShadeContext ctx{};
  AllocateBuffers(ctx);
  const FrameWindow& w = gRenderScene.frameWindow;
  SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.firstRow + std::int32_t(ctx.SlabRowCount));
  for (std::uint32_t i = 0; i < ctx.SlabRowCount; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  FirstPass(ctx, true);
  ASSERT_TRUE(ctx.HasFacets);
  const std::int32_t height = ctx.SubpixelRect.height;
  // The bands are the same for every thread count: the corners shared
  // within a band must not follow the thread count.
  std::vector<float> first;
  for (std::int32_t threads : {1, 3, 8, 16, 40}) {
    SCOPED_TRACE(threads);
    RendererPreferences().threadCount = threads;
    float* ends = nullptr;
    const std::int32_t n = GetSlabCountMP(&ctx, &ends);
    ASSERT_GT(n, 1);
    EXPECT_LE(n, 4 * 16 + 1);
    for (std::int32_t k = 0; k < n; ++k) {
      if (k > 0) EXPECT_GT(ends[k], ends[k - 1]);
      if (k + 1 < n) EXPECT_EQ(static_cast<std::int32_t>(ends[k]) % 4, 0);
    }
    EXPECT_EQ(ends[n - 1], static_cast<float>(height));
    const std::vector<float> these(ends, ends + n);
    if (first.empty()) first = these;
    EXPECT_EQ(these, first);
    ReleaseMemoryBlock(ends);
  }
}

// Pixel rows [40, 140) of 200 hold facets, those above and below none: the
// empty rows at either end take bands of their own, cut only below a wholly
// empty pixel row, and the facet rows keep the bands they have when they
// start the slab.
TEST_F(RenderLoopTest, EmptyRowsAtTheSlabsEndsTakeBandsOfTheirOwn) {
  ShadeContext ctx{};
  const std::uintptr_t facet = SlabOfTwoHundredRows(ctx);
  ASSERT_NE(facet, 0u);
  const std::uint32_t N = SubpixelsPerPixel();
  ASSERT_EQ(N, 4u);
  // Facets on the pixel rows [first, first + rows), and one cell in subpixel row `stray` when >= 0.
  auto fill = [&](std::uint32_t first, std::int32_t stray, std::uint32_t rows = 100) {
    LayRows(ctx, facet, first, first + rows);
    if (stray >= 0) FacetRow(ctx.FacetRows, std::uint32_t(stray))[3] = facet;
  };
  // The band ends, in pixel rows but the last.
  auto bands = [&] {
    float* ends = nullptr;
    const std::int32_t n = GetSlabCountMP(&ctx, &ends);
    std::vector<float> v;
    for (std::int32_t k = 0; k < n; ++k) {
      if (k > 0) {
        EXPECT_GT(ends[k], ends[k - 1]);
      }
      if (k + 1 < n) {
        EXPECT_EQ(std::fmod(ends[k], float(N)), 0.0f);
      }
      v.push_back(ends[k] / float(N));
    }
    EXPECT_EQ(v.back(), 200.0f);
    ReleaseMemoryBlock(ends);
    return v;
  };
  fill(0, -1);
  std::vector<float> alone;  // the facet rows' own ends, from the slab's top
  for (float e : bands())
    if (e <= 100) alone.push_back(e);
  ASSERT_GT(alone.size(), 30u);

  struct Case {
    const char* what;
    std::int32_t stray;            // subpixel row of a lone facet cell above the facets; -1 none
    std::vector<float> aboveEnds;  // the band ends up to the facets' first row
  };
  const Case cases[] = {
      {"no stray cell", -1, {8, 16, 24, 32, 40}},
      {"a cell in pixel row 7 keeps the cut below it", 7 * 4 + 2, {16, 24, 32, 40}},
      {"a cell in pixel row 39 keeps the facets' band from starting below it", 39 * 4 + 3, {8, 16, 24, 32}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(40, c.stray);
    std::vector<float> above, inside, below;
    for (float e : bands()) (e <= 40 ? above : e <= 140 ? inside : below).push_back(e);
    EXPECT_EQ(above, c.aboveEnds);
    for (float& e : inside) e -= 40;
    EXPECT_EQ(inside, alone);
    EXPECT_GT(below.size(), 3u);
  }
  // Rows that cost more than a share each leave cuts for the empty rows
  // after them; the empty rows' own cuts follow those.
  fill(40, -1, 16);
  const std::vector<float> short_run = bands();
  EXPECT_GT(short_run.size(), 64u);
}

// Facets on one pixel row only, at the slab's edges or amid it, and slabs
// of a few rows or of part of a pixel row at the end: the bands still rise,
// end on whole pixel rows, end the slab, and fit the pass's reserve.
TEST_F(RenderLoopTest, BandsOfFacetsOnOneRowStayInOrderAndInTheReserve) {
  ShadeContext ctx{};
  const std::uintptr_t facet = SlabOfTwoHundredRows(ctx);
  ASSERT_NE(facet, 0u);
  const FrameWindow& w = gRenderScene.frameWindow;
  const std::uint32_t N = SubpixelsPerPixel();
  ASSERT_EQ(N, 4u);
  struct Case {
    std::uint32_t lines;  // the slab's subpixel rows
    std::int32_t row;     // the one pixel row with facets; -1 none
  };
  const Case cases[] = {{800, 0},  {800, 1},  {800, 100}, {800, 198}, {800, 199}, {800, -1},
                        {4, 0},    {12, 1},   {36, 4},    {68, 8},    {37, 9},    {38, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " rows, facets on " + std::to_string(c.row));
    SetLRect(&ctx.SubpixelRect, w.firstColumn, w.firstRow, w.endColumn, w.firstRow + std::int32_t(c.lines));
    LayRows(ctx, facet, std::uint32_t(std::max(c.row, 0)), std::uint32_t(c.row + 1));
    float* ends = nullptr;
    const std::int32_t n = GetSlabCountMP(&ctx, &ends);
    ASSERT_GE(n, 1);
    EXPECT_LE(std::uint32_t(n), c.lines);
    // An empty slab takes a band per pixel row, as it always has.
    if (c.row >= 0) {
      EXPECT_LE(std::uint64_t(n), std::uint64_t(4 * 16 + 2 + 32));
    }
    for (std::int32_t k = 0; k < n; ++k) {
      if (k > 0) {
        EXPECT_GT(ends[k], ends[k - 1]) << k;
      }
      if (k + 1 < n) {
        EXPECT_EQ(std::fmod(ends[k], float(N)), 0.0f) << k;
      }
    }
    EXPECT_EQ(ends[n - 1], float(c.lines));
    ReleaseMemoryBlock(ends);
  }
}

// The shading pass's reserve holds the bands cut for cost; the empty ends
// are cut only when the budget holds their contexts too, else the slab keeps
// the bands it has without them (as the glow pass does), which the pass can
// still take.
TEST_F(RenderLoopTest, EmptyEndsAreCutOnlyWhenTheBudgetHoldsTheirBands) {
  ShadeContext ctx{};
  const std::uintptr_t facet = SlabOfTwoHundredRows(ctx);
  ASSERT_NE(facet, 0u);
  const std::uint32_t N = SubpixelsPerPixel();
  ASSERT_EQ(N, 4u);
  LayRows(ctx, facet, 80, 120);
  const auto bands = [&] {
    float* ends = nullptr;
    const std::int32_t n = GetSlabCountMP(&ctx, &ends);
    std::vector<float> v(ends, ends + std::max(n, 0));
    ReleaseMemoryBlock(ends);
    return v;
  };
  gRenderScene.GlowPass = true;
  const std::vector<float> whole = bands();
  gRenderScene.GlowPass = false;
  const std::vector<float> cut = bands();
  ASSERT_GT(cut.size(), whole.size() + 4);
  // Room for the whole bands' contexts and masks, and a little more.
  const std::uint64_t mask = (std::uint64_t(SampleMaskBytes()) + 63) & ~std::uint64_t(63);
  const std::uint64_t contexts = whole.size() * sizeof(ShadeContext), masks = (whole.size() + 1) * mask;
  const std::uint64_t room = GetAllocationSize(200 * N * sizeof(float)) + GetAllocationSize(contexts) +
                             GetAllocationSize(masks) + 2 * sizeof(ShadeContext);
  void* filler = AllocateMemoryBlock((MaxFreeSize() - room) & ~std::uint64_t(15));
  ASSERT_NE(filler, nullptr);
  EXPECT_EQ(bands(), whole);
  void* c = AllocateMemoryBlock(contexts);
  void* m = AllocateMemoryBlock(masks);
  EXPECT_TRUE(c && m) << "the pass takes the bands it was given";
  ReleaseMemoryBlock(c);
  ReleaseMemoryBlock(m);
  ReleaseMemoryBlock(filler);
  EXPECT_EQ(bands(), cut);
}

TEST_F(RenderLoopTest, BandsOfAnEmptySlabEndOnEveryPixelRow) {
  ShadeContext ctx{};
  AllocateBuffers(ctx);
  SetLRect(&ctx.SubpixelRect, 0, 0, 8, 10);
  for (std::uint32_t i = 0; i < 10; ++i) std::memset(ctx.FacetRows[i], 0, ctx.FacetRowBytes);
  float* ends = nullptr;
  ASSERT_EQ(GetSlabCountMP(&ctx, &ends), 3);
  EXPECT_EQ(std::vector<float>(ends, ends + 3), (std::vector<float>{4, 8, 10}));
  ReleaseMemoryBlock(ends);
  SetLRect(&ctx.SubpixelRect, 0, 0, 8, 1);
  ASSERT_EQ(GetSlabCountMP(&ctx, &ends), 1);
  EXPECT_EQ(ends[0], 1.0f);
}

}  // namespace

namespace {

// An empty estimate (no facet on the first subpixel row of a pixel row, the
// only one it reads) takes a band per pixel row, more than the pass's
// reserve counts.  With no more free than that reserve, as a memory-bound
// slab leaves, the pass still shades the slab, band for band as with room
// for every band.
TEST_F(RenderLoopTest, AnEmptyEstimatesBandsAreShadedWithinThePassReserve) {
  ShadeContext ctx{};
  const std::uintptr_t facet = SlabOfTwoHundredRows(ctx);
  ASSERT_NE(facet, 0u);
  const std::uint32_t N = SubpixelsPerPixel(), lines = 200 * N;
  ASSERT_EQ(N, 4u);
  const std::uint32_t width = std::uint32_t(ctx.SubpixelRect.width);
  for (std::uint32_t i = 0; i < lines; ++i)
    for (std::uint32_t j = 0; j < width; ++j) FacetRow(ctx.FacetRows, i)[j] = i % N == 2 ? facet : 0;
  float* ends = nullptr;
  ASSERT_EQ(GetSlabCountMP(&ctx, &ends), 200);
  ReleaseMemoryBlock(ends);
  constexpr std::int32_t kThreads = 4;
  ThreadStorage(kThreads);
  RendererPreferences().threadCount = kThreads;
  // The slab's colour rows after the pass; the rows the pass told shaded.
  const auto shade = [&](std::int32_t* told) {
    for (std::uint32_t i = 0; i < lines; ++i) std::memset(ColorRow(ctx.ColorRows, i), 0, width * 4);
    const RowsShaded shaded = [&](std::int32_t rows) {
#pragma omp critical
      *told = std::max(*told, rows);
    };
    SecondPass_MP(ctx, true, &shaded);
    std::vector<std::uint32_t> picture;
    for (std::uint32_t i = 0; i < lines; ++i)
      picture.insert(picture.end(), ColorRow(ctx.ColorRows, i), ColorRow(ctx.ColorRows, i) + width);
    return picture;
  };
  std::int32_t roomyTold = 0, tightTold = 0;
  const std::vector<std::uint32_t> roomy = shade(&roomyTold);
  ASSERT_FALSE(UEAborted()) << ErrorId();
  ASSERT_NE(std::count(roomy.begin(), roomy.end(), 0u), std::ptrdiff_t(roomy.size())) << "the facet's rows are shaded";

  LeaveFree(ShadingPassReserve() + GetAllocationSize(lines * sizeof(float)) + 16384);
  const std::vector<std::uint32_t> tight = shade(&tightTold);
  ReleaseBallast();
  EXPECT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(Error().kind, 0) << ErrorId();
  EXPECT_EQ(tight, roomy);
  EXPECT_EQ(roomyTold, std::int32_t(lines));
  EXPECT_EQ(tightTold, roomyTold) << "the rows shaded are told from the slab's top across the rounds";
}

}  // namespace
