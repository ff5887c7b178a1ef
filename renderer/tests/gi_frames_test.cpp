// GI frames rendered in-process: a box of white walls with a red wall on
// the left and a green one on the right, lit by a point light; the GI adds
// the light the walls bounce, coloured by the walls it comes from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "gi_box_scene.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using gi_box::kHeight;
using gi_box::kWidth;

class GIFramesTest : public JobFolderTest {
 protected:
  // Renders the box (gi_box_scene.h), with the 'cgil' record when given;
  // the RGBA pixels (empty when the frame was not written) and the job's
  // error.
  std::vector<std::uint8_t> Render(const CgilValues* gi, std::string* error, std::int32_t threads = 0,
                                   bool mirror = false, bool panel = false, const GATRRecord* floor = nullptr) {
    if (threads > 0) HostRecordSet32(kHRThreadCount, threads);
    return RenderObjects(gi_box::Objects({mirror, panel, floor}), gi_box::Lights(), gi, error);
  }
  // Renders the objects under the lights, with the 'cgil' record when given.
  std::vector<std::uint8_t> RenderObjects(const std::vector<glass_scene::SceneObject>& objects,
                                          const std::vector<LightFields>& lights, const CgilValues* gi,
                                          std::string* error) {
    WriteBytes(job_ + "job.ccn", glass_scene::ObjectJob(job_, objects, gi_box::Frame(lights, gi)).Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    *error = JobError();
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (!ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height) || width != kWidth || height != kHeight)
      rgba.clear();
    return rgba;
  }
  static CgilValues Bounce() { return BounceCgil(48, 0); }
  // The mean of channel c over the rectangle of the picture.
  static double Mean(const std::vector<std::uint8_t>& p, int c, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += p[4 * (std::size_t(y) * kWidth + std::size_t(x)) + std::size_t(c)];
    return sum / ((x1 - x0) * (y1 - y0));
  }
};

TEST_F(GIFramesTest, TheWallsColourTheFloorBesideThem) {
  std::string error;
  const std::vector<std::uint8_t> plain = Render(nullptr, &error);
  ASSERT_EQ(error, "none");
  ASSERT_FALSE(plain.empty());
  const CgilValues gi = Bounce();
  const std::vector<std::uint8_t> lit = Render(&gi, &error);
  ASSERT_EQ(error, "none");
  ASSERT_FALSE(lit.empty());
  EXPECT_TRUE(MatchesGoldenRGBA("gi_box", lit, kWidth, kHeight, 2));
  // Bounced light only adds.
  int darker = 0;
  for (std::size_t i = 0; i < lit.size(); ++i)
    if (i % 4 != 3 && lit[i] + 2 < plain[i]) ++darker;
  EXPECT_EQ(darker, 0);
  // The light the GI added to the floor beside each wall takes the wall's
  // colour; the floor is the picture's lowest rows.
  std::vector<std::uint8_t> added(lit.size());
  for (std::size_t i = 0; i < lit.size(); ++i) added[i] = std::uint8_t(std::max(0, lit[i] - plain[i]));
  const int y0 = kHeight - 8, y1 = kHeight - 2;
  const double leftR = Mean(added, 0, 4, y0, 14, y1), leftG = Mean(added, 1, 4, y0, 14, y1);
  const double rightR = Mean(added, 0, kWidth - 14, y0, kWidth - 4, y1);
  const double rightG = Mean(added, 1, kWidth - 14, y0, kWidth - 4, y1);
  EXPECT_GT(leftR + leftG, 3) << "no bounced light on the floor";
  EXPECT_GE(leftR, 1.5 * leftG);
  EXPECT_GE(rightG, 1.5 * rightR);
  // Towards the middle the two colours balance.
  const double midR = Mean(added, 0, kWidth / 2 - 4, y0, kWidth / 2 + 4, y1);
  const double midG = Mean(added, 1, kWidth / 2 - 4, y0, kWidth / 2 + 4, y1);
  EXPECT_LT(midR / std::max(midG, 0.5), leftR / std::max(leftG, 0.5));
  EXPECT_LT(midG / std::max(midR, 0.5), rightG / std::max(rightR, 0.5));
}

TEST_F(GIFramesTest, OneThreadAndSixteenGiveTheSameBytes) {
  const CgilValues gi = Bounce();
  std::string error;
  const std::vector<std::uint8_t> one = Render(&gi, &error, 1);
  ASSERT_EQ(error, "none");
  ASSERT_FALSE(one.empty());
  EXPECT_EQ(theBufferGI.mSlabInFrame, 0);  // the whole frame in one slab
  for (int run = 0; run < 2; ++run) {
    EXPECT_EQ(Render(&gi, &error, 16), one) << "16 threads, run " << run;
    EXPECT_EQ(error, "none");
  }
}

TEST_F(GIFramesTest, CoarseSampleAreasRenderAlikeInOneSlabAndInSeveral) {
  // Budgets (in quarters of a MB) that leave room for two, three and four
  // slabs of the grid.
  struct Budget {
    int quarters, slabs;
  };
  struct Case {
    std::int32_t area;
    const char* golden;
    std::vector<Budget> budgets;
  };
  const Case cases[] = {{3, "gi_box_8x8", {{52, 2}, {51, 3}, {49, 4}}}, {2, "gi_box_4x4", {{47, 4}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    CgilValues gi = Bounce();
    gi.sampleArea = c.area;
    std::string error;
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(64) << 20);  // the fixture's budget
    const std::vector<std::uint8_t> one = Render(&gi, &error);
    ASSERT_EQ(error, "none");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(theBufferGI.mSlabInFrame, 0);
    EXPECT_TRUE(MatchesGoldenRGBA(c.golden, one, kWidth, kHeight, 2));
    for (const Budget& b : c.budgets) {
      SCOPED_TRACE(testing::Message() << b.quarters / 4.0 << " MB");
      Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(b.quarters) << 18);
      const std::vector<std::uint8_t> several = Render(&gi, &error);
      ASSERT_EQ(error, "none");
      ASSERT_EQ(several.size(), one.size());
      EXPECT_EQ(theBufferGI.mSlabInFrame + 1, b.slabs);
      double total = 0, difference = 0, worstRow = 0;
      for (int y = 0; y < kHeight; ++y) {
        double row = 0;
        for (int x = 0; x < kWidth; ++x)
          for (int k = 0; k < 3; ++k) {
            const std::size_t i = 4 * (std::size_t(y) * kWidth + std::size_t(x)) + std::size_t(k);
            total += one[i];
            difference += std::abs(int(several[i]) - int(one[i]));
            row += int(several[i]) - int(one[i]);
          }
        worstRow = std::max(worstRow, std::abs(row) / (3 * kWidth));
      }
      EXPECT_LE(difference, 0.01 * total);
      EXPECT_LE(worstRow, 3.0);  // no seam between slabs
    }
  }
}

// The floor behind a red panel, hidden from the eye, shows in the mirror
// with the panel's red bounce light, taken from the secondary cache.
TEST_F(GIFramesTest, TheFloorBehindARedPanelTakesItsRedInTheMirror) {
  std::string error;
  CgilValues gi = Bounce();
  const std::vector<std::uint8_t> plain = Render(&gi, &error, 0, true, true);
  ASSERT_EQ(error, "none");
  gi.secondaryRays = 128;
  const std::vector<std::uint8_t> lit = Render(&gi, &error, 1, true, true);
  ASSERT_EQ(error, "none");
  ASSERT_EQ(lit.size(), plain.size());
  std::vector<std::uint8_t> added(lit.size());
  for (std::size_t i = 0; i < lit.size(); ++i) added[i] = std::uint8_t(std::max(0, lit[i] - plain[i]));
  // The mirror (z = 4) shows the floor the panel (z = 2, 0.3 high) hides,
  // from z = 2 to 2 / 0.7, at virtual depths 8 - z: rows centre + 40 / (8 - z),
  // 30.7 to 31.8; the panel's width spans columns 29 to 35 there.
  const int y = kHeight / 2 + 7;
  const double r = Mean(added, 0, 29, y, 35, y + 1), g = Mean(added, 1, 29, y, 35, y + 1);
  EXPECT_GT(r, 10) << "no bounce light on the hidden floor";
  EXPECT_GE(r, 1.5 * g);
  EXPECT_TRUE(MatchesGoldenRGBA("gi_mirror_panel", lit, kWidth, kHeight, 2));
  EXPECT_EQ(Render(&gi, &error, 16, true, true), lit) << "16 threads";
}

// Glass hidden from the gather pass comes back for the picture, also when
// only secondary rays run.
TEST_F(GIFramesTest, AGlassSphereStaysVisibleWithSecondaryRaysOnly) {
  const auto render = [&](const CgilValues* gi) {
    glass_scene::Options options;
    if (gi) options.effects = CgilRecord(*gi);
    WriteBytes(job_ + "job.ccn", glass_scene::Job(job_, options).Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    return rgba;
  };
  const std::vector<std::uint8_t> plain = render(nullptr);
  CgilValues gi = Bounce();
  gi.rayCount = 0;
  gi.secondaryRays = 128;
  const std::vector<std::uint8_t> lit = render(&gi);
  ASSERT_EQ(lit.size(), plain.size());
  ASSERT_FALSE(lit.empty());
  // The sphere's pixels are the glass's, as without the GI.
  double difference = 0;
  int n = 0;
  const int r = glass_scene::kSpherePixelRadius - 3;
  for (int y = glass_scene::kSphereCentreY - r; y <= glass_scene::kSphereCentreY + r; ++y)
    for (int x = glass_scene::kSphereCentreX - r; x <= glass_scene::kSphereCentreX + r; ++x) {
      if ((x - glass_scene::kSphereCentreX) * (x - glass_scene::kSphereCentreX) +
              (y - glass_scene::kSphereCentreY) * (y - glass_scene::kSphereCentreY) > r * r)
        continue;
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = 4 * (std::size_t(y) * glass_scene::kWidth + std::size_t(x)) + std::size_t(c);
        difference += std::abs(int(lit[i]) - int(plain[i]));
        ++n;
      }
    }
  EXPECT_LE(difference / n, 3.0);
}

// The coarse sample areas give the dense frame's light: the picture's mean
// within 3 %, the walls' colours on the floor beside them, no green of an
// isolated point, and the same bytes from one thread and sixteen.
TEST_F(GIFramesTest, CoarseSampleAreasGiveTheDenseFramesLight) {
  std::string error;
  const std::vector<std::uint8_t> plain = Render(nullptr, &error);
  ASSERT_EQ(error, "none");
  CgilValues gi = Bounce();
  const std::vector<std::uint8_t> dense = Render(&gi, &error);
  ASSERT_EQ(error, "none");
  ASSERT_EQ(dense.size(), plain.size());
  // The added light's red over green beside the red wall, green over red
  // beside the green one; and the most any pixel's green exceeds its red
  // and blue by, away from the green wall.
  struct Light {
    double left, right, greenCast;
  };
  const auto light = [&](const std::vector<std::uint8_t>& lit) {
    std::vector<std::uint8_t> added(lit.size());
    for (std::size_t i = 0; i < lit.size(); ++i) added[i] = std::uint8_t(std::max(0, lit[i] - plain[i]));
    const int y0 = kHeight - 8, y1 = kHeight - 2;
    const int r0 = kWidth - 14, r1 = kWidth - 4;
    Light l{Mean(added, 0, 4, y0, 14, y1) / std::max(Mean(added, 1, 4, y0, 14, y1), 0.5),
            Mean(added, 1, r0, y0, r1, y1) / std::max(Mean(added, 0, r0, y0, r1, y1), 0.5), 0};
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth * 2 / 3; ++x) {
        const std::uint8_t* p = &lit[4 * (std::size_t(y) * kWidth + std::size_t(x))];
        l.greenCast = std::max(l.greenCast, double(p[1]) - std::max(p[0], p[2]));
      }
    return l;
  };
  const Light reference = light(dense);
  ASSERT_GE(reference.left, 1.5);
  ASSERT_GE(reference.right, 1.5);
  for (const auto& [area, golden] : {std::pair{2, "gi_box_4x4"}, std::pair{3, "gi_box_8x8"}}) {
    SCOPED_TRACE(golden);
    gi.sampleArea = area;
    const std::vector<std::uint8_t> coarse = Render(&gi, &error, 1);
    ASSERT_EQ(error, "none");
    ASSERT_EQ(coarse.size(), dense.size());
    EXPECT_TRUE(MatchesGoldenRGBA(golden, coarse, kWidth, kHeight, 2));
    for (int c = 0; c < 3; ++c) {
      const double m = Mean(coarse, c, 0, 0, kWidth, kHeight), d = Mean(dense, c, 0, 0, kWidth, kHeight);
      EXPECT_NEAR(m, d, 0.03 * d) << "channel " << c;
    }
    const Light l = light(coarse);
    EXPECT_NEAR(l.left, reference.left, 0.25 * reference.left);
    EXPECT_NEAR(l.right, reference.right, 0.25 * reference.right);
    EXPECT_LE(l.greenCast, reference.greenCast + 8);
    EXPECT_EQ(Render(&gi, &error, 16), coarse) << "16 threads";
    EXPECT_EQ(error, "none");
  }
}

// Seen in the mirror, the floor takes its bounced light from the secondary
// cache; without secondary rays it has none.
TEST_F(GIFramesTest, TheFloorSeenInAMirrorTakesItsBouncedLightFromTheCache) {
  std::string error;
  CgilValues gi = Bounce();
  const std::vector<std::uint8_t> plain = Render(&gi, &error, 0, true);
  ASSERT_EQ(error, "none");
  ASSERT_FALSE(plain.empty());
  gi.secondaryRays = 48;
  const std::vector<std::uint8_t> lit = Render(&gi, &error, 1, true);
  ASSERT_EQ(error, "none");
  ASSERT_FALSE(lit.empty());
  // The mirror spans the middle of the picture; the floor it shows is its
  // lower half.
  std::vector<std::uint8_t> added(lit.size());
  for (std::size_t i = 0; i < lit.size(); ++i) added[i] = std::uint8_t(std::max(0, lit[i] - plain[i]));
  const int y0 = kHeight / 2 + 3, y1 = kHeight / 2 + 9;
  const double leftR = Mean(added, 0, kWidth / 2 - 9, y0, kWidth / 2 - 4, y1);
  const double leftG = Mean(added, 1, kWidth / 2 - 9, y0, kWidth / 2 - 4, y1);
  const double rightR = Mean(added, 0, kWidth / 2 + 4, y0, kWidth / 2 + 9, y1);
  const double rightG = Mean(added, 1, kWidth / 2 + 4, y0, kWidth / 2 + 9, y1);
  EXPECT_GT(leftR + leftG + rightR + rightG, 4) << "no bounced light in the mirror";
  EXPECT_GE(leftR, 1.5 * leftG);
  EXPECT_GE(rightG, 1.5 * rightR);
  // Outside the mirror nothing changes.
  EXPECT_EQ(Mean(added, 0, 0, 0, 8, kHeight) + Mean(added, 1, 0, 0, 8, kHeight), 0);
  // The cache's file is gone, and the threads' timing changes no byte.
  for (const auto& e : std::filesystem::recursive_directory_iterator(std::filesystem::path(job_).parent_path()))
    EXPECT_FALSE(e.path().filename().string().starts_with("IrradianceCache")) << e.path();
  EXPECT_EQ(Render(&gi, &error, 16, true), lit);
  EXPECT_EQ(error, "none");
}

// A glossy floor (its material's glossy GI: mode 1, glossiness 1, a cone of
// 30 degrees) takes glossy bounce light when the frame's glossy GI is on,
// and renders as a matte floor when it is off or the material has none.
TEST_F(GIFramesTest, AGlossyFloorTakesGlossyBounceLightOnlyWhenBothAskForIt) {
  GATRRecord glossy = glass_scene::Material();
  glossy.value212 = 1;
  glossy.real216 = 1;
  glossy.real220 = 30;
  glossy.real224 = 1;
  glossy.real228 = 1;
  CgilValues on = Bounce(), off = Bounce();
  on.glossyEnabled = 1;
  on.glossyRays = 16;
  on.glossyReverse = 1;
  std::string error;
  const std::vector<std::uint8_t> plain = Render(&off, &error, 0, false, false, &glossy);
  ASSERT_EQ(error, "none");
  const GATRRecord matte = glass_scene::Material();
  EXPECT_EQ(Render(&on, &error, 0, false, false, &matte), plain) << "a matte floor under glossy GI";
  // An angle bias of 0 makes a cone without width: no glossy light (and no
  // infinite one).
  EXPECT_EQ(Render(&on, &error, 0, false, false, &glossy), plain) << "a cone without width";
  on.glossyAngleBias = 1;
  const std::vector<std::uint8_t> shiny = Render(&on, &error, 0, false, false, &glossy);
  ASSERT_EQ(error, "none");
  ASSERT_EQ(shiny.size(), plain.size());
  // The floor is the picture's lowest rows; glossy light only adds there.
  double added = 0;
  int darker = 0;
  for (int y = kHeight - 10; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) {
        const std::size_t i = 4 * (std::size_t(y) * kWidth + std::size_t(x)) + std::size_t(c);
        added += shiny[i] - plain[i];
        if (shiny[i] + 2 < plain[i]) ++darker;
      }
  EXPECT_EQ(darker, 0);
  EXPECT_GT(added / (10 * kWidth * 3), 0.3) << "no glossy light on the floor";
  // Glossy values no material dialog makes still render a picture.
  struct Hostile {
    const char* name;
    float angle, weightExponent, resultExponent;
  } hostile[] = {{"huge exponents", 30, -1e30f, 1e30f}, {"a huge angle", 1e30f, 1, 1}, {"not a number", std::nanf(""), 1, 1}};
  for (const Hostile& h : hostile) {
    glossy.real220 = h.angle;
    glossy.real224 = h.weightExponent;
    glossy.real228 = h.resultExponent;
    EXPECT_EQ(Render(&on, &error, 0, false, false, &glossy).size(), plain.size()) << h.name;
    EXPECT_EQ(error, "none") << h.name;
  }
  // The frame's end leaves no glossy state for the next.
  EXPECT_FALSE(gGlossyGI || theBufferGI.mGlossyReverse);
}

}  // namespace
