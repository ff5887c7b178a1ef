// The nearest-photon searches against brute force, their list rules and
// the estimates made from the lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "renderer/Source/photons/PhotonMap.h"
#include "renderer_fixture.h"

namespace {

// Checks the photon searches and the lists they fill. The random test stores photons, balances the
// map, starts the lights' lists, runs a search and compares the result with BruteForce, which
// applies the acceptance rules to the stored photons one by one. Smaller tests trace single
// photons, list replacement, the estimates computed from a list, large light numbers and copied
// blocks. The order of calls matters: Init, add lights, Put photons, Balance, Start, then locate.
// Lists count their entries from 1, so a list of size n holds n - 1 photons.
float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Scales v in place to length 1. The length must not be zero, as it is the divisor.
void Unit(float v[3]) {
  const float l = std::sqrt(Dot(v, v));
  for (int k = 0; k < 3; ++k) v[k] /= l;
}

class PhotonSearchTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    map_.Init();
  }
  void TearDown() override {
    // Undoes SetUp in reverse order: the map is finished while the base fixture is still up.
    map_.Finish();
    RendererTest::TearDown();
  }
  // A light entry with one thread's block and lists of the given radii and sizes.
  PhotonLightEntry* AddLight(float r0, float r1, std::int32_t size0 = 64, std::int32_t size1 = 64) {
    PhotonLightEntry e;
    CPhotonDistBlock* b = e.blocks.AppendNew();
    float radius[2] = {r0, r1};
    EXPECT_TRUE(PhotonLightEntry::SetupDistBlock(b, radius));
    // One entry more than the photons wanted, because entry 0 holds none: 24 photons need 25
    // entries. The size set below carries the same extra one.
    EXPECT_TRUE(b->lists[0].ResizeEntries(size0 + 1));
    EXPECT_TRUE(b->lists[1].ResizeEntries(size1 + 1));
    b->lists[0].secondSize = size0 + 1;
    b->lists[1].secondSize = size1 + 1;
    EXPECT_TRUE(map_.Lights().Append(std::move(e)));
    return &map_.Lights()[map_.Lights().Count() - 1];
  }
  // An entry with no search blocks (its photons are never found).
  void AddSilentLight() { EXPECT_TRUE(map_.Lights().Append(PhotonLightEntry{})); }
  void Put(const float p[3], const float dir[3], const float n[3], std::uint32_t light, bool first) {
    const std::uint8_t power[4] = {128, 128, 128, 129};
    const double pd[3] = {p[0], p[1], p[2]}, dd[3] = {dir[0], dir[1], dir[2]};
    // A failed ASSERT leaves this helper but not the calling test, which runs on with the photon
    // missing.
    ASSERT_TRUE(map_.Store(power, pd, dd, n, light, first));
  }
  // Starts every light's lists as a shading query does; the pruning distance.
  float Start(const float n[3], const float* marker) {
    // One value is handed through all searched lights, so it starts at 0 here and not inside the
    // loop.
    float M = 0;
    for (PhotonLightEntry& e : map_.Lights()) {
      // Silent lights have no block 0 to set up.
      if (e.blocks.Count() == 0) continue;
      e.InitSearch2(0, &M);
      e.blocks[0].Setup(n, nullptr, marker, true);
    }
    return M;
  }

  PhotonMap map_;
};

// The accepted photons of a list, as the search rules say, from every photon.
struct Found {
  // Points into the map's own records, so results can be compared by identity as long as the map
  // is not changed.
  const PhotonRec* photon;
  float d2, weight;
  // Equal distances are ordered by address, which gives both sides of a comparison the same order.
  bool operator<(const Found& o) const { return std::tie(d2, photon) < std::tie(o.d2, o.photon); }
};

// The accepted photons of every light's two lists, as the search rules
// say, from every photon: lists[2 * light + list].
std::vector<std::vector<Found>> BruteForce(PhotonMap& map, const float q[3], float M, bool raw) {
  std::vector<std::vector<Found>> lists(2 * map.Lights().Count());
  // Photons are numbered from 1 to Stored() inclusive.
  for (std::uint32_t i = 1; i <= map.Stored(); ++i) {
    const PhotonRec& p = map.Photon(i);
    const std::uint32_t light = PhotonLight(p);
    const CPhotonDistBlock& b = map.Lights()[light].blocks[0];
    const float* n = b.normal;
    // First hits go to list 0, and so does everything else when list 0 is at least as wide. With
    // radii 0.6 and 1.0 later hits go to list 1; with 0.8 and 0.5 list 1 stays empty.
    const std::uint32_t listIndex = PhotonFirstHit(p) || b.lists[0].radius >= b.lists[1].radius ? 0 : 1;
    const CPhotonDistVec& list = b.lists[listIndex];
    const float d[3] = {p.position[0] - q[0], p.position[1] - q[1], p.position[2] - q[2]};
    float d2 = Dot(d, d);
    // Both limits are squared and exclusive: a photon exactly at either one is dropped. This also
    // applies to first hits, before they are projected below.
    if (d2 >= M || d2 >= list.radius2) continue;
    float w = 1;
    if (!raw) {
      float dir[3], s[3];
      PhotonDirection(p.flags, dir);
      // Positive when the photon travels against the query normal, so it arrives from the front.
      const float D = -Dot(n, dir);
      const bool back = list.twoSided && D < 0;
      const float E = back ? -D : D;
      if (E <= 0) continue;
      if (PhotonFirstHit(p)) {
        // Keeps the divisor at least 0.01 away from zero without changing its sign, so grazing
        // photons move a finite way.
        const float F = D > 0 ? std::max(D, 0.01f) : std::min(D, -0.01f);
        // Slides the photon along its direction onto the plane through q across n. For offset
        // (0.9, 0, 0.3) and direction (0.6, 0, -0.8), t is 0.3 / 0.8 = 0.375 and x becomes 1.125:
        // the squared distance grows from 0.9 to about 1.27, outside a radius of 1.
        const float t = Dot(d, n) / F;
        const float moved[3] = {p.position[0] + t * dir[0], p.position[1] + t * dir[1], p.position[2] + t * dir[2]};
        const float m[3] = {moved[0] - q[0], moved[1] - q[1], moved[2] - q[2]};
        d2 = Dot(m, m);
        // Unlike the test before projection, this one keeps a photon exactly at the radius, and M
        // is not applied again.
        if (d2 > list.radius2) continue;
      } else {
        PhotonDirection(p.normal, s);
        const float A = std::abs(Dot(dir, s));
        // The weight rises when the photon meets the query surface more squarely than the one it
        // was stored on: cosines 0.8 and 0.6 give 1.33. The floor on A avoids dividing by zero and
        // the cap holds the weight to 5.
        if (E > A) w = std::min(E / std::max(A, 0.0001f), 5.0f);
      }
      // The sign of the weight records the side; its size is the same as for the front.
      if (back) w = -w;
    }
    lists[2 * light + listIndex].push_back({&p, d2, w});
  }
  for (std::uint32_t k = 0; k < lists.size(); ++k) {
    std::sort(lists[k].begin(), lists[k].end());
    const CPhotonDistVec& list = map.Lights()[k / 2].blocks[0].lists[k % 2];
    // Entry 0 is not counted, and the clamp keeps a size of 0 from turning into a huge unsigned
    // number.
    const std::size_t keep = std::size_t(std::max(0, list.size - 1));
    if (lists[k].size() > keep) lists[k].resize(keep);
  }
  return lists;
}

// Sorts a copy by the order BruteForce uses, since a list that has not overflowed is not sorted
// itself.
std::vector<Found> Listed(const CPhotonDistVec& list) {
  std::vector<Found> v;
  for (std::int32_t i = 1; i <= list.found; ++i) v.push_back({list.entries[i].photon, list.entries[i].dist2, list.entries[i].weight});
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(PhotonSearchTest, BothSearchesFindTheNearestAcceptedPhotonsOfBruteForce) {
  AddLight(0.6f, 1.0f, 24, 40);  // list 1 has the larger radius
  AddLight(0.8f, 0.5f, 16, 16);  // everything goes to list 0
  // A fixed seed repeats the same photons and queries on each run.
  std::mt19937 g(42);
  std::uniform_real_distribution<float> u(-1, 1), pos(0, 6);
  auto unit = [&] {
    float v[3] = {u(g), u(g), u(g)};
    Unit(v);
    return std::array<float, 3>{v[0], v[1], v[2]};
  };
  for (int i = 0; i < 8000; ++i) {
    const float p[3] = {pos(g), pos(g), pos(g) * 0.2f};
    const auto dir = unit(), n = unit();
    // The remainders by 2 and by 3 are independent, so both lights receive first hits as well as
    // later ones.
    Put(p, dir.data(), n.data(), std::uint32_t(i % 2), i % 3 == 0);
  }
  ASSERT_TRUE(map_.Balance());
  const float marker[3] = {0.5f, 0.5f, 0.5f};
  int filled = 0;
  for (int query = 0; query < 10000; ++query) {
    const float q[3] = {pos(g), pos(g), pos(g) * 0.2f};
    const auto n = unit();
    const bool raw = query % 2 == 1;
    // Multiples of 4 are even, so two-sided lists are tried with the weighted search and not with
    // the raw one.
    const float* twoSided = query % 4 == 0 ? marker : nullptr;
    float M = Start(n.data(), twoSided);
    if (raw) {
      // The raw search takes its distance from InitSearch instead, so the value from Start is
      // discarded. Start is still needed for the block setup. M is a squared distance: the factor
      // 1.5625 is 1.25 squared.
      M = 0;
      for (PhotonLightEntry& e : map_.Lights()) e.InitSearch(0, &M);
      M *= 1.5625f;
      map_.locate_raw_photons(1, q, M, 0);
    } else {
      map_.locate_photons(1, q, M, 0);
    }
    // Reads normals, radii and sizes from the started lists, so it must follow Start.
    const std::vector<std::vector<Found>> all = BruteForce(map_, q, M, raw);
    for (std::uint32_t light = 0; light < 2; ++light) {
      for (std::uint32_t l = 0; l < 2; ++l) {
        const CPhotonDistVec& list = map_.Lights()[light].blocks[0].lists[l];
        const std::vector<Found>& expect = all[2 * light + l];
        const std::vector<Found> got = Listed(list);
        ASSERT_EQ(got.size(), expect.size()) << "query " << query << " light " << light << " list " << l;
        for (std::size_t i = 0; i < got.size(); ++i) {
          ASSERT_EQ(got[i].photon, expect[i].photon) << query;
          ASSERT_NEAR(got[i].d2, expect[i].d2, 1e-5f * (1 + expect[i].d2)) << query;
          // Compared exactly: reordering the arithmetic in BruteForce can change the rounding and
          // fail this.
          ASSERT_EQ(got[i].weight, expect[i].weight) << query;
        }
        if (list.sorted) ++filled;
      }
    }
  }
  // The queries filled lists as well as leaving some short.
  EXPECT_GT(filled, 1000);
}

TEST_F(PhotonSearchTest, ListRules) {
  const float up[3] = {0, 0, 1}, down[3] = {0, 0, -1}, side[3] = {1, 0, 0};
  const float origin[3] = {0, 0, 0};
  struct Case {
    const char* name;
    float p[3];
    const float* dir;
    const float* normal;
    bool first;
    bool twoSided;
    float pruning;  // 0: the list's radius squared
    float weight;   // 0: not taken
  };
  const float slanted[3] = {0.6f, 0, -0.8f};
  const Case cases[] = {
      {"inside", {0.5f, 0, 0}, down, up, false, false, 0, 1},
      {"at the list radius", {1, 0, 0}, down, up, false, false, 4, 0},
      {"at the pruning distance", {0.5f, 0, 0}, down, up, false, false, 0.25f, 0},
      {"from behind, one-sided", {0.5f, 0, 0}, up, up, false, false, 0, 0},
      {"from behind, two-sided", {0.5f, 0, 0}, up, up, false, true, 0, -1},
      {"steeper here than where stored", {0.5f, 0, 0}, slanted, side, false, false, 0, 0.8f / 0.6f},
      {"stored along its own direction", {0.5f, 0, 0}, down, down, false, false, 0, 1},
      {"stored across its direction", {0.5f, 0, 0}, down, side, false, false, 0, 5},
      {"first hit projected inside", {0.3f, 0, 0.2f}, down, up, true, false, 0, 1},
      {"first hit projected outside", {0.9f, 0, 0.3f}, slanted, up, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    map_.Init();
    // Radius 1 against 0.5 sends first and later hits alike to list 0, the one examined below.
    AddLight(1, 0.5f, 8, 8);
    const float far[3] = {50, 50, 50};
    Put(far, down, up, 0, false);  // a map of one photon is never searched
    Put(c.p, c.dir, c.normal, 0, c.first);
    ASSERT_TRUE(map_.Balance());
    static const float white[3] = {1, 1, 1};
    float M = Start(up, c.twoSided ? white : nullptr);
    // Separates the two limits: 4 leaves the list radius to reject the photon at distance 1, while
    // 0.25 is the squared distance of the photon at 0.5.
    if (c.pruning > 0) M = c.pruning;
    map_.locate_photons(1, origin, M, 0);
    const CPhotonDistVec& list = map_.Lights()[0].blocks[0].lists[0];
    if (c.weight == 0) {
      EXPECT_EQ(list.found, 0);
    } else {
      ASSERT_EQ(list.found, 1);
      // Directions are kept to a byte per angle.
      EXPECT_NEAR(list.entries[1].weight, c.weight, 0.03f * std::abs(c.weight));
    }
  }
  // A map of one photon returns nothing.
  map_.Init();
  AddLight(1, 0.5f);
  Put(origin, down, up, 0, false);
  ASSERT_TRUE(map_.Balance());
  map_.locate_photons(1, origin, Start(up, nullptr), 0);
  EXPECT_EQ(map_.Lights()[0].blocks[0].lists[0].found, 0);
}

TEST_F(PhotonSearchTest, AFullListKeepsTheNearest) {
  CPhotonDistVec list;
  ASSERT_TRUE(list.ResizeEntries(4));
  list.radius = 10;
  list.Start(4);  // three photons
  PhotonRec p[6]{};
  const float d[] = {5, 3, 4, 5, 1, 3.5f};
  for (int i = 0; i < 3; ++i) list.Insert(d[i], &p[i], 1);
  // Being full is not enough: the flag is set by the next insertion, even one that is not taken.
  EXPECT_FALSE(list.sorted);
  list.Insert(d[3], &p[3], 1);  // as far as the farthest kept: not taken
  EXPECT_TRUE(list.sorted);
  EXPECT_EQ(list.entries[3].photon, &p[0]);
  list.Insert(d[4], &p[4], 1);
  list.Insert(d[5], &p[5], 1);
  std::vector<float> kept;
  for (int i = 1; i <= 3; ++i) kept.push_back(list.entries[i].dist2);
  // The 1 replaced the 5, then 3.5 replaced the 4.
  EXPECT_EQ(kept, (std::vector<float>{1, 3, 3.5f}));
  EXPECT_EQ(list.entries[1].photon, &p[4]);
  // A list of size 2 keeps the nearest one.
  CPhotonDistVec two;
  ASSERT_TRUE(two.ResizeEntries(2));
  two.radius = 10;
  two.Start(2);
  for (int i = 0; i < 6; ++i) two.Insert(d[i], &p[i], 1);
  EXPECT_EQ(two.found, 1);
  EXPECT_EQ(two.entries[1].photon, &p[4]);
}

TEST_F(PhotonSearchTest, EstimatesOfAList) {
  PhotonRec photons[4]{};
  const float white[3] = {1, 1, 1};
  for (PhotonRec& p : photons) {
    EncodePower(white, p.power);
    p.flags = DirectionBits(0, 0, -1);
  }
  const float up[3] = {0, 0, 1};
  CPhotonDistVec list;
  ASSERT_TRUE(list.ResizeEntries(8));
  list.radius = 2;
  list.expected = 4;
  list.Start(8);
  // Never filled: divided by the expected count alone; a photon at the point
  // counts 2 w, one at R² nothing.
  list.Insert(0, &photons[0], 1);
  list.Insert(4, &photons[1], 1);
  float c[3];
  list.IrradGet(up, nullptr, c);
  const float one = 128 * 2 / 255.0f;  // the decoded power
  EXPECT_NEAR(c[0], one * 2 / 4, 1e-5);
  // The same normal as second normal changes nothing; the correction never passes 2.5.
  float same[3];
  // Passing the query normal twice must leave the estimate unchanged.
  list.IrradGet(up, up, same);
  EXPECT_NEAR(same[0], c[0], 1e-5);
  const float tilted[3] = {0, 0.99f, 0.14f};
  float corrected[3];
  list.Insert(1, &photons[2], 1);
  list.IrradGet(up, tilted, corrected);
  // Computed again because the list has gained a photon since c was last filled; both estimates
  // must see the same three.
  list.IrradGet(up, nullptr, c);
  EXPECT_LE(corrected[0], c[0] * 2.5f + 1e-5f);
  // From the back: filtered by the marker's colour, and the baker's back side.
  const float half[3] = {0.5f, 0.5f, 0.5f};
  CPhotonDistVec back;
  ASSERT_TRUE(back.ResizeEntries(8));
  back.radius = 2;
  back.expected = 1;
  back.Start(8);
  back.twoSided = half;
  back.markerIsColour = true;
  back.Insert(0, &photons[0], -1);
  back.IrradGet(up, nullptr, c);
  EXPECT_NEAR(c[0], one * 2 * 0.5f, 1e-5);
  float fb[6];
  back.IrradDbl(fb);
  EXPECT_EQ(fb[0], 0);
  // The back side is in the second three values, here without the marker's colour: twice the value
  // IrradGet gave.
  EXPECT_NEAR(fb[3], one * 2, 1e-5);
  // A full list measures its radius from its farthest photons.
  CPhotonDistVec full;
  ASSERT_TRUE(full.ResizeEntries(4));
  full.radius = 2;
  full.expected = 3;
  full.Start(4);
  for (float d : {0.5f, 1.0f, 2.0f, 0.25f}) full.Insert(d, &photons[0], 1);
  ASSERT_TRUE(full.sorted);
  full.IrradGet(up, nullptr, c);
  // Kept 0.25, 0.5, 1: R² = (1 + 0.5) / 2, ratio R² / 4.
  const float r2 = 0.75f, ratio = r2 / 4;
  // The photon at 1 lies beyond R² = 0.75 and adds nothing; the others add 4/3 and 2/3, so the sum
  // is 2. The expected count shrinks with the area, to 0.1875 * 3 = 0.5625.
  const float sum = (1 - 0.25f / r2) * 2 + (1 - 0.5f / r2) * 2;
  EXPECT_NEAR(c[0], one * sum / (ratio * 3), 1e-4);
}

TEST_F(PhotonSearchTest, LightsBeyond256KeepTheirOwnPhotons) {
  // Only lights 1 and 257 can be searched; all photons are light 257's.
  for (std::uint32_t i = 0; i < 258; ++i) {
    // The two numbers differ by 256, so they would be the same if cut to one byte.
    if (i == 1 || i == 257) {
      AddLight(1, 0.5f);
    } else {
      AddSilentLight();
    }
  }
  const float down[3] = {0, 0, -1}, up[3] = {0, 0, 1};
  for (int i = 0; i < 10; ++i) {
    const float p[3] = {0.05f * i, 0, 0};
    Put(p, down, up, 257, false);
  }
  ASSERT_TRUE(map_.Balance());
  const float q[3] = {0, 0, 0};
  map_.locate_photons(1, q, Start(up, nullptr), 0);
  EXPECT_EQ(map_.Lights()[1].blocks[0].lists[0].found, 0);
  // The farthest photon is at 0.45, inside the radius of 1, so all ten are found.
  EXPECT_EQ(map_.Lights()[257].blocks[0].lists[0].found, 10);
}

TEST_F(PhotonSearchTest, CopiesOfListsOwnTheirEntries) {
  PhotonLightEntry* e = AddLight(1, 2, 4, 4);
  PhotonRec p{};
  e->blocks[0].lists[0].Start(5);
  e->blocks[0].lists[0].Insert(0.5f, &p, 1);
  TVector<CPhotonDistBlock> copy;
  ASSERT_TRUE(copy.CopyFrom(e->blocks));
  ASSERT_EQ(copy.Count(), 1u);
  CPhotonDistVec& c = copy[0].lists[0];
  // The entries must be separate storage, while the photon pointers in them still name the same
  // record.
  EXPECT_NE(c.entries, e->blocks[0].lists[0].entries);
  EXPECT_EQ(c.found, 1);
  EXPECT_EQ(c.entries[1].photon, &p);
  c.entries[1].dist2 = 9;
  EXPECT_EQ(e->blocks[0].lists[0].entries[1].dist2, 0.5f);
}

}  // namespace
