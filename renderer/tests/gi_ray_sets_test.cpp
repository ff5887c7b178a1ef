// The GI's gathering rays: the grid of a ray set, its sub-cells, the turn
// into a point's frame, the combination of cast rays, and the per-thread
// copies the buffer makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/GI/ThreadGI.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer_fixture.h"

namespace {

// Points the global cell store at the fixture's own array, so that ray sets built in a test body
// put their sub-cells there. Local ray sets are gone when the body ends, before TearDown frees
// those cells.
class GIRaySetTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    gRayCellStore = &cells_;
    settings_.coneAngle = 180;
  }
  void TearDown() override {
    // The buffer goes first, while the cells and the store pointer are still in place.
    theBufferGI.Destroy();
    cells_.FreeAll();
    gRayCellStore = nullptr;
    RendererPreferences().threadCount = savedThreads_;
    RendererTest::TearDown();
  }
  CChunkArray<CRayCell> cells_;
  GIBufferSettings settings_{};
  // Read when the fixture is constructed, before a test body sets its own thread count, so
  // TearDown puts back the value found.
  std::int32_t savedThreads_ = RendererPreferences().threadCount;
};

float Length(const float v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// A cell's sub-cell tree compared by value, not by address.
bool SameTree(const CRayCell& a, const CRayCell& b) {
  // The floats are compared bit for bit, with no tolerance: two trees match only if the same
  // arithmetic made them.
  if (std::memcmp(a.direction, b.direction, sizeof a.direction) || std::memcmp(a.phi, b.phi, sizeof a.phi) ||
      std::memcmp(a.F, b.F, sizeof a.F) || a.index != b.index || a.ownQuadrant != b.ownQuadrant)
    return false;
  for (int q = 0; q < 4; ++q) {
    // The negations reduce each pointer to present or absent, so a quadrant split in one tree
    // alone is a difference. Where both are null the recursion ends.
    if (!a.children[q] != !b.children[q]) return false;
    if (a.children[q] && !SameTree(*a.children[q], *b.children[q])) return false;
  }
  return true;
}

// The counts are compared first, since the byte compare and the ring loop below use the first
// set's counts to read both sets. Thread indices are left out, so copies made for different
// threads can match.
bool SameSet(const CRayArray& a, const CRayArray& b) {
  if (a.baseCount != b.baseCount || a.glossyCount != b.glossyCount || a.rings.Count() != b.rings.Count()) return false;
  if (std::memcmp(a.rays, b.rays, sizeof(CRayInfo) * std::size_t(a.baseCount + a.glossyCount))) return false;
  for (std::uint32_t r = 0; r < a.rings.Count(); ++r) {
    if (a.rings[r].Count() != b.rings[r].Count()) return false;
    for (std::uint32_t s = 0; s < a.rings[r].Count(); ++s)
      if (!SameTree(a.rings[r][s], b.rings[r][s])) return false;
  }
  return true;
}

TEST_F(GIRaySetTest, RingsOfEqualAreaCutIntoEqualSectors) {
  // Init returns rings times sectors, which need not be the count asked for: 4 rays become 2 x 5 =
  // 10, while 100 rays at 180 degrees give exactly 5 x 20. The narrow cone of 30 degrees has 2
  // rings of 50.
  struct Case {
    std::int32_t rays;
    float cone;
    std::uint32_t rings, sectors;
  } cases[] = {{4, 180, 2, 5}, {10, 180, 2, 5}, {100, 180, 5, 20}, {256, 176, 8, 32}, {100, 30, 2, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rays) + " rays at " + std::to_string(c.cone));
    CRayArray a;
    ASSERT_EQ(a.Init(c.rays, c.cone, settings_), std::int32_t(c.rings * c.sectors));
    ASSERT_EQ(a.rings.Count(), c.rings);
    // Half the cone angle in radians. F is the squared sine of the angle from the local y axis, so
    // the outermost ring must end at sin² of this: 1 for a cone of 180 degrees, about 0.067 for
    // one of 30.
    const double h = c.cone * std::numbers::pi / 360;
    EXPECT_NEAR(a.rings[c.rings - 1][0].F[1], std::sin(h) * std::sin(h), 1e-5);
    for (std::uint32_t r = 0; r < c.rings; ++r) {
      ASSERT_EQ(a.rings[r].Count(), c.sectors);
      for (std::uint32_t s = 0; s < c.sectors; ++s) {
        const CRayCell& cell = a.rings[r][s];
        // A cell names its ray by index, and the ray's direction must be the very bytes stored in
        // the cell.
        const float* d = a.rays[cell.index].localDirection;
        ASSERT_EQ(std::memcmp(d, cell.direction, sizeof cell.direction), 0);
        ASSERT_NEAR(Length(d), 1, 1e-5);
        // Inside the cell: its F and azimuth ranges.
        const float F = 1 - d[1] * d[1];
        float phi = std::atan2(d[2], d[0]);
        // atan2 gives -pi to pi while the cells count azimuth from 0 to 2 pi, so a direction at
        // -pi/2 is looked for at 3 pi/2.
        if (phi < 0) phi += float(2 * std::numbers::pi);
        ASSERT_GE(F, cell.F[0] - 1e-5f);
        ASSERT_LE(F, cell.F[1] + 1e-5f);
        ASSERT_GE(phi, cell.phi[0] - 1e-4f);
        ASSERT_LE(phi, cell.phi[1] + 1e-4f);
        // Two levels of quadrants, the own quadrant keeping the direction.
        for (const CRayCell* child : cell.children) {
          ASSERT_NE(child, nullptr);
          for (const CRayCell* grandchild : child->children) ASSERT_NE(grandchild, nullptr);
        }
        ASSERT_EQ(std::memcmp(cell.children[cell.ownQuadrant]->direction, d, sizeof cell.direction), 0);
      }
    }
  }
}

TEST_F(GIRaySetTest, TheSameArgumentsBuildTheSameSet) {
  CRayArray a, b, copy;
  ASSERT_GT(a.Init(100, 170, settings_), 0);
  ASSERT_GT(b.Init(100, 170, settings_), 0);
  EXPECT_TRUE(SameSet(a, b));
  ASSERT_TRUE(copy.CopyFrom(a));
  EXPECT_TRUE(SameSet(a, copy));
  // The copy owns its sub-cells.
  EXPECT_NE(copy.rings[0][0].children[0], a.rings[0][0].children[0]);
  // A second Init of one array gives the first result again.
  ASSERT_GT(b.Init(100, 170, settings_), 0);
  EXPECT_TRUE(SameSet(a, b));
}

TEST_F(GIRaySetTest, RaysTurnIntoThePointsFrameAboutItsNormal) {
  CRayArray a;
  ASSERT_GT(a.Init(100, 180, settings_), 0);
  // Both directions of one axis, a normal in a coordinate plane and one with no zero component.
  // The checks hold for any turn about the normal, so they don't depend on the seed.
  const float normals[][3] = {{0, 1, 0}, {0, -1, 0}, {0.6f, 0, 0.8f}, {0.48f, 0.6f, -0.64f}};
  std::int32_t seed = 12345;
  for (const auto& n : normals) {
    // Packs the normal into one number for the failure message: {0.6, 0, 0.8} shows as 80.6.
    SCOPED_TRACE(n[0] + 10 * n[1] + 100 * n[2]);
    a.InitRayMatr(&seed, n, n);
    // The frame's second row is the normal reversed, so a ray with local y = -1 leaves along the
    // normal. That is why the cosine below equals minus the local y.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.frame[1][k], -n[k], 1e-6);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Rows dotted with each other give 1 on the diagonal and 0 elsewhere, so the frame turns
        // directions without stretching them.
        float dot = 0;
        for (int k = 0; k < 3; ++k) dot += a.frame[i][k] * a.frame[j][k];
        EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-5);
      }
    std::int32_t usable = 0;
    for (std::int32_t i = 0; i < a.baseCount; ++i) {
      CRayInfo* r = nullptr;
      // The ray is filled in even when the call returns false, and the checks below read it in
      // both cases. False means a cosine to the normal under 0.03, a ray that grazes or goes below
      // the surface.
      const bool ok = a.GetRayInfo(i, &r);
      const float c = r->worldDirection[0] * n[0] + r->worldDirection[1] * n[1] + r->worldDirection[2] * n[2];
      EXPECT_NEAR(c, -r->localDirection[1], 1e-5);
      EXPECT_EQ(ok, c >= 0.03f);
      usable += ok;
    }
    // Few rays graze the surface, so with 100 base rays more than 90 must remain.
    EXPECT_GT(usable, a.baseCount * 9 / 10);
  }
  // A geometric normal on the other side is turned round first.
  const float n[3] = {0, 0, 1}, g[3] = {0, 0, -1};
  a.InitRayMatr(&seed, n, g);
  EXPECT_EQ(a.geometricNormal[2], 1);
}

TEST_F(GIRaySetTest, TheResultWeighsTheRaysThatBroughtLight) {
  CRayArray a;
  ASSERT_GT(a.Init(100, 180, settings_), 0);
  const float n[3] = {0, 0, 1};
  std::int32_t seed = 7;
  float colour[3], direction[3], glossy[3];
  // No light at all: black, every ray rejected.
  a.InitRayMatr(&seed, n, n);
  // Each ray is asked for as in a real gathering, but no light is written to it.
  for (std::int32_t i = 0; i < a.baseCount; ++i) {
    CRayInfo* r;
    a.GetRayInfo(i, &r);
  }
  a.Result(colour, direction, glossy);
  EXPECT_EQ(std::vector<float>(colour, colour + 3), std::vector<float>(3, 0.0f));
  for (std::int32_t i = 0; i < a.baseCount; ++i) EXPECT_TRUE(a.rays[i].rejected);
  // A white sky on every usable ray: the share of usable rays, lit along n.
  a.InitRayMatr(&seed, n, n);
  std::int32_t usable = 0;
  for (std::int32_t i = 0; i < a.baseCount; ++i) {
    CRayInfo* r;
    // A refused ray gets no light but still counts in the divisor: 98 usable rays of 100 would
    // give 0.98, not 1.
    if (!a.GetRayInfo(i, &r)) continue;
    ++usable;
    r->skyLight[0] = r->skyLight[1] = r->skyLight[2] = 1;
    r->reverseLight[0] = r->reverseLight[1] = r->reverseLight[2] = 0;
  }
  a.Result(colour, direction, glossy);
  for (float c : colour) EXPECT_NEAR(c, float(usable) / float(a.baseCount), 1e-5);
  // Uniform cosine-weighted light: D is n, spread E(1 - cos) = 1/3, so the
  // direction keeps 1 - (1/3) / 0.4 of its length.
  EXPECT_NEAR(direction[2], 1 - (1.0 / 3) / 0.4, 0.03);
  EXPECT_NEAR(direction[0], 0, 0.1);
  EXPECT_NEAR(direction[1], 0, 0.1);
  EXPECT_EQ(std::vector<float>(glossy, glossy + 3), std::vector<float>(3, 0.0f));
}

TEST_F(GIRaySetTest, EveryThreadGetsTheSameSetsForTheRayCountList) {
  // The first set has the main count of 200. The secondary counts then fall in even steps to 10:
  // from 300 by 58, from 100 by 25 with a last step of only 15. A secondary count of 10 adds one
  // set, and 0 adds none.
  struct Case {
    std::int32_t secondary;
    std::vector<std::int32_t> counts;
  } cases[] = {
      {0, {200}}, {10, {200, 10}}, {11, {200, 11, 10}}, {100, {200, 100, 75, 50, 25, 10}},
      {300, {200, 300, 242, 184, 126, 68, 10}},
  };
  RendererPreferences().threadCount = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondary);
    theBufferGI.settings = GIBufferSettings{};
    theBufferGI.settings.rayCount = 200;
    theBufferGI.settings.secondaryRays = c.secondary;
    theBufferGI.settings.coneAngle = 170;
    theBufferGI.mRayCells.FreeAll();
    // The buffer's own store has to be the current one before InitArrays builds the sets.
    gRayCellStore = &theBufferGI.mRayCells;
    ASSERT_TRUE(theBufferGI.InitArrays()) << ErrorId();
    ASSERT_EQ(theBufferGI.mThreads.Count(), 8u);
    for (std::uint32_t t = 0; t < 8; ++t) {
      const CThreadGI& th = theBufferGI.mThreads[t];
      ASSERT_EQ(th.mRayArrays.Count(), c.counts.size());
      for (std::uint32_t k = 0; k < c.counts.size(); ++k) {
        EXPECT_EQ(th.mRayArrays[k].requestedCount, c.counts[k]);
        // SameSet doesn't look at the thread index, so it is checked here by itself.
        EXPECT_EQ(th.mRayArrays[k].threadIndex, std::int32_t(t));
        EXPECT_TRUE(SameSet(th.mRayArrays[k], theBufferGI.mThreads[0].mRayArrays[k]));
      }
      EXPECT_EQ(th.mShadeWeight, 1.0f);
    }
    theBufferGI.Destroy();
  }
  // No rays: no sets, the rest of the state is still built.
  theBufferGI.settings.rayCount = 0;
  ASSERT_TRUE(theBufferGI.InitArrays());
  EXPECT_EQ(theBufferGI.mThreads.Count(), 8u);
  EXPECT_EQ(theBufferGI.mThreads[3].mRayArrays.Count(), 0u);
}

TEST_F(GIRaySetTest, RayCountsBeyondTheBudgetEndTheFrameWithAReport) {
  struct Case {
    const char* name;
    // The second case keeps the base count at a modest 100, so the glossy count alone has to cause
    // the failure.
    std::int32_t rays, glossyRays;
  } cases[] = {{"a billion rays", 1000000000, 0}, {"a billion glossy rays", 100, 1000000000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a fresh error state, so the second can't pass on the report left by
    // the first.
    UEInitialize();
    theBufferGI.settings = GIBufferSettings{};
    theBufferGI.settings.rayCount = c.rays;
    theBufferGI.settings.coneAngle = 170;
    theBufferGI.settings.glossyEnabled = 1;
    theBufferGI.settings.glossyRays = c.glossyRays;
    theBufferGI.settings.glossySky = 1;
    gRayCellStore = &theBufferGI.mRayCells;
    EXPECT_FALSE(theBufferGI.InitArrays());
    EXPECT_EQ(ErrorId(), "GILL -7");
    // Also runs after a failed InitArrays, so Destroy has to cope with a buffer that was only
    // partly built.
    theBufferGI.Destroy();
  }
}

TEST_F(GIRaySetTest, EachThreadKeepsThePixelAndNormalOfItsLastSample) {
  RendererPreferences().threadCount = 2;
  // The start value of x is one pixel left of the window, here -8 - 1 = -9, so it matches no pixel
  // inside it.
  gGIWindow.left = -8;
  theBufferGI.settings = GIBufferSettings{};
  ASSERT_TRUE(theBufferGI.InitArrays());
  EXPECT_EQ(theBufferGI.mThreads[1].mDisplacement.x, -9);  // none yet
  auto sample = std::make_unique<ShaderVarsRec>();
  sample->threadIndex = 1;
  sample->pixelX = 12;
  sample->pixelY = 34;
  sample->baseNormal[1] = 1;
  sample->normal[0] = 1;  // the shading normal is not the one kept
  Displ2BufferGI(sample.get());
  const auto& d = theBufferGI.mThreads[1].mDisplacement;
  EXPECT_EQ(d.x, 12);
  EXPECT_EQ(d.y, 34);
  EXPECT_EQ(std::vector<float>(d.normal, d.normal + 3), (std::vector<float>{0, 1, 0}));
  EXPECT_EQ(theBufferGI.mThreads[0].mDisplacement.x, -9);
  sample->threadIndex = 5;  // no such thread: nothing is written
  Displ2BufferGI(sample.get());
  // Put back here because the fixture's TearDown doesn't reset the window.
  gGIWindow = GIWindow{};
}

// Dark and bright are compared channel by channel over the children that aren't rejected. A child
// at 0.1 beside one at 1 is below the ratio of 1/4, and the bright value 1 passes the threshold
// 0.5, so the difference is big. Both limits are strict: a ratio of exactly 0.25, or a bright
// value equal to the threshold, is not enough.
TEST_F(GIRaySetTest, ChildrenDifferBigWhenDarkAgainstBrightPastTheThreshold) {
  gAccuracyScale = 2;  // dark against bright below 1/4
  struct Case {
    const char* name;
    std::uint8_t cellRejected;
    float children[4][3];
    std::uint8_t rejected[4];
    float threshold;
    bool big;
  } cases[] = {
      {"even light", 0, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 0}, 0.5f, false},
      {"dark beside bright", 0, {{0.1f, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 0}, 0.5f, true},
      {"ratio at 1/4", 0, {{0.25f, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 0}, 0.5f, false},
      {"bright not past the threshold", 0, {{0.1f, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 0}, 1, false},
      {"blue channel alone", 0, {{1, 1, 0}, {1, 1, 2}, {1, 1, 2}, {1, 1, 2}}, {0, 0, 0, 0}, 0.5f, true},
      {"the dark child rejected", 0, {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {1, 0, 0, 0}, 0.5f, false},
      {"one valid child", 0, {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}}, {1, 0, 1, 1}, 0.5f, false},
      {"a rejected cell", 1, {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {0, 0, 0, 0}, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRayCell cell{}, children[4]{};
    cell.rejected = c.cellRejected;
    for (int q = 0; q < 4; ++q) {
      std::memcpy(children[q].colour, c.children[q], sizeof children[q].colour);
      children[q].rejected = c.rejected[q];
      cell.children[q] = &children[q];
    }
    EXPECT_EQ(IsBigDiff(&cell, c.threshold), c.big);
  }
}

// Refuses the allocation after so many more, once.
struct RefusingHooks {
  // Allocations still to let through before the refusal; -1 means none is pending. From 2, two
  // requests succeed and the third gets null. The refusal sets it back to -1, so later requests
  // succeed again.
  static inline std::int64_t refuseAt = -1;
  static void* Allocate(std::uint64_t size) {
    if (refuseAt == 0) {
      refuseAt = -1;
      return nullptr;
    }
    if (refuseAt > 0) --refuseAt;
    return AllocateMemoryBlock(size);
  }
};

TEST_F(GIRaySetTest, RaySetsThatCannotBeStoredWholeEndTheFrameWithAReport) {
  // The refinement walks every cell's sub-cells: a set is whole or the
  // frame ends.
  const TVectorHooks saved = TVectorAllocator();
  TVectorAllocator() = {RefusingHooks::Allocate, ReleaseMemoryBlock};
  RendererPreferences().threadCount = 2;
  std::int32_t refusals = 0;
  // Each round refuses one allocation later than the round before, until InitArrays finishes with
  // no refusal. Every allocation it makes thus fails once; 1000 is only a cap.
  for (std::int64_t n = 0; n < 1000; ++n) {
    SCOPED_TRACE(n);
    UEInitialize();
    theBufferGI.settings = GIBufferSettings{};
    theBufferGI.settings.rayCount = 100;
    theBufferGI.settings.secondaryRays = 60;
    theBufferGI.settings.coneAngle = 180;
    RefusingHooks::refuseAt = n;
    const bool built = theBufferGI.InitArrays();
    // Read before the reset below: the hook leaves -1 only when it has refused. If fewer
    // allocations were made than n, a count of 0 or more remains.
    const bool refused = RefusingHooks::refuseAt == -1;
    // Disarmed before Destroy, so that a refusal still pending can't hit the clean-up.
    RefusingHooks::refuseAt = -1;
    theBufferGI.Destroy();
    if (!refused) {
      EXPECT_TRUE(built);
      break;
    }
    ++refusals;
    EXPECT_FALSE(built);
    EXPECT_EQ(ErrorId(), "GILL -7");
  }
  TVectorAllocator() = saved;
  // Guards against an empty pass: if InitArrays didn't allocate through the hooks, the first round
  // would end the loop with no refusal tried.
  EXPECT_GT(refusals, 5);
}

}  // namespace
