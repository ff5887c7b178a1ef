// Lights from a damaged or hostile control file, rendered: object lights on
// odd portals, customisation curves and light maps cut or holding values
// that are no numbers (which the readers take as 0).  Each frame either ends
// with a report or gives a sane picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "gi_box_scene.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "object_light_scene.h"
#include "own_image_bytes.h"
#include "png_golden.h"
#include "record_bodies.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using namespace object_light_scene;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class LightBadInputTest : public JobFolderTest {
 protected:
  // Renders the job; its error ("none" when it ran through) and its pixels
  // (empty when it wrote none).
  std::string Run(const ControlJobFile& file, std::vector<std::uint8_t>* rgba, std::int32_t threads = 2) {
    std::filesystem::remove(job_ + "frame.png");
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    HostRecordSet32(kHRThreadCount, threads);
    // Room for 64 threads' ray buffers and the many-facet portal.
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(1) << 30);
    WriteBytes(job_ + "job.ccn", file.Bytes());
    CameraMain(record_.data());
    rgba->clear();
    int w = 0, h = 0;
    if (!ReadPngRGBA(job_ + "frame.png", rgba, &w, &h)) rgba->clear();
    return JobError();
  }
  std::vector<std::uint8_t> Lit(const std::vector<Model>& models, const LightFields& light, std::int32_t threads = 2) {
    std::vector<std::uint8_t> rgba;
    EXPECT_EQ(Run(Job(job_, models, light), &rgba, threads), "none");
    EXPECT_EQ(rgba.size(), std::size_t(kSize * kSize * 4));
    if (rgba.size() != std::size_t(kSize * kSize * 4)) rgba.assign(std::size_t(kSize * kSize * 4), 0);
    return rgba;
  }
  static double FloorMean(const std::vector<std::uint8_t>& rgba) { return MeanRed(rgba, 78, 104, 16, 111); }
};

const double kAmbientFloor = 255 * 0.8 * 0.1;

Model Triangle(std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
  Model m = Square();
  m.points = {a, b, c};
  m.faces = {{1, 2, 3, 0}};
  return m;
}

// A grid of n x n quadrilaterals of the size of the square, facing down.
Model Grid(int n) {
  Model m = Square();
  m.points.clear();
  m.faces.clear();
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) m.points.push_back({-0.5f + float(i) / n, -1.5f, 5.5f + float(j) / n});
  auto at = [&](int i, int j) { return std::uint32_t(i * (n + 1) + j + 1); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m.faces.push_back({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
  return m;
}

// Facets that are no light facet (corners that are no numbers or at
// infinity, or so far apart that their area is past a float) beside the
// square: the square lights the floor as it does alone.
TEST_F(LightBadInputTest, FacetsWithoutAFiniteAreaAreLeftOutOfAnObjectLight) {
  const double alone = FloorMean(Lit({Floor(), Square()}, ObjectLight(64)));
  ASSERT_GT(alone, kAmbientFloor + 20);
  const struct {
    const char* name;
    Model facet;
  } cases[] = {
      {"a corner that is no number", Triangle({0, -1.6f, 6}, {kNaN, -1.6f, 6}, {0, -1.6f, 6.5f})},
      {"a corner at infinity", Triangle({0, -1.6f, 6}, {kInf, -1.6f, 6}, {0, -1.6f, 6.5f})},
      {"an area past a float", Triangle({-3e19f, -40, 6}, {3e19f, -40, 6}, {0, -40, 3e19f})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(FloorMean(Lit({Floor(), Square(), c.facet}, ObjectLight(64))), alone, 0.05 * alone);
  }
}

// A portal of 10 000 small quadrilaterals, each far below a sample's share,
// lights the floor as the one square of their size does.
TEST_F(LightBadInputTest, APortalOfManyFacetsLightsLikeOneOfItsSize) {
  const double one = FloorMean(Lit({Floor(), Square()}, ObjectLight(16)));
  const double many = FloorMean(Lit({Floor(), Grid(100)}, ObjectLight(16)));
  EXPECT_NEAR(many, one, 0.05 * one);
}


// An object light of an intensity of no number or infinite (read as 0),
// huge or 0: the frame ends with a report or gives its picture.
TEST_F(LightBadInputTest, AnObjectLightOfExtremeIntensityGivesAPictureOrAReport) {
  for (const float intensity : {kNaN, kInf, 3e38f, 0.0f}) {
    SCOPED_TRACE(intensity);
    for (const bool photons : {false, true}) {
      LightFields light = ObjectLight(16);
      light.intensity = intensity;
      if (photons) light = WithPhotons(light);
      std::vector<std::uint8_t> rgba;
      const std::string error = Run(Job(job_, {Floor(), Square()}, light), &rgba);
      if (error == "none") {
        EXPECT_EQ(rgba.size(), std::size_t(kSize * kSize * 4));
      }
    }
  }
}

// A portal turned inside out (its facets wound the other way) faces away
// from the floor: it gives the floor no light, sampled or by photons.
TEST_F(LightBadInputTest, APortalTurnedInsideOutLightsNothingBelowIt) {
  Model turned = Square();
  turned.faces = {{1, 4, 3, 2}};
  EXPECT_LT(FloorMean(Lit({Floor(), turned}, ObjectLight(64))), kAmbientFloor + 3);
  EXPECT_LT(FloorMean(Lit({Floor(), turned}, WithPhotons(ObjectLight(64)))), kAmbientFloor + 3);
}

// Many render threads against one light, and one thread against many.
TEST_F(LightBadInputTest, ThreadsAndLightsInAnyProportion) {
  const double two = FloorMean(Lit({Floor(), Square()}, ObjectLight(32), 2));
  EXPECT_NEAR(FloorMean(Lit({Floor(), Square()}, ObjectLight(32), 64)), two, 0.03 * two);
  const double photons = FloorMean(Lit({Floor(), Square()}, WithPhotons(ObjectLight(32)), 2));
  EXPECT_NEAR(FloorMean(Lit({Floor(), Square()}, WithPhotons(ObjectLight(32)), 64)), photons, 0.03 * photons);
  std::vector<LightFields> lights;
  for (int i = 0; i < 8; ++i) {
    LightFields l = lit_scene::PointLight(-2 + 0.5 * i, -3, 5, 12);
    l.intensity = 0.1f;
    ByteWriter ext;
    ext.Text("CSTD").BE32(16).F32(0.5f).F32(0.25f).F32(0.75f).F32(0.7f);
    l.extension = ext.Bytes();
    lights.push_back(l);
  }
  std::vector<std::uint8_t> one, many;
  EXPECT_EQ(Run(lit_scene::Job(job_, lights), &one, 1), "none");
  EXPECT_EQ(Run(lit_scene::Job(job_, lights), &many, 64), "none");
  EXPECT_EQ(one.size(), std::size_t(lit_scene::kWidth * lit_scene::kHeight * 4));
  EXPECT_EQ(one, many);
}

// Curve records cut at every length are refused; points that are no
// numbers or infinite are read as 0 and give the picture of those points.
TEST_F(LightBadInputTest, CurveRecordsCutOrOfNoNumbers) {
  for (const char* tag : {"CSTD", "CSTB"}) {
    for (std::uint32_t length = 0; length < 16; ++length) {
      SCOPED_TRACE(std::string(tag) + " of " + std::to_string(length) + " bytes");
      LightFields l = lit_scene::PointLight(-2, -3, 5, 12);
      ByteWriter ext;
      ext.Text(tag).BE32(length);
      for (std::uint32_t k = 0; k < length; ++k) ext.U8(0x3f);
      l.extension = ext.Bytes();
      std::vector<std::uint8_t> rgba;
      EXPECT_EQ(Run(lit_scene::Job(job_, {l}), &rgba), "CTRL 53");
    }
  }
  auto curved = [&](std::array<float, 4> p) {
    LightFields l = lit_scene::PointLight(-2, -3, 5, 12);
    ByteWriter ext;
    ext.Text("CSTD").BE32(16).F32(p[0]).F32(p[1]).F32(p[2]).F32(p[3]);
    l.extension = ext.Bytes();
    std::vector<std::uint8_t> rgba;
    EXPECT_EQ(Run(lit_scene::Job(job_, {l}), &rgba), "none");
    return rgba;
  };
  const std::vector<std::uint8_t> low = curved({0, 0, 0, 0});
  ASSERT_EQ(low.size(), std::size_t(lit_scene::kWidth * lit_scene::kHeight * 4));
  const std::array<float, 4> bad[] = {
      {kNaN, 0, 0, 0}, {0, kNaN, 0, 0}, {0, 0, kNaN, 0}, {0, 0, 0, kNaN}, {-kInf, -kInf, -kInf, -kInf}};
  for (const auto& p : bad) {
    SCOPED_TRACE(::testing::PrintToString(p));
    EXPECT_EQ(curved(p), low);
  }
}

// A light map record cut at every length is refused; a map naming an image
// that is missing, damaged or of a size past any memory, or a file-table
// entry that is not there, reports it; a map of the largest extent and scale
// renders.
TEST_F(LightBadInputTest, LightMapsCutOrNamingBadImages) {
  auto spot = [](const MapFields& m, std::size_t cut) {
    LightFields l = lit_scene::MappedSpot(m);
    if (cut < l.extension.size()) l.extension.resize(cut);
    return l;
  };
  MapFields m;
  m.rect[2] = m.rect[3] = 64;
  m.centre[0] = m.centre[1] = 32;
  m.scale[0] = m.scale[1] = 24;
  m.fileIndex = 3;
  auto run = [&](const LightFields& l) {
    ControlJobFile file = lit_scene::Job(job_, {l});
    file.table.push_back(PathEntry(job_ + "map.img"));
    std::vector<std::uint8_t> rgba;
    return Run(file, &rgba);
  };
  OwnFrame f;
  f.right = f.bottom = 8;
  f.data.assign(8 * 8 * 3, 200);
  const std::vector<std::uint8_t> good = OwnImageBytes({f});
  WriteBytes(job_ + "map.img", good);
  ASSERT_EQ(run(spot(m, std::size_t(-1))), "none");
  const std::size_t full = spot(m, std::size_t(-1)).extension.size();
  for (std::size_t cut = 1; cut < full; cut += (cut < 64 || full - cut < 64) ? 1 : 37) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    EXPECT_NE(run(spot(m, cut)), "none");
  }
  // The minimal map and the shader records, cut the same way.
  ByteWriter rmmn, shad;
  Inline(rmmn, "RMMN", TMMNBody(m));
  shad.Text("SHAD").Append(ShaderBlock(3, std::vector<std::uint8_t>(64, 0)));
  for (const auto* record : {&rmmn.Bytes(), &shad.Bytes()}) {
    for (std::size_t cut = 1; cut < record->size(); ++cut) {
      SCOPED_TRACE(std::string(record->begin(), record->begin() + 4) + " cut to " + std::to_string(cut));
      LightFields l = spot(m, 0);
      l.extension.assign(record->begin(), record->begin() + std::ptrdiff_t(cut));
      EXPECT_NE(run(l), "none");
    }
  }
  OwnFrame huge = f;
  huge.right = huge.bottom = 30000;
  struct Case {
    const char* name;
    bool present;
    std::vector<std::uint8_t> image;
  } images[] = {
      {"missing", false, {}},
      {"empty", true, {}},
      {"cut in half", true, std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2))},
      {"noise", true, std::vector<std::uint8_t>(4096, 0xA5)},
      {"claiming 30000 x 30000", true, OwnImageBytes({huge})},
  };
  for (const Case& c : images) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(job_ + "map.img");
    if (c.present) WriteBytes(job_ + "map.img", c.image);
    EXPECT_NE(run(spot(m, std::size_t(-1))), "none");
  }
  WriteBytes(job_ + "map.img", good);
  for (const std::int32_t index : {99, -1, -2147483647 - 1}) {
    SCOPED_TRACE("table entry " + std::to_string(index));
    MapFields elsewhere = m;
    elsewhere.fileIndex = index;
    EXPECT_EQ(run(spot(elsewhere, std::size_t(-1))), "ANIO 26");
  }
  MapFields wide = m;
  wide.rect[2] = wide.rect[3] = 32767;
  wide.scale[0] = wide.scale[1] = 3e38f;
  EXPECT_EQ(run(spot(wide, std::size_t(-1))), "none");
}


// Photon counts of an object light: none gives the ambient floor, 2^31 is
// refused, and photons from 10 000 small facets light the floor as the
// square's samples do.
TEST_F(LightBadInputTest, PhotonCountsAndManyFacetsOfAnObjectLight) {
  auto photons = [](float thousands) {
    LightFields light = ObjectLight(16);
    ByteWriter phmp, ext;
    phmp.BE32(0x44).F32(thousands).F32(3).BE32(0).F32(0).F32(0.1f).F32(0.1f);
    ext.Append(light.extension).Text("PHMP").BE32(std::uint32_t(phmp.Bytes().size())).Append(phmp.Bytes());
    light.extension = ext.Bytes();
    return light;
  };
  EXPECT_LT(FloorMean(Lit({Floor(), Square()}, photons(0))), kAmbientFloor + 3);
  std::vector<std::uint8_t> rgba;
  EXPECT_EQ(Run(Job(job_, {Floor(), Square()}, photons(2147483.648f)), &rgba), "CTRL 53");
  // As close as the square's own photons come to its samples.
  const double sampled = FloorMean(Lit({Floor(), Square()}, ObjectLight(16)));
  const double many = FloorMean(Lit({Floor(), Grid(100)}, photons(200)));
  EXPECT_GT(many, kAmbientFloor + 10);
  EXPECT_NEAR(many, sampled, 0.25 * sampled);
}

// A portal group without a single facet gives no light.
TEST_F(LightBadInputTest, APortalWithoutFacetsGivesNoLight) {
  Model empty = Square();
  empty.faces.clear();
  for (const bool withPhotons : {false, true}) {
    SCOPED_TRACE(withPhotons ? "photons" : "samples");
    std::vector<std::uint8_t> rgba;
    const std::string error =
        Run(Job(job_, {Floor(), empty}, withPhotons ? WithPhotons(ObjectLight(16)) : ObjectLight(16)), &rgba);
    if (error == "none") {
      ASSERT_EQ(rgba.size(), std::size_t(kSize * kSize * 4));
      EXPECT_LT(FloorMean(rgba), kAmbientFloor + 3);
    }
  }
}


// A light texture and a bounced curve on 64 render threads: the same frame
// as on two (the texture), the same bounce within the GI's noise (the curve).
TEST_F(LightBadInputTest, LightTexturesAndBouncedCurvesOnManyThreads) {
  OwnFrame f = RGBFrame(16, 16, 200);
  WriteBytes(job_ + "map.img", OwnImageBytes({f}));
  MapFields m;
  m.rect[2] = m.rect[3] = 16;
  m.centre[0] = m.centre[1] = 8;
  m.scale[0] = m.scale[1] = 24;
  m.fileIndex = 3;
  ControlJobFile file = lit_scene::Job(job_, {lit_scene::MappedSpot(m)});
  file.table.push_back(PathEntry(job_ + "map.img"));
  std::vector<std::uint8_t> two, many;
  ASSERT_EQ(Run(file, &two, 2), "none");
  ASSERT_EQ(Run(file, &many, 64), "none");
  EXPECT_EQ(two, many);

  std::vector<LightFields> lights = gi_box::Lights();
  ByteWriter cstb;
  cstb.Append(lights[0].extension).Text("CSTB").BE32(16).F32(0.4f).F32(0.8f).F32(0.9f).F32(0.95f);
  lights[0].extension = cstb.Bytes();
  const CgilValues bounce = BounceCgil(48, 0);
  const ControlJobFile box = glass_scene::ObjectJob(job_, gi_box::Objects(), gi_box::Frame(lights, &bounce));
  auto mean = [](const std::vector<std::uint8_t>& p) {
    double sum = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) sum += p[i] + p[i + 1] + p[i + 2];
    return p.empty() ? 0 : sum / double(p.size());
  };
  ASSERT_EQ(Run(box, &two, 2), "none");
  ASSERT_EQ(Run(box, &many, 64), "none");
  ASSERT_EQ(many.size(), two.size());
  EXPECT_NEAR(mean(many), mean(two), 0.03 * mean(two));
}


// An object light with a range and a dropoff whose portal lies on the floor
// or a hair above it, and a range far below the portal's size: no floor
// pixel darker than the ambient floor (a value of no number would be).
TEST_F(LightBadInputTest, AnObjectLightWithADropoffTouchingTheFloor) {
  for (const float height : {1.5f, 1.4999f, 1.3f}) {
    for (const float range : {20.0f, 1e-6f}) {
      SCOPED_TRACE("portal at " + std::to_string(height) + ", range " + std::to_string(range));
      LightFields light = ObjectLight(16);
      light.flags |= 0x1;
      ByteWriter fields, qdrp, ext;
      fields.F32(range).BE16(0);
      light.fields = fields.Bytes();
      qdrp.F32(4).F32(2).F32(0.25f);
      ext.Append(light.extension).Text("QDRP").BE32(12).Append(qdrp.Bytes());
      light.extension = ext.Bytes();
      const std::vector<std::uint8_t> rgba = Lit({Floor(), Square(height)}, light);
      int darker = 0;
      for (int y = 78; y <= 104; ++y)
        for (int x = 16; x <= 111; ++x) darker += rgba[4 * std::size_t(y * kSize + x)] + 2 < kAmbientFloor;
      EXPECT_EQ(darker, 0);
    }
  }
}

}  // namespace
