// Gathering rays from HDR environment maps: energy images, the share of rays
// among sides, the ray records of regions, and whole arrays built from maps
// held in the buffer cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/BitDepth.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/EnergySplit.h"
#include "renderer/Source/GI/GlossyRays.h"
#include "renderer/Source/GI/HDRIRays.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"

namespace {
// Counts pixels decoded through DecodeMapPixel. Red calls GetColorAlphaHDR directly and does not
// add to it, so a test can compare pixels without disturbing the count.
int gDecodeCalls = 0;
}

// Until the map sampling stage lands: HDR pixels through their options.
void DecodeMapPixel(const MapBuffer* map, const void* pixel, float out[4]) {
  ++gDecodeCalls;
  // The output order is alpha, red, green, blue, so the colour starts at out[1].
  GetColorAlphaHDR(map, pixel, &out[1], &out[2], &out[3], &out[0]);
}

namespace {

constexpr double kPi = std::numbers::pi;

// RGBE bytes of a grey level v (exponent chosen so the mantissa is near 128..255).
std::vector<std::uint8_t> Grey(float v) {
  // Exponent byte 0 decodes to exactly 0. It also keeps std::frexp away from values that have no
  // mantissa in [0.5, 1).
  if (v <= 0) return {0, 0, 0, 0};
  int e;
  const float m = std::frexp(v, &e);  // v = m 2^e, m in [0.5, 1)
  // m is below 1, so the product stays below 256 and fits a byte. Level 1 is 0.5 x 2^1 and gives
  // 128 with exponent byte 129, which decodes to 128 x 2 / 255 = 1.0039. Expected values are
  // therefore taken from Red and not from the level passed in.
  const auto b = static_cast<std::uint8_t>(m * 256);
  return {b, b, b, static_cast<std::uint8_t>(e + 128)};
}

// Tests call MakeMap first, then change map_ if they need another kind or cut, since MakeMap
// resets it. Cache follows for tests that run InitArrayHDRI; tests of the single steps take their
// pixels from Side and need no cache.
class HDRIRaysTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    gDecodeCalls = 0;
    // The floor is switched off, the ceiling is out of reach, and modulation is off with knee 0.5,
    // so a test can see InitArrayHDRI change those last two.
    options_ = HDROptions{2, 0.0f, 1, 1e30f, 0, 0, 0.5f, 1, 1};
  }
  void TearDown() override {
    for (Image& image : images_) {
      // The entries are read to find their pages, so the pages go first, then the entry array and
      // then the slot, all before the base class tears the cache down.
      for (std::int32_t i = 0; i < image.count; ++i)
        if (CachePage* page = image.pages[i].page.load()) FreeCachePage(page);
      ReleasePermBlock(image.pages);
      FreeCacheSlot(image.slot);
    }
    images_.clear();
    CacheTest::TearDown();
  }

  // An RGBE map of w x h pixels per side, `value(side, x, y)` the grey level.
  template <class F>
  void MakeMap(std::int32_t w, std::int32_t h, std::int32_t sides, F value) {
    // Zeroing also clears the entry pointer; it stays null until Cache sets it, which is how the
    // missing-side test gets a map that was not loaded.
    std::memset(&buffer_, 0, sizeof buffer_);
    SetLRect(&buffer_.imageRect, 0, 0, w, h);
    buffer_.useRect = buffer_.imageRect;
    buffer_.depth = 34;
    buffer_.faceCount = static_cast<std::uint32_t>(sides);
    // The map points at the fixture's own options, so a change to options_ takes effect at once,
    // before or after this call.
    buffer_.hdri = &options_;
    sides_.clear();
    for (std::int32_t s = 0; s < sides; ++s) {
      std::vector<std::uint8_t> pixels;
      // Rows are stored from the top, and value is called with x before y.
      for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
          const std::vector<std::uint8_t> p = Grey(value(s, x, y));
          pixels.insert(pixels.end(), p.begin(), p.end());
        }
      sides_.push_back(pixels);
    }
    map_ = EnvironmentMapGI{};
    map_.buffer = &buffer_;
    // Kind 3 is the sphere projection that SphereDirection and SpherePoint describe. A horizonCut
    // of -1 leaves all rows in use.
    map_.kind = 3;
    map_.horizonCut = -1;
    map_.verticalCentre = float(h) / 2;
    // The scales are pixels per radian: the height covers pi and the width 2 pi. A 64 x 32 map
    // gets about 10.19 both ways.
    map_.scaleV = float(h) / float(kPi);
    map_.scaleU = float(w) / float(2 * kPi);
    for (int i = 0; i < 3; ++i) map_.orientation[i][i] = 1;
    IdentityRMatrix4(&map_.placement);
  }

  // The map's pixels put into the buffer cache, as a loaded map holds them.
  void Cache() {
    // The tile layout and the entry's fields are taken from buffer_ and sides_, so MakeMap must
    // have run.
    StartJob();
    std::memset(&entry_, 0, sizeof entry_);
    entry_.imageRect = buffer_.imageRect;
    entry_.depth = buffer_.depth;
    entry_.faceCount = buffer_.faceCount;
    const std::int32_t w = buffer_.imageRect.width, h = buffer_.imageRect.height;
    const auto tilesPerRow = static_cast<std::int32_t>(TileColumns(w, 34));
    const auto count = static_cast<std::int32_t>(tilesPerRow * TileRows(h, 34));
    for (std::size_t s = 0; s < sides_.size(); ++s) {
      Image image{GetCacheSlot(count), AllocatePageEntries(count), count};
      InitializeSlotPages(image.pages, image.slot->offset, count);
      // Recorded before the pixels are written, so that TearDown finds the slot and its pages.
      images_.push_back(image);
      // The row stride of w x 4 bytes and the depth 34 tie this helper to RGBE pixels.
      WriteCachePages(image.pages, tilesPerRow, sides_[s].data(), std::int64_t(w) * 4, h, 34);
      entry_.pages[s] = image.pages;
    }
    // Linked last, when the entry has pages for every side.
    buffer_.entry = &entry_;
  }

  // Side s's pixels (rows [0, rows)) as the ray builder holds them.
  HDRISidePixels Side(std::int32_t s, std::int32_t rows) {
    LRect rect;
    SetLRect(&rect, 0, 0, buffer_.imageRect.width, rows);
    auto* data = static_cast<unsigned char*>(AllocateMemoryBlock(sides_[s].size()));
    // A copy of the whole side, even if rows is smaller; the rectangle alone limits what is used.
    // sides_ stays intact for Red.
    std::memcpy(data, sides_[s].data(), sides_[s].size());
    return HDRISidePixels(rect, data);
  }

  // The direction of image point (u, v) of a sphere map made by MakeMap.
  std::vector<float> SphereDirection(float u, float v) const {
    // v at the vertical centre gives y = 0, and v = 0 gives an angle of pi / 2, the pole y = 1.
    // The middle column looks along +z, and longitude grows towards +x.
    const float y = std::sin((map_.verticalCentre - v) / map_.scaleV);
    const float a = (u - float(buffer_.imageRect.width / 2)) / map_.scaleU;
    const float r = std::sqrt(1 - y * y);
    return {r * std::sin(a), y, r * std::cos(a)};
  }

  // The red of pixel (x, y) of side s as the map decodes it.
  float Red(std::size_t s, int x, int y) {
    float r, g, b;
    // The pixel size follows the depth, so this also works after a test replaces the RGBE bytes
    // with halves. The current floor and ceiling of options_ apply to the result.
    const std::size_t px = Depth2PixelSizeBytes(std::int32_t(buffer_.depth));
    GetColorAlphaHDR(&buffer_, &sides_[s][(std::size_t(y) * buffer_.imageRect.width + x) * px], &r, &g, &b, nullptr);
    return r;
  }

  // The image point of a sphere map's direction.
  void SpherePoint(const float d[3], float* u, float* v) const {
    *v = map_.verticalCentre - map_.scaleV * std::asin(std::clamp(d[1], -1.0f, 1.0f));
    *u = map_.scaleU * std::atan2(d[0], d[2]) + float(buffer_.imageRect.width / 2);
  }

  // The array keeps the cosine of half the cone angle: 90 degrees become cos 45, and the default
  // 180 admits a whole hemisphere. The intensity 2.5 must come back as hdriScale.
  CBufferGI Buffer(std::int32_t rays, float coneAngle = 180) const {
    GIBufferSettings s{};
    s.rayCount = rays;
    s.coneAngle = coneAngle;
    s.skyIntensity = 2.5f;
    return CBufferGI{.settings = s};
  }

  // What Cache allocates for one side, kept until TearDown. count is the number of entries in
  // pages.
  struct Image {
    CacheSlot* slot;
    CachePageEntry* pages;
    std::int32_t count;
  };
  std::vector<Image> images_;
  std::vector<std::vector<std::uint8_t>> sides_;
  HDROptions options_{};
  MapBuffer buffer_{};
  CacheTexture entry_{};
  EnvironmentMapGI map_{};
};

bool Finite(const CRayInfo& r) {
  // Reads 17 floats in one run from hdriColour on. This depends on the field order of CRayInfo: if
  // a member there is moved or changes type, the count and the start must follow.
  const float* f = reinterpret_cast<const float*>(&r.hdriColour);
  for (int i = 0; i < 5 + 12; ++i)
    if (!std::isfinite(f[i])) return false;
  return std::isfinite(r.localDirection[0]) && std::isfinite(r.localDirection[1]) &&
         std::isfinite(r.localDirection[2]) && std::isfinite(r.hdriConeCos) && std::isfinite(r.hdriConeSin);
}

TEST_F(HDRIRaysTest, ABrightPatchDrawsTheRaysAndTheirColoursKeepTheMapsEnergy) {
  // 64 x 32 latitude-longitude sky, dim, with a bright 16 x 8 patch around (44, 12).
  MakeMap(64, 32, 1, [](int, int x, int y) { return x >= 36 && x < 52 && y >= 8 && y < 16 ? 1000.0f : 0.01f; });
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  // The main array asks for the settings' full count of 64, so it needs no raising.
  arrays[0].requestedCount = 64;
  const CBufferGI gi = Buffer(64, 90);
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi)) << ErrorId();
  const CRayArray& a = arrays[0];
  ASSERT_NE(a.rays, nullptr);
  EXPECT_EQ(a.baseCount, 64);
  EXPECT_EQ(a.hdriMode, 1);
  EXPECT_FLOAT_EQ(a.hdriScale, 2.5f);
  EXPECT_NEAR(a.hdriMinCos, std::cos(kPi / 4), 1e-6);
  EXPECT_EQ(a.hdriMap, &options_);
  // The options began with modulate 0 and knee 0.5, so both values come from the set-up. floorOff
  // must be back at 1 although the energy image is measured with the floor on.
  EXPECT_EQ(options_.modulate, 1);
  EXPECT_FLOAT_EQ(options_.knee, 1.0f);
  EXPECT_EQ(options_.floorOff, 1);

  int inPatch = 0, lit = 0;
  double red = 0;
  for (int i = 0; i < 64; ++i) {
    const CRayInfo& r = a.rays[i];
    ASSERT_TRUE(Finite(r)) << i;
    EXPECT_NEAR(r.localDirection[0] * r.localDirection[0] + r.localDirection[1] * r.localDirection[1] +
                    r.localDirection[2] * r.localDirection[2],
                1, 1e-5);
    float u, v;
    SpherePoint(r.localDirection, &u, &v);
    if (u >= 36 && u <= 52 && v >= 8 && v <= 16) ++inPatch;
    // The dark pixels of the entire map add up to about 20 at most (2048 x 0.01), so a sum above
    // 100 proves that the region holds patch light.
    if (r.hdriColour[0] > 100) ++lit;
    // Points that end in one region share its record: count each region once.
    bool seen = false;
    // Equal direction bytes identify a shared region. Without this its colour would be added once
    // per ray and the energy sum would come out too large.
    for (int k = 0; k < i; ++k)
      seen = seen || std::memcmp(a.rays[k].localDirection, r.localDirection, sizeof r.localDirection) == 0;
    if (!seen) red += r.hdriColour[0];
  }
  // The patch is 6% of the map: an even spread would aim 4 rays at it.  Its
  // border regions reach into the dark, so some centres fall just outside,
  // but nearly every region holds patch light.
  EXPECT_GE(inPatch, 36);
  EXPECT_GE(lit, 60);
  // The regions partition the map: their colours add up to its weighted colour.
  double expected = 0;
  for (int y = 0; y < 32; ++y) {
    double row = 0;
    for (int x = 0; x < 64; ++x) row += Red(0, x, y);
    // The weight belongs to the row, so the row is summed first. Red goes through the same 8-bit
    // mantissas as the map, which removes the rounding error of Grey.
    expected += row * HDRIRowWeight(3, y, 32);
  }
  EXPECT_NEAR(red, expected, expected * 1e-3);
  EXPECT_GT(a.hdriNormaliser, 0);
}

TEST_F(HDRIRaysTest, AUniformSkySpreadsTheRaysOverTheSphere) {
  MakeMap(64, 32, 1, [](int, int, int) { return 1.0f; });
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  arrays[0].requestedCount = 64;
  const CBufferGI gi = Buffer(64);
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi));
  double mean[3] = {0, 0, 0};
  int upper = 0;
  for (int i = 0; i < 64; ++i) {
    const CRayInfo& r = arrays[0].rays[i];
    // The mean of 64 unit vectors is near 0 only if they balance. Rays spread over one hemisphere
    // alone would give a length of about 0.5, far over the limit of 0.15.
    for (int k = 0; k < 3; ++k) mean[k] += r.localDirection[k] / 64;
    if (r.localDirection[1] > 0) ++upper;
    // hdriEnergy is a region's weighted area over the mean area, so equal regions come out near 1.
    EXPECT_NEAR(r.hdriEnergy, 1, 0.5) << i;  // about equal areas
  }
  EXPECT_LT(std::sqrt(mean[0] * mean[0] + mean[1] * mean[1] + mean[2] * mean[2]), 0.15);
  // An even spread puts 32 rays above the horizon; the bounds allow 8 either way.
  EXPECT_GE(upper, 24);
  EXPECT_LE(upper, 40);
}

TEST_F(HDRIRaysTest, ArraysWithoutRaysAreLeftAndRoomIsMadeForGlossyRays) {
  MakeMap(16, 8, 1, [](int, int x, int) { return float(x + 1); });
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  // arrays[0] is given no count and must stay without rays, mode or map. This one asks for fewer
  // rays than the 10 of the settings.
  arrays[1].requestedCount = 8;
  CBufferGI gi = Buffer(10);
  gi.settings.glossyEnabled = 1;
  gi.settings.glossyRays = 5;
  gi.settings.glossySky = 1;
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi));
  EXPECT_EQ(arrays[0].rays, nullptr);
  EXPECT_EQ(arrays[0].hdriMode, 0);
  EXPECT_EQ(arrays[0].hdriMap, nullptr);
  // 8 raised to 10 is the settings' count: the main array gets all glossy rays.
  EXPECT_EQ(arrays[1].glossyCount, 5);
  ASSERT_NE(arrays[1].rays, nullptr);
  // The five glossy records lie behind the 8 requested rays in the same block, and their energy
  // starts at 0.
  for (int i = 8; i < 13; ++i) EXPECT_EQ(arrays[1].rays[i].hdriEnergy, 0) << i;
}

TEST_F(HDRIRaysTest, AHorizonCutOfASphereMapKeepsTheRowsAboveIt) {
  // Kind 7, height 100, cut 0.5: 100 x 0.5 x 0.5 = 25 rows; below them a
  // bright band no ray may see.
  MakeMap(8, 100, 1, [](int, int, int y) { return y < 25 ? 1.0f : 500.0f; });
  // Set after MakeMap, which would put back kind 3 and no cut.
  map_.kind = 7;
  map_.horizonCut = 0.5f;
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  arrays[0].requestedCount = 16;
  const CBufferGI gi = Buffer(16);
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi));
  double green = 0, expected = 0;
  for (int i = 0; i < 16; ++i) {
    // The 200 kept pixels decode to 1.0039 and weigh at most 1, so their sum stays under 202. One
    // pixel from just below the cut, at about 502 before its weight, would exceed that.
    EXPECT_LE(arrays[0].rays[i].hdriColour[1], 8 * 25 * 1.01f) << i;
    green += arrays[0].rays[i].hdriColour[1];
  }
  // The weight is taken for the full height of 100 and not for the 25 rows kept: cutting the map
  // does not move a row's latitude. One column times 8 is enough because the rows are uniform.
  for (int y = 0; y < 25; ++y) expected += 8 * Red(0, 0, y) * HDRIRowWeight(7, y, 100);
  EXPECT_NEAR(green, expected, expected * 1e-3);
}

TEST_F(HDRIRaysTest, AnAllBlackMapGivesNoNaN) {
  MakeMap(32, 16, 1, [](int, int, int) { return 0.0f; });
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  arrays[0].requestedCount = 12;
  const CBufferGI gi = Buffer(12);
  // A black map is no failure. The rays are still built, and the zero energy must not reach a
  // division; a normaliser of 0 records that there is no light.
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi));
  EXPECT_EQ(arrays[0].hdriNormaliser, 0);
  for (int i = 0; i < 12; ++i) EXPECT_TRUE(Finite(arrays[0].rays[i])) << i;
}

TEST_F(HDRIRaysTest, ACubeMapSharesRaysAmongItsSidesByEnergy) {
  // Side 2 is bright: it takes most of the rays, every side at least none.
  MakeMap(8, 8, 6, [](int s, int, int) { return s == 2 ? 100.0f : 1.0f; });
  // Side 2 holds 100 of 105 parts of the energy, about 28.6 of the 30 rays.
  map_.kind = 4;
  Cache();
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  arrays[0].requestedCount = 30;
  const CBufferGI gi = Buffer(30);
  ASSERT_TRUE(InitArrayHDRI(&map_, arrays, &gi));
  int towardSide2 = 0;  // side 2 looks along -x
  // Directions through the -x face of a cube have x at or below -1 / sqrt(3), about -0.577, so the
  // limit of -0.5 misses none of them.
  for (int i = 0; i < 30; ++i)
    if (arrays[0].rays[i].localDirection[0] < -0.5f) ++towardSide2;
  EXPECT_GE(towardSide2, 25);
}

TEST_F(HDRIRaysTest, AMissingSideFailsTheWhole) {
  MakeMap(8, 8, 1, [](int, int, int) { return 1.0f; });
  TVector<CRayArray> arrays;
  ASSERT_TRUE(arrays.Append(CRayArray{}));
  arrays[0].requestedCount = 4;
  const CBufferGI gi = Buffer(4);
  // Cache is not called. The failure must also leave the array as it was, without rays and with
  // mode 0.
  EXPECT_FALSE(InitArrayHDRI(&map_, arrays, &gi));  // never loaded: no cache entry
  EXPECT_EQ(arrays[0].rays, nullptr);
  EXPECT_EQ(arrays[0].hdriMode, 0);
}

TEST_F(HDRIRaysTest, SplitEnergySharesRaysByEnergyAndGivesTheRestToTheLeastServed) {
  struct Case {
    std::vector<float> energies;
    std::int32_t n;
    std::vector<std::int32_t> rays;
  } cases[] = {
      {{3, 1}, 6, {4, 2}}, {{1, 1}, 3, {1, 2}}, {{0}, 7, {7}}, {{1, 2, 1}, 0, {0, 0, 0}}, {{1e-4f, 5}, 4, {1, 3}},
  };
  for (const Case& c : cases) {
    TVector<HDRISideEnergy> sides;
    for (float e : c.energies) {
      HDRISideEnergy s;
      s.total = e;
      ASSERT_TRUE(sides.Append(std::move(s)));
    }
    SplitEnergy(sides, c.n);
    for (std::size_t i = 0; i < c.rays.size(); ++i) EXPECT_EQ(sides[i].rays, c.rays[i]) << c.n << " side " << i;
  }
}

TEST(HDRIRaysPointsTest, HammersleyPointsForFourSamples) {
  // x is (k + 0.5) / 4 and y is the bits of k mirrored behind the point: k = 1 is 01, mirrored 10,
  // so 0.5. Scaled to 8 x 16, that point is (3, 8).
  const float xs[] = {0.125f, 0.375f, 0.625f, 0.875f}, ys[] = {0, 0.5f, 0.25f, 0.75f};
  for (int k = 0; k < 4; ++k) {
    float x, y;
    PlaneHammersley(k, 4, 8, 16, &x, &y);
    EXPECT_FLOAT_EQ(x, 8 * xs[k]) << k;
    EXPECT_FLOAT_EQ(y, 16 * ys[k]) << k;
  }
}

TEST_F(HDRIRaysTest, ACubeHorizonCutZeroesAndSkipsThePixelsBelowIt) {
  MakeMap(4, 4, 6, [](int, int, int) { return 2.0f; });
  map_.kind = 9;
  // The cut at 0 lies at the middle of the wall sides. Row 2, which begins there, is still kept,
  // and row 3 is zeroed.
  map_.horizonCut = 0;
  struct Case {
    std::int32_t side;
    int reads;
    std::vector<int> zeroRows;
  } cases[] = {{0, 12, {3}}, {4, 16, {}}, {5, 0, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    HDRISidePixels side = Side(c.side, 4);
    // Reset for each case, since MkFloatBuf adds to the count of the case before.
    gDecodeCalls = 0;
    float* e = MkFloatBuf(side, &map_, c.side);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(gDecodeCalls, c.reads) << c.side;
    for (int y = 0; y < 4; ++y) {
      const bool zero = std::find(c.zeroRows.begin(), c.zeroRows.end(), y) != c.zeroRows.end();
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(e[y * 4 + x], zero ? 0.0f : Red(c.side, x, y)) << c.side << " " << x << "," << y;
    }
    // The energy image belongs to the caller, on this path as in the other tests that build one.
    ReleaseMemoryBlock(e);
  }
}

TEST_F(HDRIRaysTest, TheEnergyImageAppliesTheFloorAndLatitudeWeights) {
  // Column 0 is black, so its energy shows whether the floor was on while the image was measured.
  options_.floor = 0.5f;  // floorOff is set: the floor applies only while measuring
  MakeMap(4, 4, 1, [](int, int x, int) { return x == 0 ? 0.0f : 1.0f; });
  HDRISidePixels side = Side(0, 4);
  float* e = MkFloatBuf(side, &map_, 0);
  ASSERT_NE(e, nullptr);
  // The switch sits in options shared with the map, so it has to be put back after the measuring.
  EXPECT_EQ(options_.floorOff, 1);
  for (int y = 0; y < 4; ++y) {
    // The divisor is the height less one half. For 4 rows the weights are about 0, 0.782, 0.975
    // and 0.434, so a black pixel in row 1 measures 0.5 x 0.782 = 0.391.
    const double w = std::sin(kPi * y / 3.5);
    EXPECT_NEAR(e[y * 4], 0.5 * w, 1e-6) << y;
    EXPECT_NEAR(e[y * 4 + 1], Red(0, 1, y) * w, 1e-6) << y;
  }
  EXPECT_EQ(e[0], 0.0f);  // row 0 of a latitude-weighted map weighs nothing
  ReleaseMemoryBlock(e);
}

TEST_F(HDRIRaysTest, TheBrightestPixelsUnderAHugeCeilingKeepTheSplitFinite) {
  options_.ceiling = FLT_MAX;
  MakeMap(16, 16, 1, [](int, int, int) { return 0.0f; });
  map_.kind = 2;  // no latitude weight
  // Mantissa and exponent 255 decode to 2^127. Two such pixels already add up to 2^128, beyond the
  // range of float, so plain float sums over the 256 pixels would be infinite.
  for (std::size_t i = 0; i < sides_[0].size(); ++i) sides_[0][i] = 255;  // the largest RGBE value
  HDRISidePixels side = Side(0, 16);
  float* e = MkFloatBuf(side, &map_, 0);
  ASSERT_NE(e, nullptr);
  CEnergySplit split;
  LRect rect;
  SetLRect(&rect, 0, 0, 16, 16);
  // The split works on the caller's image, which is released only after the output has been read.
  ASSERT_TRUE(split.SetImage(e, rect));
  CEnergyRegion* root = split.MakeRootRegion();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->SetPointCount(4));
  for (int k = 0; k < 4; ++k) {
    PlaneHammersley(k, 4, 16, 16, &root->points[k].x, &root->points[k].y);
    // The energy of -1 fails the check below if the split leaves a point untouched.
    root->points[k].energy = root->points[k].share = -1;
  }
  ASSERT_TRUE(split.SplitRegions());
  EXPECT_TRUE(std::isfinite(split.EnergyUnit()));
  EXPECT_GT(split.EnergyUnit(), 0);
  // Four points go in and four must come out, even though the pixels are all equal and extreme.
  ASSERT_EQ(split.OutputCount(), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(std::isfinite(split.Output()[k].energy)) << k;
    EXPECT_GT(split.Output()[k].energy, 0) << k;
    EXPECT_TRUE(std::isfinite(split.Output()[k].share)) << k;
  }
  ReleaseMemoryBlock(e);
}

TEST_F(HDRIRaysTest, NotANumberAndInfinitePixelsGiveFiniteRays) {
  // Half-float pixels: a NaN and an infinity among ones.
  MakeMap(4, 4, 1, [](int, int, int) { return 1.0f; });
  // Depth 49 means three halves per pixel, 6 bytes, without alpha.
  buffer_.depth = 49;
  std::vector<std::uint8_t> halves;
  for (int i = 0; i < 16; ++i) {
    // 0x3C00 is 1.0, 0x7E00 a NaN and 0x7C00 infinity. The bytes are stored low first.
    const std::uint16_t v = i == 5 ? 0x7E00 : i == 10 ? 0x7C00 : 0x3C00;
    for (int c = 0; c < 3; ++c) {
      halves.push_back(std::uint8_t(v & 0xFF));
      halves.push_back(std::uint8_t(v >> 8));
    }
  }
  sides_[0] = halves;
  // The ceiling turns the infinity into 100; the NaN has to count as no light.
  options_.ceiling = 100;
  HDRISidePixels side = Side(0, 4);
  float* e = MkFloatBuf(side, &map_, 0);
  ASSERT_NE(e, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(e[i])) << i;
  ReleaseMemoryBlock(e);
  // A cell is a centre followed by half sizes, so this one covers the whole 4 x 4 image, including
  // pixels 5 and 10.
  const EnergySample cells[] = {{2, 2, 2, 2, 0, 0}};
  TVector<CRayInfo> records;
  ASSERT_TRUE(OutRayInfo(nullptr, &map_, 0, side, cells, 1, records));
  ASSERT_EQ(records.Count(), 1u);
  EXPECT_TRUE(Finite(records[0]));
}

TEST_F(HDRIRaysTest, RayRecordsOfCells) {
  // 16 x 8 sphere map; v = 0 is the pole.
  MakeMap(16, 8, 1, [](int, int x, int) { return float(x + 1); });
  HDRISidePixels side = Side(0, 8);
  const EnergySample cells[] = {
      {8, 1, 8, 1, 0, 0},      // rows 0-1: its top corners both lie on the pole
      {4, 4.5f, 2, 0.5f, 0, 0},  // row 4 alone, columns 2-5
      {12, 0.5f, 2, 0.5f, 0, 0},  // row 0 alone: weight 0
  };
  TVector<CRayInfo> records;
  ASSERT_TRUE(OutRayInfo(nullptr, &map_, 0, side, cells, 3, records));
  ASSERT_EQ(records.Count(), 3u);
  const CRayInfo& pole = records[0];
  // Two corners that meet at the pole leave a triangle, so the flag is 0.
  EXPECT_EQ(pole.hdriFourCorners, 0);
  EXPECT_NEAR(pole.hdriCorners[2][1], 1, 1e-6);  // the pole, kept once
  const CRayInfo& mid = records[1];
  EXPECT_EQ(mid.hdriFourCorners, 1);
  // The ray aims at the centre of its cell, here column 4 and the middle of row 4.
  const std::vector<float> c = SphereDirection(4, 4.5f);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(mid.localDirection[k], c[k], 1e-5) << k;
  const float w4 = float(std::sin(kPi * 4 / 7.5));
  const float sum = Red(0, 2, 4) + Red(0, 3, 4) + Red(0, 4, 4) + Red(0, 5, 4);
  EXPECT_NEAR(mid.hdriColour[0], sum * w4, 1e-4);
  // The cone holds every corner.
  for (int k = 0; k < 4; ++k) {
    const float* q = mid.hdriCorners[k];
    // The dot product with the axis is the cosine of a corner's angle, so it may not fall below
    // the cosine of the cone.
    EXPECT_GE(q[0] * c[0] + q[1] * c[1] + q[2] * c[2], mid.hdriConeCos - 1e-6f) << k;
  }
  EXPECT_NEAR(mid.hdriConeCos * mid.hdriConeCos + mid.hdriConeSin * mid.hdriConeSin, 1, 1e-5);
  const CRayInfo& row0 = records[2];
  EXPECT_EQ(row0.hdriEnergy, 0);
  EXPECT_EQ(row0.hdriWeight, 0);
  // Areas over their mean: 4 x w4 against (16 (w0 + w1) + 4 w4 + 0) / 3.
  const double w1 = std::sin(kPi / 7.5);
  const double mean = (16 * w1 + 4 * w4) / 3;
  EXPECT_NEAR(mid.hdriEnergy, 4 * w4 / mean, 1e-5);
  // The weight is the luminance of the summed colour over the summed row weights. The row weight
  // cancels, leaving the mean of the pixels: levels 3 to 6, about 4.5.
  EXPECT_NEAR(mid.hdriWeight, (0.3 + 0.59 + 0.11) * sum * w4 / (4 * w4), 1e-4);
  // A side whose cells all weigh nothing has a mean area of 0: areas stay 0.
  TVector<CRayInfo> zero;
  // With the weightless cell alone the mean area is 0, so dividing by it would give NaN.
  ASSERT_TRUE(OutRayInfo(nullptr, &map_, 0, side, &cells[2], 1, zero));
  EXPECT_EQ(zero[0].hdriEnergy, 0);
  EXPECT_EQ(zero[0].hdriWeight, 0);
}

TEST_F(HDRIRaysTest, CellCentresBecomeDirectionsByTheProjection) {
  MakeMap(16, 8, 6, [](int, int, int) { return 1.0f; });
  const float s2 = float(std::sqrt(0.5));
  struct Case {
    const char* what;
    std::int32_t kind, side;
    float u, v;
    bool turned, moved;
    float d[3];
  } cases[] = {
      // Sphere: centre 4, scale 8 / pi; u = 12 is a quarter turn from the middle.
      {"sphere equator", 3, 0, 12, 4, false, false, {1, 0, 0}},
      {"sphere turned", 11, 0, 12, 4, true, false, {0, 0, -1}},
      // Cylinder: y = (4 - v) x 2 / Sv.
      {"cylinder", 10, 0, 8, 4 - 8 / float(kPi) / 2 * s2, false, false, {0, s2, s2}},
      {"cube side 1", 4, 1, 8, 4, false, false, {0, 0, -1}},
      {"cube side 4", 9, 4, 8, 4, false, false, {0, 1, 0}},
      // Plane: (u / Su, v / Sv, 0) through the inverse of a placement moved by -1 along z.
      {"plane", 0, 0, 0, 0, false, true, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    map_.kind = c.kind;
    // Cases share map_, so the orientation and the placement are rebuilt each time; otherwise a
    // turn or a move would carry over into the next case.
    std::memset(map_.orientation, 0, sizeof map_.orientation);
    if (c.turned) {
      // The matrix multiplies the direction as a column: (1, 0, 0) picks the first column and
      // becomes (0, 0, -1).
      map_.orientation[0][2] = 1;
      map_.orientation[1][1] = 1;
      map_.orientation[2][0] = -1;
    } else {
      for (int i = 0; i < 3; ++i) map_.orientation[i][i] = 1;
    }
    IdentityRMatrix4(&map_.placement);
    // Row 3 holds the translation. The inverse of a move by -1 takes the origin to z = 1, which is
    // already a unit direction.
    if (c.moved) map_.placement[3][2] = -1;
    HDRISidePixels side = Side(c.side, 8);
    const EnergySample cell[] = {{c.u, c.v, 1, 1, 0, 0}};
    TVector<CRayInfo> records;
    ASSERT_TRUE(OutRayInfo(nullptr, &map_, c.side, side, cell, 1, records)) << c.what;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(records[0].localDirection[k], c.d[k], 1e-5) << c.what << " " << k;
  }
}

TEST_F(HDRIRaysTest, EnergyUnitIsTheBrightestConeOfRays) {
  // Blue is half of red and green is 0. The expected sums use the full red value, so an average or
  // a luminance would not match them.
  auto ray = [](float x, float y, float z, float bright) {
    CRayInfo r{};
    r.localDirection[0] = x;
    r.localDirection[1] = y;
    r.localDirection[2] = z;
    r.hdriColour[0] = bright;
    r.hdriColour[2] = bright / 2;
    return r;
  };
  TVector<CRayInfo> records;
  // Without rays there is no brightest cone, and -1 reports that.
  EXPECT_EQ(GetEnergyUnit(records, 0.5f), -1);
  ASSERT_TRUE(records.Append(ray(0, 1, 0, 2)));
  ASSERT_TRUE(records.Append(ray(0, 0.8f, 0.6f, 4)));  // within the cone of the first (d = 0.8)
  ASSERT_TRUE(records.Append(ray(1, 0, 0, 5)));        // 90 degrees from both
  // Seed 0: 2 + 4 x 0.8 = 5.2; seed 1 (not within 15 degrees of seed 0): 2 x 0.8 + 4 = 5.6; seed 2: 5.
  EXPECT_NEAR(GetEnergyUnit(records, 0.5f), 5.6f, 1e-5);
  // With a cosine of 0.9 the second ray, at 0.8, is outside the cone of the first. Each seed then
  // counts only itself, and the brightest is 5.
  EXPECT_NEAR(GetEnergyUnit(records, 0.9f), 5.0f, 1e-5);
}

TEST(HDRIRaysRayTest, RaysOutsideTheHemisphereOrConeAreUnusable) {
  CRayArray a;
  // The two normals point along different axes, so each case fails one test at a time: y is
  // checked against the geometric normal and z against the cone around the shading normal.
  a.geometricNormal[1] = 1;
  a.shadingNormal[2] = 1;
  a.hdriMinCos = 0.5f;
  struct Case {
    float d[3];
    bool rejected;
  } cases[] = {
      {{0, 0.6f, 0.8f}, false}, {{0, 0.02f, 0.9998f}, true}, {{0, 0.9f, 0.43589f}, true}, {{0, -0.6f, 0.8f}, true}};
  for (const Case& c : cases) {
    CRayInfo r{};
    std::memcpy(r.localDirection, c.d, sizeof c.d);
    // Starts as the opposite of the expected result, so RayHDRI has to write the flag in both
    // directions.
    r.rejected = !c.rejected;
    RayHDRI(&a, &r);
    EXPECT_EQ(r.rejected, c.rejected) << c.d[1];
    EXPECT_EQ(std::memcmp(r.worldDirection, c.d, sizeof c.d), 0);
  }
}

TEST(GlossyCountTest, GlossyRaysOfMainAndSmallerArrays) {
  struct Case {
    std::uint8_t enabled;
    float sky, reverse;
    std::int32_t rayCount, secondary, base;
    bool main;
    std::int32_t glossy;
  } cases[] = {
      {1, 1, 0, 100, 0, 100, true, 12},  {0, 1, 1, 100, 50, 100, true, 0}, {1, 0, 0, 100, 50, 100, true, 0},
      {1, 0, 1, 100, 50, 25, false, 6},  {1, 1, 0, 100, 0, 25, false, 0}, {1, 1, 0, 100, 10, 30, false, 7},
  };
  for (const Case& c : cases) {
    GIBufferSettings s{};
    s.glossyEnabled = c.enabled;
    s.glossySky = c.sky;
    s.glossyReverse = c.reverse;
    s.rayCount = c.rayCount;
    s.secondaryRays = c.secondary;
    s.glossyRays = 12;
    CRayArray a;
    a.baseCount = c.base;
    // Starts at 99, so that a count of 0 must have been written and not merely left.
    a.glossyCount = 99;
    GetNumGlossy(&a, s, c.main);
    EXPECT_EQ(a.glossyCount, c.glossy) << c.base << " " << c.main;
  }
}

}  // namespace
