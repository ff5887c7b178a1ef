// GI frames as a careless or hostile control file asks for them, rendered
// through the renderer entry: settings no dialog writes, frames of one row or
// column, layered frames that cannot be written, and cancels at any point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "gi_cgil_builder.h"
#include "glass_scene.h"
#include "job_record_fixture.h"
#include "layer_test_support.h"
#include "lit_scene.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/tests/shaders/layer_shader.h"

namespace {

struct HostileFrame {
  std::int32_t width = 32, height = 24;
  bool antialiased = false;
  std::int32_t threads = 1;
  std::uint64_t budget = std::uint64_t(64) << 20;
};

int gPolls = 0, gCancelAt = -1;
void CancelAtPoll() {
  if (++gPolls == gCancelAt) HostRecordSet32(kHRAbortRequest, 1);
}

class GIHostileFramesTest : public JobFolderTest {
 protected:
  void TearDown() override {
    SetHostCallbacks(nullptr, nullptr);
    JobFolderTest::TearDown();
  }
  // A red wall left of a white floor, before a white back wall, lit from
  // above; with `gi` the frame's 'cgil' record.  The job's error; the RGBA
  // pixels of the frame in *rgba (empty when it wrote none).
  std::string Render(const CgilValues* gi, const HostileFrame& f, std::vector<std::uint8_t>* rgba) {
    using glass_scene::Quad;
    const Colour white{255, 255, 255, 255}, red{255, 255, 0, 0};
    const float a = 1, z0 = 1.2f, z1 = 4;
    const GATRRecord matte = glass_scene::Material();
    const std::vector<glass_scene::SceneObject> objects = {
        {Quad({{{-a, a, z0}, {a, a, z0}, {a, a, z1}, {-a, a, z1}}}, white), matte, 0},
        {Quad({{{-a, -a, z1}, {-a, a, z1}, {a, a, z1}, {a, -a, z1}}}, white), matte, 0},
        {Quad({{{-a, -a, z0}, {-a, a, z0}, {-a, a, z1}, {-a, -a, z1}}}, red), matte, 0},
    };
    glass_scene::Frame frame;
    frame.width = f.width;
    frame.height = f.height;
    frame.output = f.antialiased ? 3 | (4u << 14) : 3 | 4;
    frame.camera.scale = frame.camera.scale2 = 20;
    frame.lights = {lit_scene::PointLight(0, -0.8, 2.6, 30)};
    if (gi) frame.effects = CgilRecord(*gi);
    WriteBytes(job_ + "job.ccn", glass_scene::ObjectJob(job_, objects, frame).Bytes());
    Atlas::StoreLE32(record_.data() + kHRThreadCount, std::uint32_t(f.threads));
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    Atlas::StoreLE32(record_.data() + kHRAbortRequest, 0);
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, f.budget);
    if (rgba) std::filesystem::remove(job_ + "frame.png");
    CameraMain(record_.data());
    if (rgba) *rgba = JobPng("frame");
    return JobError();
  }
  // Two cubes, members of a layer list with the test layer shader, lit by
  // a point light, with bounce light; the PNG goes to `png`.
  ControlJobFile LayeredJob(const std::string& png, std::uint32_t output = 3 | 4) {
    std::int64_t group = 0;
    ControlJobFile file =
        CubesPngJob(job_, "l", {PathEntry(std::string(TEST_SHADER_DIR) + "/layer_test.so"), PathEntry(job_ + "l.psd")},
                    &group);
    file.table[1] = PathEntry(png);
    RenderOptionsFields options;
    options.flags = 3;  // ray tracing
    options.output = output;
    AddRenderOptions(file.commands, options);
    AddCamera(file.commands, CameraFields{});
    AddLights(file.commands, {lit_scene::PointLight(0, -3, 6, 30)});
    AddBackground(file.commands, BackgroundFields{});
    file.commands.Append(CgilRecord(BounceCgil(16, 0)));
    const LayerShaderParameters shader;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&shader);
    AddLayerRecord(file.commands, 3, 4,
                   {{"Objects", {ShaderBlock(3, std::vector<std::uint8_t>(bytes, bytes + sizeof shader))}}});
    AddTwoCubes(file.commands, group, GroupLayerRecord(0, {0}));
    file.commands.Text("QUIT");
    return file;
  }
};

// A layered GI frame whose picture cannot be opened ends with the writer's
// report, and the next one renders.
TEST_F(GIHostileFramesTest, ALayeredFrameThatCannotOpenItsPictureEndsWithTheReport) {
  EXPECT_EQ(RunJob(LayeredJob(job_ + "missing/l.png").Bytes(), 1), 1);
  EXPECT_EQ(JobError(), "ANIO 9");
  EXPECT_FALSE(std::filesystem::exists(job_ + "l.psd"));
  EXPECT_EQ(RunJob(LayeredJob(job_ + "l.png").Bytes(), 1), 1);
  EXPECT_EQ(JobError(), "none");
  EXPECT_EQ(JobPng("l").size(), 64u * 48 * 4);
  EXPECT_TRUE(std::filesystem::exists(job_ + "l.psd"));
}

// Values no dialog writes: each frame renders with light the GI only adds,
// or ends with the memory report of rays the budget cannot hold.
TEST_F(GIHostileFramesTest, SettingsNoDialogWritesRenderOrEndWithAReport) {
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr std::int32_t kMaxInt = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMinInt = std::numeric_limits<std::int32_t>::min();
  const auto glossy = [](CgilValues& v) {
    v.glossyEnabled = 1, v.glossyRays = 8, v.glossySky = v.glossyReverse = v.glossyAngleBias = 1;
  };
  struct Case {
    const char* name;
    std::function<void(CgilValues&)> change;
    const char* error = "none";
    bool onlyAdds = true;  // no pixel darker than without the GI
  } cases[] = {
      {"rays 2^31 - 1", [](CgilValues& v) { v.rayCount = kMaxInt; }, "GILL -7"},
      {"secondary rays 2^31 - 1", [](CgilValues& v) { v.secondaryRays = kMaxInt; }, "GILL -7"},
      {"glossy rays 2^31 - 1", [&](CgilValues& v) { glossy(v), v.glossyRays = kMaxInt; }, "GILL -7"},
      {"one ray", [](CgilValues& v) { v.rayCount = 1; }},
      {"negative secondary rays", [](CgilValues& v) { v.secondaryRays = kMinInt; }},
      {"sample area -2^31", [](CgilValues& v) { v.sampleArea = kMinInt; }},
      {"sample area 2^31 - 1", [](CgilValues& v) { v.sampleArea = kMaxInt; }},
      {"cone of the largest float", [](CgilValues& v) { v.coneAngle = kMax; }},
      {"cone of the lowest float", [](CgilValues& v) { v.coneAngle = -kMax; }},
      {"no angle tolerance", [](CgilValues& v) { v.angleTolerance = 0; }},
      {"no colour tolerance", [](CgilValues& v) { v.colorTolerance = 0; }},
      {"colour tolerance of the largest float", [](CgilValues& v) { v.colorTolerance = kMax; }},
      {"details of the largest float", [](CgilValues& v) { v.detailsFactor = kMax; }},
      {"sky of the largest float", [](CgilValues& v) { v.skyIntensity = kMax; }},
      {"sky of 1e30", [](CgilValues& v) { v.skyIntensity = 1e30f; }},
      {"colour source 2^31 - 1", [](CgilValues& v) { v.colorFrom = kMaxInt; }},
      {"distance of the largest float", [](CgilValues& v) { v.distanceEnabled = 1, v.distanceAmount = kMax; }},
      {"distance of the smallest float",
       [](CgilValues& v) { v.distanceEnabled = 1, v.distanceAmount = std::numeric_limits<float>::denorm_min(); }},
      {"glossy amounts of the largest float", [&](CgilValues& v) { glossy(v), v.glossySky = v.glossyReverse = kMax; }},
      {"glossy amounts below 0", [&](CgilValues& v) { glossy(v), v.glossySky = v.glossyReverse = -1; }},
      {"glossy angle bias of the largest float", [&](CgilValues& v) { glossy(v), v.glossyAngleBias = kMax; }},
      {"reverse level 2^31 - 1", [](CgilValues& v) { v.reverseLevel = kMaxInt; }},
      {"reverse accuracy 0", [](CgilValues& v) { v.reverseAccuracy = 0; }},
      {"biases of the largest float", [](CgilValues& v) { v.diffuseBias = v.luminanceBias = v.saturation = kMax; }},
      {"not a number everywhere",
       [](CgilValues& v) {
         const float n = std::nanf("");
         v.coneAngle = v.angleTolerance = v.colorTolerance = v.detailsFactor = v.skyIntensity = n;
         v.reverseAccuracy = v.diffuseBias = v.luminanceBias = v.saturation = n;
       }},
      // Paints the points in the samples colour.
      {"show samples -7", [](CgilValues& v) { v.showSamples = -7; }, "none", false},
  };
  std::vector<std::uint8_t> plain;
  ASSERT_EQ(Render(nullptr, HostileFrame{}, &plain), "none");
  ASSERT_EQ(plain.size(), 32u * 24 * 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CgilValues v;
    c.change(v);
    std::vector<std::uint8_t> lit;
    EXPECT_EQ(Render(&v, HostileFrame{}, &lit), c.error);
    if (std::string(c.error) != "none") {
      EXPECT_TRUE(lit.empty());
      continue;
    }
    ASSERT_EQ(lit.size(), plain.size());
    if (!c.onlyAdds) continue;
    int darker = 0;
    for (std::size_t i = 0; i < lit.size(); ++i)
      if (lit[i] + 2 < plain[i]) ++darker;
    EXPECT_EQ(darker, 0);
  }
}

// Frames of one pixel, one row or one column still have a grid of three
// quads each way: every sample area lights them, alike on one thread and
// on four.
TEST_F(GIHostileFramesTest, FramesOfOneRowOrColumnTakeTheirLight) {
  struct Size {
    std::int32_t width, height;
  } sizes[] = {{1, 1}, {1, 24}, {32, 1}, {2, 2}};
  for (const Size& size : sizes)
    for (bool antialiased : {false, true}) {
      HostileFrame f;
      f.width = size.width, f.height = size.height, f.antialiased = antialiased;
      std::vector<std::uint8_t> plain;
      ASSERT_EQ(Render(nullptr, f, &plain), "none");
      ASSERT_EQ(plain.size(), std::size_t(4 * size.width * size.height));
      for (std::int32_t area = 0; area <= 5; ++area) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << (antialiased ? " antialiased" : "")
                                        << ", sample area " << area);
        CgilValues v;
        v.sampleArea = area;
        std::vector<std::uint8_t> lit, four;
        f.threads = 1;
        EXPECT_EQ(Render(&v, f, &lit), "none");
        ASSERT_EQ(lit.size(), plain.size());
        int darker = 0, brighter = 0;
        for (std::size_t i = 0; i < lit.size(); ++i) {
          if (lit[i] + 2 < plain[i]) ++darker;
          if (lit[i] > plain[i] + 2) ++brighter;
        }
        EXPECT_EQ(darker, 0);
        EXPECT_GT(brighter, 0) << "no light from the GI";
        f.threads = 4;
        EXPECT_EQ(Render(&v, f, &four), "none");
        EXPECT_EQ(four, lit);
      }
    }
}

// A cancel anywhere in a GI frame, one slab or several, on one thread or
// four, ends the job as cancelled: no report, the earlier picture and the
// control file kept.
TEST_F(GIHostileFramesTest, ACancelAnywhereKeepsTheEarlierPictureAndTheJob) {
  struct Case {
    const char* name;
    std::int32_t area, threads;
    bool antialiased;
    std::uint64_t budget;
    std::int32_t slabs;
  } cases[] = {{"dense, several slabs", 0, 1, true, 11u << 20, 2},
               {"8 x 8, several slabs", 3, 1, false, 11u << 20, 2},
               {"dense, four threads", 0, 4, false, 64u << 20, 1}};
  Atlas::StoreLE32(record_.data() + kHRProgressTick, 1);
  SetHostCallbacks(CancelAtPoll, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HostileFrame f;
    f.threads = c.threads, f.antialiased = c.antialiased, f.budget = c.budget;
    const CgilValues gi = BounceCgil(16, c.area);
    gPolls = 0;
    gCancelAt = -1;
    std::vector<std::uint8_t> whole;
    ASSERT_EQ(Render(&gi, f, &whole), "none");
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(theBufferGI.mSlabInFrame + 1, c.slabs);
    const std::int32_t polls = gPolls;
    ASSERT_GT(polls, 100);
    // The last poll follows the written picture.  On four threads only the
    // job's thread polls, and how much of the frame it shades follows the
    // threads' timing: their cancels stay in the first half of the polls.
    std::vector<std::int32_t> at = {1, 2, 3, polls / 7, polls / 3, polls / 2};
    if (c.threads == 1) at.insert(at.end(), {2 * polls / 3, 6 * polls / 7, polls - 2, polls - 1});
    for (std::int32_t cancelAt : at) {
      SCOPED_TRACE(testing::Message() << "cancel at poll " << cancelAt << " of " << polls);
      gPolls = 0;
      gCancelAt = cancelAt;
      const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
      WriteBytes(job_ + "frame.png", old);
      EXPECT_EQ(Render(&gi, f, nullptr), "none");
      EXPECT_EQ(Field(kHRAbortRequest), 1);
      EXPECT_EQ(ReadBytes(job_ + "frame.png"), old);
      EXPECT_TRUE(std::filesystem::exists(job_ + "job.ccn"));
    }
  }
}

// So does a cancel of a layered GI frame in several slabs, with its PSD.
TEST_F(GIHostileFramesTest, ACancelledLayeredFrameKeepsTheEarlierPictureAndLayers) {
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(50) << 18);
  Atlas::StoreLE32(record_.data() + kHRProgressTick, 1);
  SetHostCallbacks(CancelAtPoll, nullptr);
  gPolls = 0;
  gCancelAt = -1;
  const std::vector<std::uint8_t> job = LayeredJob(job_ + "l.png", 3 | (4u << 14)).Bytes();
  ASSERT_EQ(RunJob(job, 1), 1);
  ASSERT_EQ(JobError(), "none");
  ASSERT_GT(theBufferGI.mSlabInFrame, 0);
  const std::int32_t polls = gPolls;
  const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
  for (std::int32_t cancelAt : {1, polls / 5, polls / 3, polls / 2, 3 * polls / 4, 9 * polls / 10}) {
    SCOPED_TRACE(testing::Message() << "cancel at poll " << cancelAt << " of " << polls);
    gPolls = 0;
    gCancelAt = cancelAt;
    WriteBytes(job_ + "l.png", old);
    WriteBytes(job_ + "l.psd", old);
    Atlas::StoreLE32(record_.data() + kHRAbortRequest, 0);
    EXPECT_EQ(RunJob(job, 1), 1);
    EXPECT_EQ(JobError(), "none");
    EXPECT_EQ(Field(kHRAbortRequest), 1);
    EXPECT_EQ(ReadBytes(job_ + "l.png"), old);
    EXPECT_EQ(ReadBytes(job_ + "l.psd"), old);
  }
}

// A layered GI frame in several slabs writes the layers and the picture of
// one slab: each grid line of a slab has its layer rows.
TEST_F(GIHostileFramesTest, ALayeredFrameInSeveralSlabsWritesTheLayersOfOne) {
  const std::string points = "13,24 32,24 50,24 32,40 5,5 20,30 44,30";
  std::string one;
  std::vector<std::uint8_t> picture;
  // Budgets in quarters of a MB.
  for (std::uint64_t quarters : {256u, 56u, 50u}) {
    SCOPED_TRACE(testing::Message() << quarters / 4.0 << " MB");
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, quarters << 18);
    EXPECT_EQ(RunJob(LayeredJob(job_ + "l.png", 3 | (4u << 14)).Bytes(), 1), 1);
    ASSERT_EQ(JobError(), "none");
    const std::string layers = PsdSummary(job_ + "l.psd", points);
    const std::vector<std::uint8_t> png = JobPng("l");
    ASSERT_EQ(png.size(), 64u * 48 * 4);
    if (one.empty()) {
      EXPECT_EQ(theBufferGI.mSlabInFrame, 0);
      one = layers;
      picture = png;
      continue;
    }
    EXPECT_GT(theBufferGI.mSlabInFrame, 0);
    EXPECT_EQ(layers, one);
    for (std::size_t i = 0; i < png.size(); ++i) ASSERT_LE(std::abs(int(png[i]) - int(picture[i])), 2) << i;
  }
}

}  // namespace
