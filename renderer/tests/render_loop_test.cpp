// The slab render loop on a 64 x 48 frame: slabs, bands, threads, layers,
// cancels and the memory limits of the slab height.
#include <omp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "render_scene_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/HostRecord.h"
#include "renderer/Source/ShadingPass.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/UMemory.h"

extern char** environ;

namespace {

using Rows = std::map<std::int32_t, std::vector<std::uint8_t>>;

constexpr const char* kChildOutput = "RENDER_LOOP_CHILD_OUTPUT";

// Where two captures differ first: "" when they are the same.
std::string FirstDifference(const Rows& a, const Rows& b) {
  if (a.size() != b.size()) return "rows " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first) return "row " + std::to_string(i->first) + " against " + std::to_string(j->first);
    for (std::size_t k = 0; k < std::min(i->second.size(), j->second.size()); ++k)
      if (i->second[k] != j->second[k])
        return "row " + std::to_string(i->first) + " byte " + std::to_string(k) + ": " + std::to_string(i->second[k]) +
               " against " + std::to_string(j->second[k]);
    if (i->second.size() != j->second.size()) return "row " + std::to_string(i->first) + " length";
  }
  return "";
}

class RenderLoopTest : public RenderSceneTest {
 protected:
  // Renders the two quads; the colour rows the third pass was handed.
  // With `groups` > 0 the budget leaves room for that many row groups.
  Rows Render(std::int32_t threads, bool fullShading, double groups = 0) {
    ClearScene();
    ReleaseBallast();
    gLoop = RenderLoopDouble{};
    RendererPreferences().threadCount = threads;
    gRenderScene.anyShadingOption = fullShading;
    TwoQuads(false, fullShading ? 1 : 0);
    if (groups > 0) LeaveFree(FreeForRowGroups(groups));
    RunFrame();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    EXPECT_EQ(gLoop.overlapMismatches, 0);
    return gLoop.colourRows;
  }
  // RenderFrame, then its frame buffers released as the command that
  // renders a frame releases them.
  static void RunFrame() {
    void* marker = AllocateMemoryBlock(1);
    RenderFrame(nullptr);
    PurgeMemoryBlocks(marker);
  }

  static void WriteRows(const Rows& rows, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (const auto& [row, bytes] : rows) {
      const std::uint32_t n = static_cast<std::uint32_t>(bytes.size());
      out.write(reinterpret_cast<const char*>(&row), sizeof row);
      out.write(reinterpret_cast<const char*>(&n), sizeof n);
      out.write(reinterpret_cast<const char*>(bytes.data()), n);
    }
  }
  static Rows ReadRows(const std::string& path) {
    Rows rows;
    std::ifstream in(path, std::ios::binary);
    std::int32_t row;
    std::uint32_t n;
    while (in.read(reinterpret_cast<char*>(&row), sizeof row) && in.read(reinterpret_cast<char*>(&n), sizeof n)) {
      std::vector<std::uint8_t> bytes(n);
      in.read(reinterpret_cast<char*>(bytes.data()), n);
      rows[row] = bytes;
    }
    return rows;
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
};

TEST_F(RenderLoopTest, SlabsAndThreadsHandTheSameRowsToTheThirdPass) {
  for (bool full : {false, true}) {
    SCOPED_TRACE(full ? "shaded" : "flat");
    const Rows reference = Render(1, full);
    ASSERT_EQ(gLoop.thirdPasses, 1);  // the whole frame in one slab
    ASSERT_EQ(reference.size(), 200u);
    ASSERT_EQ(gLoop.written, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 48}}));
    std::uint64_t covered = 0;
    for (const auto& [row, bytes] : reference)
      for (std::size_t j = 0; j < bytes.size(); j += 4) covered += bytes[j] != 0;
    EXPECT_GT(covered, 5000u);

    EXPECT_EQ(FirstDifference(Render(8, full), reference), "") << "eight threads";
    EXPECT_EQ(FirstDifference(Render(1, full, 3.5), reference), "") << "slabs of 3N rows";
    EXPECT_GT(gLoop.thirdPasses, 10);
    EXPECT_EQ(FirstDifference(Render(8, full, 3.5), reference), "") << "slabs of 3N rows, eight threads";
  }
}

TEST_F(RenderLoopTest, ThreadLimitBelowThreadCountCompletes) {
  const Rows reference = Render(1, true);
  const std::string path = Scratch() + "rows";
  ASSERT_TRUE(RunChild("RenderLoopTest.ThreadLimitChild",
                       {"OMP_THREAD_LIMIT=2", std::string(kChildOutput) + "=" + path}));
  EXPECT_EQ(FirstDifference(ReadRows(path), reference), "");
}

// Run by ThreadLimitBelowThreadCountCompletes in a process of its own.
TEST_F(RenderLoopTest, ThreadLimitChild) {
  const char* out = std::getenv(kChildOutput);
  if (!out) GTEST_SKIP() << "runs as a child of ThreadLimitBelowThreadCountCompletes";
  ASSERT_EQ(omp_get_thread_limit(), 2);
  WriteRows(Render(8, true), out);
}

TEST_F(RenderLoopTest, SlabsOverlapByTwoPixelRowsOfSubpixelsAndTheirPixelRowsTile) {
  Render(1, false, 3.5);
  const std::int32_t N = 4;
  ASSERT_GT(gLoop.slabs.size(), 2u);
  for (std::size_t k = 0; k < gLoop.slabs.size(); ++k) {
    const auto [top, height] = gLoop.slabs[k];
    if (k + 1 < gLoop.slabs.size()) {
      EXPECT_EQ(height, 3 * N) << k;
      EXPECT_EQ(top + height - gLoop.slabs[k + 1].first, 2 * N) << k;
    }
  }
  EXPECT_EQ(gLoop.slabs.back().first + gLoop.slabs.back().second, gRenderScene.frameWindow.endRow);
  ASSERT_EQ(gLoop.written.size(), gLoop.slabs.size());
  EXPECT_EQ(gLoop.written.front().first, 0);
  EXPECT_EQ(gLoop.written.back().second, 48);
  for (std::size_t k = 0; k + 1 < gLoop.written.size(); ++k) {
    EXPECT_EQ(gLoop.written[k].second, gLoop.written[k + 1].first);
    EXPECT_LT(gLoop.written[k].first, gLoop.written[k].second);
  }
  EXPECT_EQ(gLoop.closes, 1);
}

TEST_F(RenderLoopTest, SlabHeightIsWholePixelRowsAndNotBelowTheMinimum) {
  struct Case {
    double groups;
    bool fails;
  };
  for (const Case c : {Case{7.5, false}, Case{3.2, false}, Case{2.5, true}}) {
    SCOPED_TRACE(c.groups);
    UEInitialize();
    LeaveFree(FreeForRowGroups(c.groups));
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
  LeaveFree(FreeForRowGroups(1.5));
  RunFrame();
  EXPECT_EQ(ErrorId(), "RLOP 7");
  EXPECT_EQ(gLoop.thirdPasses, 0);
  EXPECT_EQ(gLoop.closes, 1);
}

TEST_F(RenderLoopTest, OneBitFrameStepsOneRowLessThanItsSlab) {
  Frame(64, 48, 1, false, 0);
  TwoQuads();
  LeaveFree(FreeForRowGroups(2.5));
  RunFrame();
  EXPECT_EQ(Error().kind, 0) << ErrorId();
  ASSERT_EQ(gLoop.written.size(), 48u);
  for (std::size_t k = 0; k < 48; ++k) EXPECT_EQ(gLoop.written[k], std::make_pair(std::int32_t(k), std::int32_t(k + 1)));
}

std::int32_t gCancelAfter = -1;
void CancellingHost() {
  if (gCancelAfter >= 0 && static_cast<std::int32_t>(gLoop.written.size()) >= gCancelAfter)
    HostRecordSet32(kHRAbortRequest, 1);
}

TEST_F(RenderLoopTest, CancelAfterTheFirstSlabEndsTheLoopAndClosesTheOutput) {
  TwoQuads();
  LeaveFree(FreeForRowGroups(3.5));
  HostRecordSet32(kHRProgressWanted, 1);
  SetHostCallbacks(CancellingHost, nullptr);
  gCancelAfter = 1;
  RunFrame();
  gCancelAfter = -1;
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(gLoop.thirdPasses, 1);
  EXPECT_EQ(gLoop.written.size(), 1u);
  EXPECT_EQ(gLoop.opens, 1);
  EXPECT_EQ(gLoop.closes, 1);
}

// With one layer only the front quad shows where the two overlap; the second
// layer composites the quad behind it there.
TEST_F(RenderLoopTest, TransparencyLayersStopAtTheLimit) {
  Rows rows[2];
  for (std::uint32_t limit : {1u, 2u}) {
    SCOPED_TRACE(limit);
    ClearScene();
    gLoop = RenderLoopDouble{};
    gRenderScene.LayeredTransparency = true;
    gRenderScene.MaxTransparencyLayers = limit;
    gRenderScene.anyShadingOption = true;
    TwoQuads(true, 1);
    RunFrame();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    rows[limit - 1] = gLoop.colourRows;
  }
  ASSERT_EQ(rows[0].size(), rows[1].size());
  std::uint32_t covered = 0, changed = 0;
  for (const auto& [row, bytes] : rows[0]) {
    const std::vector<std::uint8_t>& second = rows[1][row];
    for (std::size_t j = 0; j < bytes.size(); j += 4) {
      covered += bytes[j] != 0;
      changed += std::memcmp(&bytes[j], &second[j], 4) != 0;
    }
  }
  EXPECT_GT(covered, 5000u);
  EXPECT_GT(changed, 500u);
  EXPECT_LT(changed, covered);
}

TEST_F(RenderLoopTest, FlatColoursGoIntoTheColourRows) {
  for (std::int32_t N : {1, 4}) {
    SCOPED_TRACE(N);
    ClearScene();
    gLoop = RenderLoopDouble{};
    Frame(64, 48, N);
    TwoQuads();
    gLoop.checkFlat = true;
    RunFrame();
    EXPECT_EQ(Error().kind, 0) << ErrorId();
    EXPECT_FALSE(UEAborted());
    EXPECT_EQ(gLoop.opens, 1);
    EXPECT_EQ(gLoop.thirdPasses, 1);
    EXPECT_EQ(gLoop.flatMismatches, 0);
  }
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
  for (std::int32_t threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    RendererPreferences().threadCount = threads;
    float* ends = nullptr;
    const std::int32_t n = GetSlabCountMP(&ctx, &ends);
    ASSERT_GT(n, 1);
    EXPECT_LE(n, 4 * threads + 1);
    for (std::int32_t k = 0; k < n; ++k) {
      if (k > 0) EXPECT_GT(ends[k], ends[k - 1]);
      if (k + 1 < n) EXPECT_EQ(static_cast<std::int32_t>(ends[k]) % 4, 0);
    }
    EXPECT_EQ(ends[n - 1], static_cast<float>(height));
    ReleaseMemoryBlock(ends);
  }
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
