// The photon map: packed photons, the balanced tree and the two searches.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonMap.h"
#include "renderer_fixture.h"

namespace {

// A photon's identity rides in its power bytes, its normal in its normal word.
std::uint32_t Id(const PhotonRec& p) { return p.power[0] | p.power[1] << 8 | p.power[2] << 16; }

class PhotonMapTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    savedThreads_ = RendererPreferences().threadCount;
    map_.Init();
  }
  void TearDown() override {
    map_.Finish();
    RendererPreferences().threadCount = savedThreads_;
    omp_set_num_threads(std::max(1, savedThreads_));
    RendererTest::TearDown();
  }
  static void Threads(int t) {
    RendererPreferences().threadCount = t;
    omp_set_num_threads(t);
  }
  // Stores photon `id` at p with a normal that depends on the id.
  bool Put(std::uint32_t id, const double p[3], std::uint32_t light = 0, bool first = false) {
    const std::uint8_t power[4] = {std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(id >> 16), 128};
    const double dir[3] = {0, 0, -1};
    const float a = float(id % 97) * 0.05f;
    const float n[3] = {std::cos(a), std::sin(a), 0.3f};
    return map_.Store(power, p, dir, n, light, first);
  }
  std::vector<std::array<double, 3>> Random(std::size_t n, std::uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-10, 10);
    std::vector<std::array<double, 3>> v(n);
    for (auto& p : v) p = {u(g), u(g) * 0.5, u(g) * 0.25};
    return v;
  }
  // Every node's subtree lies on its side of every ancestor's split.
  void CheckSubtree(std::uint32_t k, float lo[3], float hi[3]) {
    if (k > map_.Stored()) return;
    const PhotonRec& p = map_.Photon(k);
    for (int a = 0; a < 3; ++a) {
      ASSERT_GE(p.position[a], lo[a]) << k;
      ASSERT_LE(p.position[a], hi[a]) << k;
    }
    if (2 * k > map_.Stored()) return;
    const std::uint32_t a = PhotonAxis(p);
    ASSERT_LT(a, 3u);
    float h[3] = {hi[0], hi[1], hi[2]}, l[3] = {lo[0], lo[1], lo[2]};
    h[a] = p.position[a];
    l[a] = p.position[a];
    CheckSubtree(2 * k, lo, h);
    CheckSubtree(2 * k + 1, l, hi);
  }

  PhotonMap map_;
  std::int32_t savedThreads_ = 1;
};

TEST_F(PhotonMapTest, PowerAndDirectionBytes) {
  struct Power {
    float c[3];
    std::uint8_t bytes[4];
  };
  for (const Power& t : {Power{{1, 1, 1}, {128, 128, 128, 129}}, Power{{1, 0.5f, 0}, {128, 64, 0, 129}},
                         Power{{0, 0, 0}, {0, 0, 0, 128}}, Power{{0.25f, 0, 0}, {128, 0, 0, 127}}}) {
    std::uint8_t b[4];
    EncodePower(t.c, b);
    EXPECT_EQ(std::vector<int>(b, b + 4), std::vector<int>(t.bytes, t.bytes + 4)) << t.c[0] << " " << t.c[1];
    float back[3];
    DecodePower(b, back);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], t.c[k], 0.01f);
  }
  const std::uint8_t zeroExponent[4] = {200, 200, 200, 0};
  float c[3];
  DecodePower(zeroExponent, c);
  EXPECT_EQ(c[0], 0);
  struct Direction {
    double d[3];
    std::uint32_t theta, phi;
  };
  for (const Direction& t : {Direction{{0, 0, 1}, 0, 0}, Direction{{0, 0, -1}, 255, 0},
                             Direction{{-1, 0, 0}, 128, 128}, Direction{{0, -1, 0}, 128, 192}}) {
    const std::uint32_t w = DirectionBits(t.d[0], t.d[1], t.d[2]);
    EXPECT_EQ(w >> 24, t.theta) << t.d[0] << t.d[1] << t.d[2];
    EXPECT_EQ((w >> 16) & 0xff, t.phi) << t.d[0] << t.d[1] << t.d[2];
    float back[3];
    PhotonDirection(w, back);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], t.d[k], 0.02) << k;
  }
  // A damaged vector gives bytes, not a converted NaN.
  EXPECT_EQ(DirectionBits(NAN, NAN, NAN) >> 24, 0u);
}

TEST_F(PhotonMapTest, TheBalancedTreeHoldsEveryPhotonOnItsSide) {
  std::vector<std::array<double, 3>> lattice;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) lattice.push_back({double(x), double(y), double(z)});
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> points;
  };
  const Case cases[] = {{"random", Random(100000, 7)}, {"lattice", lattice}};
  for (const Case& c : cases) {
    for (int threads : {1, 16}) {
      SCOPED_TRACE(std::string(c.name) + " T=" + std::to_string(threads));
      Threads(threads);
      map_.Init();
      float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
      for (std::uint32_t i = 0; i < c.points.size(); ++i) {
        ASSERT_TRUE(Put(i, c.points[i].data()));
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], float(c.points[i][a]));
          hi[a] = std::max(hi[a], float(c.points[i][a]));
        }
      }
      std::vector<std::uint32_t> normals(c.points.size());
      for (std::uint32_t i = 1; i <= map_.Stored(); ++i) normals[Id(map_.Photon(i))] = map_.Photon(i).normal;
      ASSERT_TRUE(map_.Balance());
      EXPECT_EQ(map_.Half(), map_.Stored() / 2);
      for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(map_.BoxMin()[a], lo[a]);
        EXPECT_EQ(map_.BoxMax()[a], hi[a]);
      }
      std::vector<int> seen(c.points.size(), 0);
      for (std::uint32_t i = 1; i <= map_.Stored(); ++i) {
        const PhotonRec& p = map_.Photon(i);
        const std::uint32_t id = Id(p);
        ASSERT_LT(id, seen.size());
        ++seen[id];
        ASSERT_EQ(p.normal, normals[id]) << i;
        ASSERT_EQ(p.position[0], float(c.points[id][0]));
      }
      EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
      float l[3] = {lo[0], lo[1], lo[2]}, h[3] = {hi[0], hi[1], hi[2]};
      CheckSubtree(1, l, h);
    }
  }
}

TEST_F(PhotonMapTest, SmallMapsAndBlockBoundaries) {
  EXPECT_TRUE(map_.Balance());  // 0 photons
  const double a[3] = {1, 2, 3}, b[3] = {4, 2, 3};
  ASSERT_TRUE(Put(1, a));
  EXPECT_TRUE(map_.Balance());
  EXPECT_EQ(map_.Half(), 0u);  // one photon: nothing built
  ASSERT_TRUE(Put(2, b));
  ASSERT_TRUE(map_.Balance());
  // Two photons: the larger on the split axis is the root.
  EXPECT_EQ(Id(map_.Photon(1)), 2u);
  EXPECT_EQ(PhotonAxis(map_.Photon(1)), 0u);
  EXPECT_EQ(Id(map_.Photon(2)), 1u);
  EXPECT_EQ(map_.Half(), 1u);

  map_.Init();
  std::vector<std::array<double, 3>> points = Random(2730, 3);
  for (std::uint32_t i = 0; i < points.size(); ++i) ASSERT_TRUE(Put(i, points[i].data()));
  EXPECT_EQ(map_.ChunkCount(), 2u);
  EXPECT_EQ(&map_.Photon(2728), &map_.Photon(0) + 2728);
  EXPECT_NE(&map_.Photon(2729), &map_.Photon(2728) + 1);
  // Photons handed out by AllocPhotons follow the stored ones.
  ASSERT_TRUE(map_.AllocPhotons(5));
  EXPECT_EQ(map_.Stored(), 2735u);
  // The light index keeps all 13 bits, the first-hit flag its own.
  const double c[3] = {0, 0, 0};
  ASSERT_TRUE(Put(9, c, 8191, true));
  EXPECT_EQ(PhotonLight(map_.Photon(map_.Stored())), 8191u);
  EXPECT_TRUE(PhotonFirstHit(map_.Photon(map_.Stored())));
}

TEST_F(PhotonMapTest, FailuresKeepThePhotons) {
  const std::vector<std::array<double, 3>> points = Random(3000, 11);
  // Block 0 holds slot 0 and photons 1 to 2728; photon 2729 needs a new block.
  for (std::uint32_t i = 0; i < 2728; ++i) ASSERT_TRUE(Put(i, points[i].data()));
  FailAllocationAfter(0);
  EXPECT_FALSE(Put(2728, points[2728].data()));
  EXPECT_EQ(map_.Stored(), 2728u);
  UEInitialize();
  FailAllocationAfter(-1);
  std::vector<std::uint32_t> before;
  for (std::uint32_t i = 1; i <= map_.Stored(); ++i) before.push_back(Id(map_.Photon(i)));
  // The second work array of the balance.
  FailAllocationAfter(1);
  EXPECT_FALSE(map_.Balance());
  FailAllocationAfter(-1);
  for (std::uint32_t i = 1; i <= map_.Stored(); ++i) ASSERT_EQ(Id(map_.Photon(i)), before[i - 1]);
  // An abort stops the balancers: false, and no photon moved.
  UESetAborted(true);
  EXPECT_FALSE(map_.Balance());
  for (std::uint32_t i = 1; i <= map_.Stored(); ++i) ASSERT_EQ(Id(map_.Photon(i)), before[i - 1]);
  UESetAborted(false);
  EXPECT_TRUE(map_.Balance());
}

TEST_F(PhotonMapTest, StoringFromSixteenThreadsKeepsEveryPhoton) {
  Threads(16);
  const std::vector<std::array<double, 3>> points = Random(40000, 5);
  bool ok = true;
#pragma omp parallel for schedule(dynamic, 64) reduction(&& : ok)
  for (int i = 0; i < int(points.size()); ++i) ok = Put(std::uint32_t(i), points[i].data()) && ok;
  ASSERT_TRUE(ok);
  ASSERT_EQ(map_.Stored(), points.size());
  std::vector<int> seen(points.size(), 0);
  for (std::uint32_t i = 1; i <= map_.Stored(); ++i) {
    const PhotonRec& p = map_.Photon(i);
    ++seen[Id(p)];
    ASSERT_EQ(p.position[1], float(points[Id(p)][1]));
  }
  EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int s) { return s == 1; }));
}

// Stores that grow the chunk table while other threads write their photons:
// no thread may reach its slot through a table another thread just replaced.
TEST_F(PhotonMapTest, StoresFromManyThreadsWhileTheTableGrowsWriteEveryPhoton) {
  // More threads than cores, so that some are preempted between taking a
  // slot and writing it; each fill grows the table eight times.
  Threads(32);
  const std::uint32_t n = 300 * CChunkArray<PhotonRec>::kPerChunk;
  const double at[3] = {1, 2, 3};
  for (int fill = 0; fill < 3; ++fill) {
    map_.ClearPhotons();
    bool ok = true;
#pragma omp parallel for schedule(static, 1) reduction(&& : ok)
    for (int i = 0; i < int(n); ++i) ok = Put(std::uint32_t(i), at) && ok;
    ASSERT_TRUE(ok);
    ASSERT_EQ(map_.Stored(), n);
    std::vector<bool> seen(n, false);
    for (std::uint32_t i = 1; i <= n; ++i) seen[Id(map_.Photon(i))] = true;
    ASSERT_EQ(std::count(seen.begin(), seen.end(), true), std::ptrdiff_t(n)) << fill;
  }
}

TEST(ProgressTickTest, ShowsChangesOnlyAndNothingForAnEmptyLoop) {
  UEInitialize();
  ProgressCounter empty{100, 7, 0, 0};
  EXPECT_TRUE(ProgressTick(&empty));
  EXPECT_EQ(empty.lastShown, 7u);
  ProgressCounter c{100, 0, 1000, 0};
  c.current = 5;
  EXPECT_TRUE(ProgressTick(&c));
  EXPECT_EQ(c.lastShown, 0u);
  c.current = 999;
  EXPECT_TRUE(ProgressTick(&c));
  EXPECT_EQ(c.lastShown, 99u);
  UESetAborted(true);
  // An abort is seen by a tick that changes the value.
  EXPECT_TRUE(ProgressTick(&c));
  c.current = 1000;
  EXPECT_FALSE(ProgressTick(&c));
  UEInitialize();
}

}  // namespace
