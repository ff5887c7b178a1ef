// The median-cut energy split of environment images: block-table sums, the
// one-axis split, and whole splits whose regions keep the image's energy.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "renderer/Source/GI/EnergySplit.h"
#include "renderer_fixture.h"

namespace {

class EnergySplitTest : public RendererTest {
 protected:
  // Splits the image with the points given; the output records.
  std::vector<EnergySample> Split(const std::vector<float>& image, int w, int h,
                                  const std::vector<std::pair<float, float>>& points) {
    CEnergySplit split;
    LRect rect;
    SetLRect(&rect, 0, 0, w, h);
    EXPECT_TRUE(split.SetImage(image.data(), rect));
    CEnergyRegion* root = split.MakeRootRegion();
    EXPECT_NE(root, nullptr);
    if (!root) return {};
    EXPECT_TRUE(root->SetPointCount(static_cast<std::int32_t>(points.size())));
    for (std::size_t i = 0; i < points.size(); ++i)
      root->points[i] = EnergySample{points[i].first, points[i].second, 0, 0, -1, -1};
    EXPECT_TRUE(split.SplitRegions());
    unit_ = split.EnergyUnit();
    return std::vector<EnergySample>(split.Output(), split.Output() + split.OutputCount());
  }
  float unit_ = 0;
};

// Hammersley-like points over the image.
std::vector<std::pair<float, float>> Points(int n, int w, int h) {
  std::vector<std::pair<float, float>> p;
  for (int k = 0; k < n; ++k) {
    float r = 0, f = 0.5f;
    for (int b = k; b; b >>= 1, f *= 0.5f)
      if (b & 1) r += f;
    p.emplace_back(w * (k + 0.5f) / n, h * r);
  }
  return p;
}

// The distinct regions of the records: rectangle -> energy.
std::map<std::tuple<float, float, float, float>, float> Regions(const std::vector<EnergySample>& out) {
  std::map<std::tuple<float, float, float, float>, float> regions;
  for (const EnergySample& s : out) regions[{s.x, s.y, s.halfWidth, s.halfHeight}] = s.energy;
  return regions;
}

TEST_F(EnergySplitTest, BlockTablesGiveTheDirectSums) {
  const int w = 200, h = 150;
  std::vector<float> image(w * h);
  for (int i = 0; i < w * h; ++i) image[i] = float((i * 7919) % 101) / 10;
  CEnergySplit split;
  LRect rect;
  SetLRect(&rect, 0, 0, w, h);
  ASSERT_TRUE(split.SetImage(image.data(), rect));
  struct Span {
    int line, from, to;
  };
  for (const Span& s : {Span{0, 0, 200}, Span{5, 3, 199}, Span{149, 64, 128}, Span{70, 63, 65}, Span{1, 130, 200},
                        Span{2, 0, 64}}) {
    double row = 0, column = 0;
    for (int c = s.from; c < s.to; ++c) row += image[s.line * w + c];
    for (int r = s.from; r < std::min(s.to, h); ++r) column += image[r * w + s.line];
    EXPECT_NEAR(split.RowSum(s.line, s.from, s.to), row, 1e-4 * row + 1e-4) << s.line << " " << s.from;
    EXPECT_NEAR(split.ColumnSum(s.line, s.from, std::min(s.to, h)), column, 1e-4 * column + 1e-4);
  }
}

TEST_F(EnergySplitTest, OneAxisSplits) {
  struct Case {
    const char* name;
    std::vector<float> sums;
    float unit;
    std::int32_t position;
    float below;
    float error;  // < 0: not checked
  };
  const Case cases[] = {
      // Two entries: between them whatever their energies.
      {"two entries", {5, 0.1f}, 2, 1, 5, 1},
      {"two entries, empty first", {0, 9}, 2, 1, 0, 0},
      // A dark entry between the parts where each side first exceeds a unit.
      {"dark row", {3, 3, 0.01f, 3, 3}, 2, 2, 6, 10 * 0.01f / (12.01f / 5)},
      // Less than a unit on one side: cut at the last entry at most.
      {"all in the first", {9, 0, 0, 0}, 4, 1, 9, 4},
      {"all in the last", {0, 0, 0, 9}, 4, 3, 0, 4},
      // Even energies: the cut nearest a whole number of units, later ties winning.
      {"even", {1, 1, 1, 1, 1, 1}, 2, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EnergyCut cut = CEnergySplit::SplitEnergy(0, std::int32_t(c.sums.size()), c.sums.data(), c.unit);
    EXPECT_EQ(cut.position, c.position);
    EXPECT_FLOAT_EQ(cut.below, c.below);
    float total = 0;
    for (float v : c.sums) total += v;
    EXPECT_FLOAT_EQ(cut.below + cut.above, total);
    if (c.error >= 0) {
      EXPECT_NEAR(cut.error, c.error, 1e-6);
    }
  }
}

TEST_F(EnergySplitTest, WholeSplits) {
  struct Case {
    const char* name;
    int w, h, n;
    std::vector<float> image;  // empty: a noisy image with a bright patch
  };
  std::vector<float> column(20 * 10, 0.0f);
  for (int r = 0; r < 10; ++r) column[r * 20 + 7] = 1 + r;
  std::vector<float> patch(64 * 32);
  for (int i = 0; i < 64 * 32; ++i) patch[i] = 0.05f + float((i * 31) % 7) / 100;
  for (int y = 4; y < 10; ++y)
    for (int x = 40; x < 48; ++x) patch[y * 64 + x] = 50;
  std::vector<float> wide(300 * 90);
  for (int i = 0; i < 300 * 90; ++i) wide[i] = 1 + float(i % 300) / 100;
  const Case cases[] = {
      {"one point", 8, 8, 1, std::vector<float>(64, 1)},
      {"two by two", 2, 2, 3, {1, 2, 3, 4}},
      {"one column", 20, 10, 6, column},
      {"bright patch", 64, 32, 64, patch},
      {"wider than the blocks", 300, 90, 50, wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<EnergySample> out = Split(c.image, c.w, c.h, Points(c.n, c.w, c.h));
    ASSERT_EQ(out.size(), std::size_t(c.n));
    double total = 0;
    for (float v : c.image) total += v;
    double regions = 0;
    for (const auto& [box, energy] : Regions(out)) regions += energy;
    EXPECT_NEAR(regions, total, 1e-3 * total + 1e-6);
    for (const EnergySample& s : out) {
      ASSERT_TRUE(std::isfinite(s.share) && std::isfinite(s.energy));
      // Every region lies in the image.
      EXPECT_GE(s.x - s.halfWidth, 0);
      EXPECT_LE(s.x + s.halfWidth, c.w);
      EXPECT_GE(s.y - s.halfHeight, 0);
      EXPECT_LE(s.y + s.halfHeight, c.h);
      if (unit_ > 0) {
        EXPECT_FLOAT_EQ(s.share, s.energy / unit_);
      }
    }
    if (std::string(c.name) == "one point" || std::string(c.name) == "two by two") {
      EXPECT_EQ(Regions(out).size(), 1u);
      EXPECT_EQ(out[0].halfWidth, c.w / 2.0f);
    }
    if (std::string(c.name) == "one column") {
      // Trimmed to the column, then split along rows only.
      for (const EnergySample& s : out) {
        EXPECT_EQ(s.x, 7.5f);
        EXPECT_EQ(s.halfWidth, 0.5f);
      }
      EXPECT_GT(Regions(out).size(), 1u);
    }
    if (std::string(c.name) == "bright patch") {
      // Most points end in regions of the patch.
      int inPatch = 0;
      for (const EnergySample& s : out)
        if (s.x >= 40 && s.x <= 48 && s.y >= 4 && s.y <= 10) ++inPatch;
      EXPECT_GT(inPatch, c.n / 2);
    }
  }
}

TEST_F(EnergySplitTest, ABlackImageGivesNoRecord) {
  const std::vector<float> black(16 * 8, 0.0f);
  CEnergySplit split;
  LRect rect;
  SetLRect(&rect, 0, 0, 16, 8);
  ASSERT_TRUE(split.SetImage(black.data(), rect));
  CEnergyRegion* root = split.MakeRootRegion();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->SetPointCount(8));
  const auto points = Points(8, 16, 8);
  for (std::size_t i = 0; i < points.size(); ++i)
    root->points[i] = EnergySample{points[i].first, points[i].second, 0, 0, -1, -1};
  EXPECT_FALSE(split.SplitRegions());
  EXPECT_EQ(split.OutputCount(), 0);
  EXPECT_FALSE(UEAborted());
}

TEST_F(EnergySplitTest, PointsFollowTheShareOfEnergyBelowTheCut) {
  // Columns of 3, 0, 0, 7 and ten points: trunc(10 x 0.3 + 0.5) = 3 points
  // in the first column, the other seven in the last.
  const std::vector<EnergySample> out = Split({3, 0, 0, 7}, 4, 1, Points(10, 4, 1));
  int left = 0, right = 0;
  for (const EnergySample& s : out) {
    if (s.x == 0.5f) ++left;
    if (s.x == 3.5f) ++right;
  }
  EXPECT_EQ(left, 3);
  EXPECT_EQ(right, 7);
}

}  // namespace
