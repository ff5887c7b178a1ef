// The facet words of database bakes: their checks and the walk down a
// facet's subdivision tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "renderer/Source/photons/PhotonBakedTree.h"

namespace {

// A short-form node: split edge, child word counts, middle point.
std::vector<std::int32_t> Short(std::int32_t edge, std::int32_t b, std::int32_t c, std::int32_t middle) {
  return {std::int32_t(std::uint32_t(c) << 17 | std::uint32_t(b + 2) << 2 | std::uint32_t(edge)), middle};
}

std::vector<std::int32_t> Join(std::initializer_list<std::vector<std::int32_t>> parts) {
  std::vector<std::int32_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

bool Check(const std::vector<std::uint8_t>& corners, const std::vector<std::int32_t>& words, std::uint32_t points,
           std::vector<std::int64_t>* starts = nullptr) {
  std::vector<std::int64_t> s(corners.size());
  const bool ok = CheckBakedFacetWords(corners.data(), static_cast<std::uint32_t>(corners.size()), words.data(),
                                       static_cast<std::int64_t>(words.size()), points, s.data());
  if (starts) *starts = s;
  return ok;
}

TEST(PhotonBakedTreeTest, FacetWordsByKindAndTheirDamage) {
  // A point, a line, an unsplit triangle, a triangle split once, a quadrilateral.
  const std::vector<std::uint8_t> kinds = {1, 2, 3, 3, 4};
  const std::vector<std::int32_t> good =
      Join({{0}, {1, 2}, {0, 1, 2, 0}, {3, 4, 5}, Short(1, 0, 0, 6), {0, 1, 2, 0, 0, 2, 3, 0}});
  std::vector<std::int64_t> starts;
  ASSERT_TRUE(Check(kinds, good, 7, &starts));
  EXPECT_EQ(starts, (std::vector<std::int64_t>{0, 1, 3, 7, 12}));
  struct Case {
    const char* name;
    std::vector<std::int32_t> words;
    std::uint32_t points;
  } cases[] = {
      {"one word early", std::vector<std::int32_t>(good.begin(), good.end() - 1), 7},
      {"one word late", Join({good, {0}}), 7},
      {"a corner at the point count", good, 6},
      {"a negative corner", Join({{-1}, std::vector<std::int32_t>(good.begin() + 1, good.end())}), 7},
      {"a middle point at the point count", Join({{0}, {1, 2}, {0, 1, 2, 0}, {3, 4, 5}, Short(1, 0, 0, 7),
                                                  {0, 1, 2, 0, 0, 2, 3, 0}}), 7},
      {"split edge 3", Join({{0}, {1, 2}, {0, 1, 2, 0}, {3, 4, 5}, {3 | 3 << 2, 4, 0, 6}, {0, 1, 2, 0, 0, 2, 3, 0}}), 7},
      // B of 9 runs past the facet and into the quadrilateral's words.
      {"a node whose B runs past its facet", Join({{0}, {1, 2}, {0, 1, 2, 0}, {3, 4, 5}, Short(1, 9, 0, 6),
                                                   {0, 1, 2, 0, 0, 2, 3, 0}}), 7},
  };
  for (const Case& c : cases) EXPECT_FALSE(Check(kinds, c.words, c.points)) << c.name;
  EXPECT_TRUE(Check({}, {}, 0));
  EXPECT_FALSE(Check({}, {0}, 1));
}

TEST(PhotonBakedTreeTest, NodesCountTheirChildrenDownTheTree) {
  // Root split 0 with a first child split 2 (two leaves) and a leaf second child.
  const std::vector<std::int32_t> tree = Join({Short(0, 2, 0, 3), Short(2, 0, 0, 4)});
  EXPECT_EQ(BakedTreeWords(tree.data(), 4), 4);
  EXPECT_TRUE(Check({3}, Join({{0, 1, 2}, tree}), 5));
  // A child whose own count differs from what its parent gives it.
  EXPECT_FALSE(Check({3}, Join({{0, 1, 2}, Short(0, 2, 0, 3), Short(2, 1, 0, 4)}), 5));
  // The long form: B of 32766 does not fit the short one; 32765 and 32767 do.
  const std::int32_t longForm[4] = {3 | 1 << 2, 32766 + 4, 5, 0};
  EXPECT_EQ(BakedTreeWords(longForm, 4), 4 + 32766 + 5);
  const std::vector<std::int32_t> fits = Short(1, 32765, 32767, 0);
  EXPECT_EQ(BakedTreeWords(fits.data(), 2), 2 + 32765 + 32767);
}

TEST(PhotonBakedTreeTest, AVeryDeepTreeIsCheckedWithoutRecursion) {
  // 300,000 nested long-form nodes, each the first child of the one above.
  constexpr std::int64_t depth = 300000;
  std::vector<std::int32_t> words = {0, 1, 2};
  for (std::int64_t k = 0; k < depth; ++k) {
    const std::int64_t below = 4 * (depth - 1 - k);
    words.insert(words.end(), {3, std::int32_t(below + 4), 0, 0});
  }
  EXPECT_TRUE(Check({3}, words, 3));
  words.back() = 3;  // the deepest middle point is out of range
  EXPECT_FALSE(Check({3}, words, 3));
}

TEST(PhotonBakedTreeTest, TheWalkFollowsTheSplitToTheChildHoldingThePoint) {
  struct Case {
    std::int32_t edge;
    float w[3];
    std::int32_t corners[3];
    float weights[3];
  } cases[] = {
      {0, {0.5f, 0.2f, 0.3f}, {0, 9, 2}, {0.3f, 0.4f, 0.3f}},    // w1 < w0: first (c0, M, c2)
      {0, {0.3f, 0.3f, 0.4f}, {9, 1, 2}, {0.6f, 0.0f, 0.4f}},    // equal: second (M, c1, c2)
      {1, {0.2f, 0.5f, 0.3f}, {0, 1, 9}, {0.2f, 0.2f, 0.6f}},    // w1 > w2: first (c0, c1, M)
      {1, {0.2f, 0.3f, 0.5f}, {0, 9, 2}, {0.2f, 0.6f, 0.2f}},    // second (c0, M, c2)
      {2, {0.2f, 0.3f, 0.5f}, {9, 1, 2}, {0.4f, 0.3f, 0.3f}},    // w2 > w0: second (M, c1, c2)
      {2, {0.35f, 0.3f, 0.35f}, {0, 1, 9}, {0.0f, 0.3f, 0.7f}},  // equal: first (c0, c1, M)
  };
  for (const Case& c : cases) {
    const std::vector<std::int32_t> tree = Short(c.edge, 0, 0, 9);
    std::int32_t corners[3] = {0, 1, 2};
    float w[3] = {c.w[0], c.w[1], c.w[2]};
    DescendBakedTree(tree.data(), corners, w);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(corners[k], c.corners[k]) << "edge " << c.edge << " corner " << k;
      EXPECT_NEAR(w[k], c.weights[k], 1e-6) << "edge " << c.edge << " weight " << k;
    }
  }
  // Two levels: split 0 into the first child, which is split 2 again.
  const std::vector<std::int32_t> tree = Join({Short(0, 2, 0, 3), Short(2, 0, 0, 4)});
  std::int32_t corners[3] = {0, 1, 2};
  float w[3] = {0.6f, 0.1f, 0.3f};
  DescendBakedTree(tree.data(), corners, w);  // (0, 3, 2) with (0.5, 0.2, 0.3), then w2 < w0: (0, 3, 4)
  EXPECT_EQ(corners[0], 0);
  EXPECT_EQ(corners[1], 3);
  EXPECT_EQ(corners[2], 4);
  EXPECT_NEAR(w[0], 0.2f, 1e-6);
  EXPECT_NEAR(w[2], 0.6f, 1e-6);
}

}  // namespace
