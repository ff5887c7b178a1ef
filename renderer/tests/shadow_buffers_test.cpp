// Shadow buffers: shadow files into the shadow cache, the cache's reuse and
// purging, receiver planes, and the lookups' filters and depth tests.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "cache_fixture.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CachePageFile.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameOutput.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShadingStage.h"
#include "renderer/Source/ShadowBuffers.h"
#include "renderer/Source/ShadowCache.h"
#include "renderer/Source/ShadowState.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightSmoke.h"
#include "renderer/services/math/Noise.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

using DepthAt = std::function<float(int x, int y)>;

struct ShadowFile {
  std::int16_t version = 2;
  std::int32_t one = 1;
  std::int16_t top = 0, left = 0, bottom = 200, right = 300;
  std::int64_t dataSize = -1;  // -1: width x height x 4
  bool perspective = true;
  double near = 0.5;
  double projectionScale = 1;
  DepthAt depth = [](int x, int y) { return -0.001f * float(x + 1) - float(y); };
  std::int64_t cut = 0;  // bytes left out at the end

  std::vector<std::uint8_t> Bytes() const {
    const std::int64_t w = right - left, h = bottom - top;
    ByteWriter b;
    b.BE16(static_cast<std::uint16_t>(version)).BE32(static_cast<std::uint32_t>(one));
    b.BE32(static_cast<std::uint32_t>(dataSize >= 0 ? dataSize : w * h * 4));
    for (std::int16_t v : {top, left, bottom, right}) b.BE16(static_cast<std::uint16_t>(v));
    for (int i = 0; i < 16; ++i) b.F64(i % 5 == 0 ? 1.0 : 0.0);
    if (version == 1)
      for (int i = 0; i < 16; ++i) b.F64(7.0);
    for (double v : {near, perspective ? 1.0 : 0.0, projectionScale, 0.0, 0.0, 1.0, 1.0}) b.F64(v);
    b.F32(0).F32(-1);
    std::vector<std::uint8_t> bytes = b.Bytes();
    for (std::int64_t y = 0; y < std::max<std::int64_t>(h, 0) && w > 0 && w * h < 1000000; ++y)
      for (std::int64_t x = 0; x < w; ++x) {
        const auto bits = std::bit_cast<std::uint32_t>(depth(int(x), int(y)));
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
      }
    bytes.resize(bytes.size() - static_cast<std::size_t>(cut));
    return bytes;
  }
};

class ShadowBufferTest : public CacheTest {
 protected:
  void TearDown() override {
    for (ShadowRec* s : shadows_) {
      UFReleaseFile(s->file);
      ReleaseMemoryBlock(s->state);
      delete s;
    }
    EndJob();
    CacheTest::TearDown();
  }

  ShadowRec* NewShadow(const std::string& path, float bias = 0.01f) {
    auto* s = new ShadowRec{};
    UFGetPathFile(path.c_str(), &s->file);
    s->values[0] = bias;
    s->values[1] = 0;
    s->value3 = 1;
    s->value4 = 1.01f;
    s->samples = 16;
    s->size = 4;
    for (int k = 0; k < 3; ++k) {
      s->keep[k] = 1;
      s->pass[k] = 0;
    }
    shadows_.push_back(s);
    return s;
  }

  // A light's frame: its entry found or made, then the map loaded; whether
  // the file was read.
  bool Load(ShadowRec* s) {
    ShadowMapToLoad(s);
    return LoadShadowMaps(s, nullptr, nullptr);
  }

  static float Texel(const LightShadowState* st, int x, int y) {
    CachePageEntry* e = st->pageRecords + ShadowTileIndex(x, y, st->tilesPerRow);
    AcquirePageRead(e);
    if (!e->page.load()) LoadCachePage(e);
    float t = 0;
    if (CachePage* p = e->page.load()) std::memcpy(&t, p->Data() + ShadowTexelIndex(x, y) * 4, 4);
    ReleasePageRead(e);
    return t;
  }

  std::string Path(const char* name) const { return Scratch() + name; }

  std::vector<ShadowRec*> shadows_;
};

TEST_F(ShadowBufferTest, FilesOfBothVersionsLoadIntoTilesWithTheirDepths) {
  StartJob();
  for (std::int16_t version : {1, 2})
    for (bool perspective : {true, false}) {
      SCOPED_TRACE(testing::Message() << "version " << version << " perspective " << perspective);
      ShadowFile f;
      f.version = version;
      f.perspective = perspective;
      const std::string path = Path(perspective ? "persp.shd" : "para.shd");
      WriteBytes(path, f.Bytes());
      ShadowRec* s = NewShadow(path);
      PurgeCacheShadow(s->file);
      EXPECT_TRUE(Load(s));
      ASSERT_FALSE(UEAborted()) << ErrorId();
      const LightShadowState* st = s->state;
      ASSERT_NE(st->pageRecords, nullptr);
      EXPECT_EQ(st->tilesPerRow, 3);
      EXPECT_EQ(GetBlockSize(st->pageRecords) / sizeof(CachePageEntry), 6u);
      EXPECT_EQ(st->perspective, perspective ? 1 : 0);
      EXPECT_FLOAT_EQ(st->size[0], 300);
      EXPECT_FLOAT_EQ(st->limits[3], 200 - 0.001f);
      for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {128, 0}, {299, 199}, {150, 130}, {0, 128}})
        EXPECT_EQ(Texel(st, x, y), f.depth(x, y)) << x << ", " << y;
    }
}

TEST_F(ShadowBufferTest, BadFilesEndTheJobWithTheirErrorAndLeaveNoPages) {
  struct Case {
    const char* name;
    std::function<void(ShadowFile&)> change;
    const char* error;
  };
  const Case cases[] = {
      {"version 3", [](ShadowFile& f) { f.version = 3; }, "SHDO 2"},
      {"second word 0", [](ShadowFile& f) { f.one = 0; }, "SHDO 3"},
      {"data size one byte short", [](ShadowFile& f) { f.dataSize = 300 * 200 * 4 - 1; }, "SHDO 4"},
      {"width 0", [](ShadowFile& f) { f.right = 0; }, "SHDO 4"},
      // (-300) x (-200) x 4 equals the data size: the sides themselves are refused.
      {"two negative sides",
       [](ShadowFile& f) {
         f.right = -300;
         f.bottom = -200;
         f.dataSize = 300 * 200 * 4;
       },
       "SHDO 4"},
      {"32767 x 32767 with a disagreeing size",
       [](ShadowFile& f) {
         f.right = 32767;
         f.bottom = 32767;
         f.dataSize = 4;
       },
       "SHDO 4"},
      {"cut short in the depths", [](ShadowFile& f) { f.cut = 10; }, "BFIO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartJob();
    ShadowFile f;
    c.change(f);
    const std::string path = Path("bad.shd");
    WriteBytes(path, f.Bytes());
    ShadowRec* s = NewShadow(path);
    Load(s);
    EXPECT_TRUE(UEAborted());
    EXPECT_EQ(ErrorId().substr(0, std::strlen(c.error)), c.error) << ErrorId();
    ASSERT_NE(s->state, nullptr);
    EXPECT_EQ(s->state->pageRecords, nullptr);
    EXPECT_EQ(s->state->entry->slot, nullptr);
    if (c.error == std::string("SHDO 2")) {
      EXPECT_EQ(Error().code, 2);
    }
    EndJob();
  }
}

TEST_F(ShadowBufferTest, AFailedCacheSlotLeavesTheEntryWithoutPages) {
  StartJob();
  ShadowFile f;
  const std::string path = Path("slot.shd");
  WriteBytes(path, f.Bytes());
  ShadowRec* s = NewShadow(path);
  ShadowMapToLoad(s);
  FailAllocationAfter(1);  // the stream's window, then the slot
  LoadShadowMaps(s, nullptr, nullptr);
  FailAllocationAfter(-1);
  EXPECT_EQ(ErrorId(), "CACB 1");
  EXPECT_EQ(s->state->pageRecords, nullptr);
  EXPECT_EQ(s->state->entry, gShadowCache.head);
  ShaderVarsRec v{};
  ShaderVarsRec parent{};
  v.parent = &parent;
  s->state->threadStates[0].outsideLit = 1;
  LightRec light;
  light.shadow = s;
  EXPECT_EQ(SampleShadow(&v, &light), 1.0f);
}

TEST_F(ShadowBufferTest, AZeroBiasBecomesTheLeastBias) {
  StartJob();
  ShadowFile f;
  f.projectionScale = 4;
  const std::string path = Path("bias.shd");
  WriteBytes(path, f.Bytes());
  ShadowRec* s = NewShadow(path, 0);
  Load(s);
  EXPECT_FLOAT_EQ(s->state->bias, 0.000015f / 4);
  EXPECT_FLOAT_EQ(s->state->planeBias, 0.000015f / 8);
}

TEST_F(ShadowBufferTest, TheCacheReadsAFileOncePerJobUntilItIsRewritten) {
  ShadowFile f;
  const std::string path = Path("light.shd");
  WriteBytes(path, f.Bytes());
  StartJob(77);
  ShadowRec* a = NewShadow(path);
  ShadowRec* b = NewShadow(path);
  EXPECT_TRUE(ShadowMapToLoad(a));
  EXPECT_FALSE(ShadowMapToLoad(b));
  EXPECT_EQ(a->state->entry, b->state->entry);
  EXPECT_TRUE(LoadShadowMaps(a, nullptr, nullptr));
  EXPECT_FALSE(LoadShadowMaps(b, nullptr, nullptr));
  // The next frame of the job.
  ShadowRec* c = NewShadow(path);
  EXPECT_FALSE(Load(c));
  EXPECT_EQ(gShadowCache.count, 1);
  // A render command about to write the path drops the entry.
  UFFileRec* output = nullptr;
  UFGetPathFile(path.c_str(), &output);
  PurgeCacheShadow(output);
  UFReleaseFile(output);
  EXPECT_EQ(gShadowCache.count, 0);
  ShadowRec* d = NewShadow(path);
  EXPECT_TRUE(Load(d));
  EndJob();

  // The next job with the same key finds the map in the page file.
  StartJob(77);
  ShadowRec* e = NewShadow(path);
  EXPECT_FALSE(Load(e));
  EXPECT_EQ(Texel(e->state, 5, 5), f.depth(5, 5));
  EndJob();

  // The file rewritten (another size) is read again.
  ShadowFile g;
  g.bottom = 100;
  g.depth = [](int x, int y) { return float(x + y) * -2; };
  WriteBytes(path, g.Bytes());
  StartJob(77);
  ShadowRec* h = NewShadow(path);
  EXPECT_TRUE(Load(h));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(Texel(h->state, 5, 5), g.depth(5, 5));
  EXPECT_FLOAT_EQ(h->state->size[1], 100);
}

// A parallel map with an identity view: u = x, v = y and receiver depth 1,
// so that a texel of -2 shadows (D = 1 - e), -0.5 lies behind (D = -0.5 - e)
// and 0 is empty.
class ShadowLookupTest : public ShadowBufferTest {
 protected:
  void Map(DepthAt depth) {
    StartJob();
    ShadowFile f;
    f.perspective = false;
    f.right = 64;
    f.bottom = 64;
    f.depth = std::move(depth);
    const std::string path = Path("lookup.shd");
    WriteBytes(path, f.Bytes());
    shadow_ = NewShadow(path);
    ASSERT_TRUE(Load(shadow_));
    st_ = shadow_->state;
    st_->threadStates[0].outsideLit = 0;
    light_.shadow = shadow_;
    group_.attributeFlags = 0;
    v_.group = &group_;
    v_.parent = &parent_;
  }

  float At(double u, double v, float footprint, std::uint32_t flags = 0) {
    st_->minFootprint = footprint;
    group_.attributeFlags = flags;
    v_.position[0] = u;
    v_.position[1] = v;
    v_.position[2] = 1;
    return SampleShadow(&v_, &light_);
  }

  ShadowRec* shadow_ = nullptr;
  LightShadowState* st_ = nullptr;
  LightRec light_;
  GroupRec group_{};
  ShaderVarsRec v_{};
  ShaderVarsRec parent_{};
};

TEST_F(ShadowLookupTest, DepthTestsAndFilters) {
  // Column 5 empty, column 6 shadows, the rest lies behind the receiver.
  Map([](int x, int) { return x == 5 ? 0.0f : x == 6 ? -2.0f : -0.5f; });
  struct Case {
    const char* name;
    double u, v;
    float footprint;
    std::uint32_t flags;
    std::int32_t outsideLit;
    float expected;
  } cases[] = {
      {"empty texel lit in test 0", 6.0, 8.5, 1, 0, 0, 0.5f},
      {"empty texel skipped in test 1", 6.0, 8.5, 1, 0x200, 0, 0.0f},
      {"all skipped in test 1", 5.0, 8.5, 1, 0x200, 0, 1.0f},
      {"shadowed texel alone", 6.5, 8.5, 0.5f, 0, 0, 0.0f},
      {"wholly lit", 10.5, 10.5, 1.5f, 0, 0, 1.0f},
      {"half off the left edge, outside dark", 0.0, 20.5, 1, 0, 0, 0.5f},
      {"half off the left edge, outside lit", 0.0, 20.5, 1, 0, 1, 1.0f},
      {"beyond the left edge, outside dark", -3.0, 20.5, 1, 0, 0, 0.0f},
      {"beyond the left edge, outside lit", -3.0, 20.5, 1, 0, 1, 1.0f},
  };
  for (const Case& c : cases) {
    st_->threadStates[0].outsideLit = c.outsideLit;
    EXPECT_NEAR(At(c.u, c.v, c.footprint, c.flags), c.expected, 1e-6) << c.name;
  }
}

TEST_F(ShadowLookupTest, TheGridStartsAtMaxSamplesTexels) {
  Map([](int, int) { return -0.5f; });
  st_->maxSamples = 16;
  st_->minSamples = 4;
  const std::uint32_t seed = 99;
  v_.seed = seed;
  EXPECT_EQ(At(20, 20, 2.0f), 1.0f);  // 4 x 4 texels: the grid
  EXPECT_NE(v_.seed, seed);
  const std::uint32_t after = v_.seed;
  st_->minFootprint = 2;
  v_.position[0] = v_.position[1] = 20;
  st_->footprintScale = 1;
  // 4 x 3.75: the box, which leaves the seed alone.
  group_.attributeFlags = 0;
  shadow_->state->minFootprint = 1.875f;
  EXPECT_EQ(SampleShadow(&v_, &light_), 1.0f);
  EXPECT_EQ(v_.seed, after);
}

// A z-buffer sample whose block corners cover 2 x 32 texels: with 4 to 16
// samples the grid has 16 rows and its 1 column is raised to 4, two in each
// of the two columns, so a lit and a shadowed column give exactly one half
// whatever the jitter.
TEST_F(ShadowLookupTest, ANarrowFootprintsGridIsRaisedToTheLeastSamples) {
  Map([](int x, int) { return x == 11 ? -2.0f : -0.5f; });
  st_->maxSamples = 16;
  st_->minSamples = 4;
  st_->minFootprint = 0.5f;
  st_->footprintScale = 0.5f;
  group_.attributeFlags = 0x4000;  // samples carry their block corners
  v_.parent = nullptr;
  const double corners[4][3] = {{11, 32, 1}, {13, 32, 1}, {13, 64, 1}, {11, 64, 1}};
  std::memcpy(v_.blockCorners, corners, sizeof corners);
  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    v_.seed = seed * 7919u;
    v_.blockY = static_cast<std::int32_t>(seed);  // a row of its own: nothing kept from the last sample
    EXPECT_EQ(SampleShadow(&v_, &light_), 0.5f) << seed;
  }
}

// Along a row the next block takes the map positions of the two corners it
// shares with the block before (its left and diagonal corners are that
// block's origin and upper corner), which it does not project again.
TEST_F(ShadowLookupTest, TheNextBlockOfARowReusesTheSharedCorners) {
  Map([](int x, int) { return x == 13 ? -2.0f : -0.5f; });
  st_->maxSamples = 16;
  st_->minSamples = 4;
  st_->minFootprint = 0.5f;
  st_->footprintScale = 0.5f;
  group_.attributeFlags = 0x4000;
  group_.samplingGrid = 2;
  v_.parent = nullptr;
  v_.blockX = 40;
  v_.blockY = 7;
  // Origin, up, diagonal, left: a 2 x 32 box over columns 10 and 11, all lit.
  const double first[4][3] = {{11, 40, 1}, {11, 8, 1}, {9, 8, 1}, {9, 40, 1}};
  std::memcpy(v_.blockCorners, first, sizeof first);
  EXPECT_EQ(SampleShadow(&v_, &light_), 1.0f);
  // The next block, over columns 12 and 13, with its shared corners given far away.
  v_.blockX = 42;
  const double next[4][3] = {{13, 40, 1}, {13, 8, 1}, {500, 900, 1}, {500, 900, 1}};
  std::memcpy(v_.blockCorners, next, sizeof next);
  EXPECT_EQ(SampleShadow(&v_, &light_), 0.5f);
  // On another row all four are projected: the far corners make a box
  // mostly off the map.
  v_.blockY = 8;
  EXPECT_LT(SampleShadow(&v_, &light_), 0.4f);
}

// Receiver-plane tests 2 and 3 of z-buffer samples in a parallel map: the
// facet z = 2 + 0.1 u is stored at every texel centre, column 30 holds an
// occluder at z = 1, column 50 nothing and column 51 an occluder.  Without
// receiver planes a parallel map shadows nothing.
TEST_F(ShadowLookupTest, ReceiverPlaneTestsCompareTexelsWithTheFacet) {
  Map([](int x, int) { return x == 30 || x == 51 ? 1.0f : x == 50 ? 0.0f : 2 + 0.1f * (float(x) + 0.5f); });
  const double corners[3][3] = {{0, 0, 2}, {64, 0, 8.4}, {0, 64, 2}};
  const double light[3] = {0, 0, -100};
  ReceiverPlane(st_, light, 3, corners, false, st_->threadStates[0].plane);
  v_.parent = nullptr;
  struct Case {
    const char* name;
    double u;
    std::uint32_t flags;
    float expected;
  } cases[] = {
      {"test 2 on the facet itself", 20.5, 0x4800, 1},
      {"test 3 on the facet itself", 20.5, 0x4A00, 1},
      {"test 2 over the occluder", 30.5, 0x4800, 1.02f / 2.02f},
      {"test 0 over the occluder", 30.5, 0x4000, 1},
      {"test 2: the empty texel is lit", 50.5, 0x4800, 1.51f / 2.02f},
      // The facet's own texels lie |a| = 0.1 in front of the plane, more
      // than 4 e: test 3 skips them with the empty one.
      {"test 3: only the occluder counts", 50.5, 0x4A00, 0},
  };
  std::int32_t row = 0;
  for (const Case& c : cases) {
    group_.attributeFlags = c.flags;
    v_.blockX = 0;
    v_.blockY = ++row;  // no corners kept from the case before
    auto on = [](double u, double v) { return std::array<double, 3>{u, v, 2 + 0.1 * u}; };
    const std::array<double, 3> block[4] = {on(c.u, 10), on(c.u, 9.5), on(c.u - 0.5, 9.5), on(c.u - 0.5, 10)};
    for (int i = 0; i < 4; ++i) std::copy(block[i].begin(), block[i].end(), v_.blockCorners[i]);
    std::copy(block[0].begin(), block[0].end(), v_.position);
    EXPECT_NEAR(SampleShadow(&v_, &light_), c.expected, 1e-5) << c.name;
  }
}

TEST_F(ShadowLookupTest, ColouredShadowsNeverBlockTheLight) {
  Map([](int, int) { return -2.0f; });
  st_->coloured = 1;
  for (int k = 0; k < 3; ++k) {
    st_->baseColour[k] = 0.25f * float(k + 1);
    st_->shadowColour[k] = 1 - st_->baseColour[k];
  }
  LightPixel slot{};
  slot.attenuation = 1;
  slot.colour[0] = slot.colour[1] = slot.colour[2] = 2;
  light_.threadSlots = &slot;
  v_.position[0] = v_.position[1] = 10.5;
  EXPECT_TRUE(CalcShadow(&v_, &light_));
  EXPECT_FLOAT_EQ(slot.colour[0], 0.5f);
  EXPECT_FLOAT_EQ(slot.colour[2], 1.5f);
  st_->coloured = 0;
  EXPECT_FALSE(CalcShadow(&v_, &light_));
  light_.threadSlots = nullptr;
}

TEST_F(ShadowLookupTest, ANonFinitePointIsOutsideTheMap) {
  Map([](int, int) { return -0.5f; });
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::int32_t lit : {0, 1}) {
    st_->threadStates[0].outsideLit = lit;
    EXPECT_EQ(At(nan, 10, 1), float(lit));
    EXPECT_EQ(At(10, nan, 1), float(lit));
    EXPECT_EQ(At(std::numeric_limits<double>::infinity(), 10, 1), float(lit));
  }
}

// Shadows inside a light volume, through the same map: eye space is map
// space, and a texel of -2 hides points at depth -1 while 0 leaves them lit.
class VolumeShadowTest : public ShadowLookupTest {
 protected:
  void Volume(DepthAt depth) {
    Map(std::move(depth));
    st_->depthMin = -10;
    st_->depthMax = 10;
    light_.position[0] = light_.position[1] = 32;
    light_.position[2] = 0;
    light_.threadSlots = nullptr;
    volume_.flags = kGlowRGB | kGlowShadow;
    volume_.radius[0] = volume_.radius[1] = 1000;
    volume_.falloffB = 1;
    volume_.shadowFile = 8;  // samples per segment
  }
  // The volume's intensity along start..end; -1 when nothing is added.
  float Along(const double start[3], const double end[3]) {
    float a = 0, r, g, b;
    return CalcLightVolume(&light_, &volume_, 1, &a, &r, &g, &b, start, end, &seed_) ? a : -1;
  }
  static std::uint32_t Steps(std::uint32_t seed, int n) {
    for (int i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
    return seed;
  }

  GlowRec volume_{};
  std::uint32_t seed_ = 5;
};

TEST_F(VolumeShadowTest, SegmentsAreSampledInTheMapWithTwoSeedStepsEach) {
  Volume([](int x, int) { return x >= 40 ? -2.0f : 0.0f; });
  const double start[3] = {20, 30, -1.5}, end[3] = {30, 30, -0.5};
  EXPECT_FLOAT_EQ(Along(start, end), 1.0f);  // wholly in front of the occluders
  EXPECT_EQ(seed_, Steps(5, 2));
  const double across[3] = {20, 30, -1.5}, behind[3] = {60, 30, -0.5};
  const float part = Along(across, behind);  // half of it behind them
  EXPECT_GE(part, 0.375f);
  EXPECT_LE(part, 0.625f);
  EXPECT_FLOAT_EQ(part * 8, std::round(part * 8));
  EXPECT_EQ(seed_, Steps(5, 4));
  // Inverted: lit where something lies in front.
  light_.flags |= kLightInvertedVolumeShadows;
  EXPECT_EQ(Along(start, end), -1);
  EXPECT_EQ(seed_, Steps(5, 6));
}

TEST_F(VolumeShadowTest, SegmentsThatNeedNoSamplesLeaveTheSeed) {
  Volume([](int, int) { return -2.0f; });
  struct Case {
    const char* name;
    double start[3], end[3];
    float expected;
  } cases[] = {
      {"wholly left of the map", {-20, 30, -1.5}, {-5, 40, -0.5}, -1},
      {"wholly below the map", {20, 70, -1.5}, {30, 80, -0.5}, -1},
      {"nearer than the map's nearest depth", {20, 30, -30}, {30, 30, -20}, 1},
      {"beyond the map's farthest depth", {20, 30, 20}, {30, 30, 30}, -1},
  };
  for (const Case& c : cases) {
    seed_ = 5;
    EXPECT_EQ(Along(c.start, c.end), c.expected) << c.name;
    EXPECT_EQ(seed_, 5u) << c.name;
  }
}

TEST_F(VolumeShadowTest, RangeVolumesTestTheirEndPoint) {
  Volume([](int x, int) { return x >= 40 ? -2.0f : 0.0f; });
  volume_.flags |= kGlowAFlipped;
  volume_.radius[1] = 0;
  const double eye[3] = {0, 0, 0};
  const double lit[3] = {32, 30, -1}, hidden[3] = {50, 30, -1}, outside[3] = {32, 80, -1};
  EXPECT_GT(Along(eye, lit), 0);
  EXPECT_EQ(Along(eye, hidden), -1);
  EXPECT_EQ(Along(eye, outside), -1);
  // A point whose map position is not finite is outside the map.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad[3] = {nan, 30, -1};
  EXPECT_EQ(Along(eye, bad), -1);
  light_.flags |= kLightInvertedVolumeShadows;
  EXPECT_EQ(Along(eye, bad), -1);
  EXPECT_GT(Along(eye, hidden), 0);
}

// Smoke in a volume's shadow is marched with the shadow samples: each lit
// sample adds the density at its place, so smoke where the volume is
// shadowed adds nothing.  The segment crosses from the lit left half of the
// map into its shadowed right half; its smoke is found at places where the
// noise is empty along one part of it.
TEST_F(VolumeShadowTest, SmokeCountsAtTheLitSamplesOnly) {
  std::uint32_t noiseSeed = 7;
  ASSERT_EQ(InitNoise([](std::uint64_t n) { return std::malloc(n); }, &noiseSeed), 1);
  struct NoiseEnd {
    ~NoiseEnd() { FinishNoise(std::free); }
  } noiseEnd;
  Volume([](int x, int) { return x >= 40 ? -2.0f : 0.0f; });
  volume_.flags |= kGlowNoise;
  // Two steps per unit of smoke space, a tenth of camera space: eight steps
  // for the eight samples.
  const std::int32_t words[5] = {0, 2, 2, 4, 100};
  const float reals[7] = {0.5f, 0.3f, 1, 0, 0, 1, 0};
  std::copy(words, words + 5, volume_.noiseWords);
  std::copy(reals, reals + 7, volume_.noiseReals);
  std::memset(&volume_.noiseMatrix, 0, sizeof volume_.noiseMatrix);
  for (int k = 0; k < 3; ++k) volume_.noiseMatrix.m[k][k] = 0.1;
  volume_.noiseMatrix.m[3][3] = 1;
  SmokeRecord smoke{};
  smoke.gain = reals[0], smoke.lowThreshold = reals[1], smoke.exponent = reals[2], smoke.amplitude = reals[5];
  smoke.samplesPerUnit = words[1], smoke.octaves = words[2], smoke.lastOctave = words[3], smoke.maxSamples = words[4];
  SetupSmoke(&smoke);

  const double start[3] = {20, 30, -1.5}, end[3] = {60, 30, -0.5};
  // The densities at the segment's nine steps with the smoke moved by x.
  auto steps = [&](double x) {
    std::array<double, 9> d{};
    for (int j = 0; j <= 8; ++j)
      d[std::size_t(j)] = CalcSmokePoint(&smoke, 2 + x + 0.5 * j, 3, -0.15 + 0.0125 * j);
    return d;
  };
  auto find = [&](auto wanted) {
    for (int i = 0; i < 20000; ++i)
      if (wanted(steps(0.173 * i))) return 0.173 * i;
    ADD_FAILURE() << "no such smoke";
    return 0.0;
  };
  auto any = [](const std::array<double, 9>& d, int from, int to) {
    return std::any_of(d.begin() + from, d.begin() + to + 1, [](double v) { return v > 0; });
  };
  // Samples 0 to 3 lie in the lit half and read steps 0 to 3; sample 4 may,
  // between steps 4 and 5; the others are shadowed.
  const double shadowedOnly = find([&](const auto& d) { return !any(d, 0, 5) && any(d, 6, 8); });
  volume_.noiseMatrix.m[3][0] = shadowedOnly;
  EXPECT_EQ(Along(start, end), -1);
  const double litToo = find([&](const auto& d) { return any(d, 0, 3) && !any(d, 4, 5); });
  volume_.noiseMatrix.m[3][0] = litToo;
  const std::array<double, 9> d = steps(litToo);
  EXPECT_NEAR(Along(start, end), (d[0] + d[1] + d[2] + d[3]) / 9, 1e-6);
}

// Receiver planes in a perspective map looking down +z from the origin.
class ReceiverPlaneTest : public ::testing::Test {
  // The light sits on the far side of the facets from the eye.
 protected:
  void SetUp() override {
    std::memset(&st_, 0, sizeof st_);
    for (int i = 0; i < 16; ++i) st_.matrix[i] = i % 5 == 0 ? 1 : 0;
    st_.near = 1;
    st_.perspective = 1;
  }
  LightShadowState st_;
  double light_[3] = {0, 0, 10};
};

TEST_F(ReceiverPlaneTest, PlanesOfFacets) {
  double plane[3];
  const double behindNear[3][3] = {{0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}};
  ReceiverPlane(&st_, light_, 3, behindNear, false, plane);
  EXPECT_EQ(plane[2], -1e20);
  EXPECT_EQ(plane[0], 0);
  // Edge-on: all three corners on one ray from the light.
  const double edgeOn[3][3] = {{1, 1, 2}, {2, 2, 4}, {3, 3, 6}};
  ReceiverPlane(&st_, light_, 3, edgeOn, false, plane);
  EXPECT_EQ(plane[2], 1e20);
  // A facet at depth 4 facing the light: depth -1/4 everywhere, the plane
  // moved |a| + |b| = 0 towards the light.
  const double flat[3][3] = {{0, 0, 4}, {4, 0, 4}, {0, 4, 4}};
  ReceiverPlane(&st_, light_, 3, flat, false, plane);
  EXPECT_NEAR(plane[0], 0, 1e-12);
  EXPECT_NEAR(plane[1], 0, 1e-12);
  EXPECT_NEAR(plane[2], -0.25, 1e-12);
  // A sloped facet: depth(u, v) lies |a| + |b| below the facet's own depth.
  const double sloped[3][3] = {{0, 0, 2}, {2, 0, 4}, {0, 2, 2}};
  ReceiverPlane(&st_, light_, 3, sloped, false, plane);
  const double u = 0.5, v = 0.0;  // the second corner: (2/4, 0), depth -1/4
  const double own = -0.25;
  EXPECT_NEAR(plane[0] * u + plane[1] * v + plane[2], own - std::fabs(plane[0]) - std::fabs(plane[1]), 1e-9);
  EXPECT_GT(std::fabs(plane[0]), 0);
}

TEST_F(ReceiverPlaneTest, AFacetLitFromBehindTakesItsLeastDepth) {
  double plane[3], front[3];
  // Two-sided, normal away from the light: lit from behind.
  const double corners[4][3] = {{0, 0, 2}, {0, 2, 2}, {2, 2, 4}, {2, 0, 4}};
  ReceiverPlane(&st_, light_, 4, corners, true, plane);
  ReceiverPlane(&st_, light_, 4, corners, false, front);
  EXPECT_NEAR(plane[0], -front[0], 1e-12);
  EXPECT_NEAR(plane[1], -front[1], 1e-12);
  // Least depth: -1/2 at (0, 0) (the first corner): c = -1/2 - |a| - |b|.
  EXPECT_NEAR(plane[2], -0.5 - std::fabs(plane[0]) - std::fabs(plane[1]), 1e-12);
}

}  // namespace

namespace {

// A render-mode-1 frame of 300 x 200: its depth rows into a new entry.
class ZBufferOutputTest : public ShadowBufferTest {
 protected:
  void SetUp() override {
    ShadowBufferTest::SetUp();
    saved_ = gRenderScene.frameWindow;
    gRenderScene.frameWindow = FrameWindow{0, 0, 200, 300};
  }
  void TearDown() override {
    gRenderScene.frameWindow = saved_;
    ShadowBufferTest::TearDown();
  }
  static float Depth(int x, int y) { return -1.0f / float(2 + x + 3 * y); }

  // Writes the frame in bands of 50 rows; the file record of the output path.
  UFFileRec* RenderFrame(const std::string& path, std::int64_t failAfter = -1) {
    UFFileRec* out = nullptr;
    UFGetPathFile(path.c_str(), &out);
    FailAllocationAfter(failAfter);
    OpenOutputZBuffer(out);
    FailAllocationAfter(-1);
    std::vector<float> band(std::size_t(300) * 50);
    std::vector<unsigned char*> rows(50);
    for (int top = 0; top < 200 && !UEAborted(); top += 50) {
      for (int k = 0; k < 50; ++k) {
        rows[k] = reinterpret_cast<unsigned char*>(&band[std::size_t(k) * 300]);
        for (int x = 0; x < 300; ++x) band[std::size_t(k) * 300 + x] = Depth(x, top + k);
      }
      LRect r;
      SetLRect(&r, 0, top, 300, top + 50);
      WriteZBuffer(out, rows.data(), &r, true, false);
    }
    gOutput.DepthMin = -0.5f;
    gOutput.DepthMax = -0.001f;
    CloseOutputZBuffer(out);
    return out;
  }
  FrameWindow saved_;
};

TEST_F(ZBufferOutputTest, AFrameBecomesAnEntryThatLightsFindWithoutAFile) {
  StartJob();
  const std::string path = Path("light-view.zb");
  UFFileRec* out = RenderFrame(path);
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_FALSE(Exists(path));
  ShadowCacheEntry* e = gShadowCache.head;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->tilesPerRow, 3);
  EXPECT_EQ(GetBlockSize(e->pageRecords) / sizeof(CachePageEntry), 6u);
  EXPECT_FLOAT_EQ(e->depthMin, -0.5f);
  EXPECT_FLOAT_EQ(e->depthMax, -0.001f);
  // A later frame's light naming the path takes the entry and reads nothing.
  ShadowRec* s = NewShadow(path);
  EXPECT_FALSE(Load(s));
  ASSERT_FALSE(UEAborted()) << ErrorId();
  EXPECT_EQ(s->state->entry, e);
  for (auto [x, y] : {std::pair{0, 0}, {127, 49}, {128, 50}, {299, 199}, {256, 128}})
    EXPECT_EQ(Texel(s->state, x, y), Depth(x, y)) << x << ", " << y;
  // A second frame for the path: the newer entry comes first.
  RenderFrame(path);
  EXPECT_EQ(gShadowCache.count, 2);
  EXPECT_NE(gShadowCache.head, e);
  UFReleaseFile(out);
}

TEST_F(ZBufferOutputTest, AFailedCacheSlotLeavesTheEntryWithoutPages) {
  StartJob();
  UFFileRec* out = RenderFrame(Path("no-slot.zb"), 1);  // the entry, then the slot
  EXPECT_EQ(ErrorId(), "CACB 1");
  ASSERT_NE(gShadowCache.head, nullptr);
  EXPECT_EQ(gShadowCache.head->pageRecords, nullptr);
  UFReleaseFile(out);
}

}  // namespace
