// Maps applied to a sample: the attribute each channel drives, the blend
// modes, coverage and reactive maps; the projections and the facet set-up's
// per-vertex mapping; the depth range and footprint of CalcTexture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/BumpRoutines.h"
#include "renderer/Source/MapBlending.h"
#include "renderer/Source/MapPositions.h"
#include "renderer/Source/MapShading.h"
#include "renderer/Source/ReflectionLookup.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/TextureMap.h"

namespace {

// Checks texture maps at three depths, from the blending of a finished map result to a full lookup
// in a loaded image. ApplyShader and its relatives take a result of strength, red, green and blue
// and mix it into numbered attribute words. CalcTexturePoints and CalcBumpPoints prepare a facet
// and report through the flags of the map's MapThreadState. CalcTexture, AlphaTexture and the bump
// routines read their coordinates, footprint and tangents from that same state. It persists
// between calls, so a test must set the fields it relies on before each lookup.
constexpr std::uint32_t kBlend = 0x8000;
// Builds the blend part of a mode word; the caller adds the channel in the low bits. Mode(5) | 10
// is 0x850A: dodge on channel 10. Blend numbers must stay below 16, since the next bit, 0x1000,
// asks for grey.
std::uint32_t Mode(std::uint32_t blend) { return kBlend | blend << 8; }

// A black sample with no reactive sources. Its v points at its own attributes, so a copied Sample
// would still write to the original's.
struct Sample {
  GroupAttributes attributes{};
  ShaderVarsRec v{};
  Sample() {
    v.attributes = &attributes;
    ResetReactive(&v);
  }
};

TEST(MapChannelsTest, EachChannelDrivesItsTarget) {
  // A full-strength result of colour (0.25, 0.5, 0.75) on a sample whose
  // targets are all 0: a colour target takes the colour, a value target the
  // colour's luminance, every other word stays 0.
  const float luminance = 0.299f * 0.25f + 0.587f * 0.5f + 0.114f * 0.75f;
  struct Case {
    std::uint32_t channel;
    int word;  // the first word changed; -1 none, -2 opacity, -3 reflection
    bool colour;
  } cases[] = {
      {0, -1, false},  {1, -1, false}, {2, -1, false},  {3, -2, false},  {4, 31, false},  {5, 33, false},
      {6, 34, false},  {7, 30, false}, {8, 35, false},  {9, 27, true},   {10, 0, true},   {11, 21, true},
      {12, 3, true},   {13, 6, true},  {14, 12, true},  {15, 9, true},   {16, 18, true},  {17, 24, true},
      {18, 41, false}, {19, 44, false}, {20, 42, false}, {21, 43, false}, {22, 40, false}, {23, 45, false},
      {24, 46, false}, {25, 57, false}, {26, 58, false}, {27, -1, false}, {28, -3, true},  {29, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("channel " + std::to_string(c.channel));
    Sample s;
    // The result is the strength, then the colour. It is made afresh for each case because
    // ApplyShader takes it by a writable pointer.
    float result[4] = {1, 0.25f, 0.5f, 0.75f};
    ApplyShader(&s.v, result, c.channel, 0);
    std::vector<int> changed;
    // Scanning 98 words, not just the expected one, catches a channel that also writes elsewhere.
    for (int k = 0; k < 98; ++k)
      if (s.attributes.word[k] != 0) changed.push_back(k);
    if (c.word >= 0) {
      ASSERT_EQ(changed.size(), c.colour ? 3u : 1u);
      EXPECT_EQ(changed[0], c.word);
      if (c.colour) {
        EXPECT_FLOAT_EQ(s.attributes.word[c.word], 0.25f);
        EXPECT_FLOAT_EQ(s.attributes.word[c.word + 2], 0.75f);
      } else {
        // The luminance is 0.07475 + 0.2935 + 0.0855 = 0.45375.
        EXPECT_FLOAT_EQ(s.attributes.word[c.word], luminance);
      }
      continue;
    }
    EXPECT_TRUE(changed.empty());
    // Opacity and reflection are held in the shader variables, not in the attribute words, so
    // channels 3 and 28 leave the scan above empty.
    EXPECT_FLOAT_EQ(s.v.opacity, c.word == -2 ? luminance : 0);
    EXPECT_FLOAT_EQ(s.v.reflection[1], c.word == -3 ? 0.5f : 0);
  }
}

TEST(MapChannelsTest, BlendModesMixTheMapIntoTheTarget) {
  // s is the map's value, t the target's. Screen gives 1 - 0.5 * 0.5 = 0.75, and at half strength
  // 0.5 + 0.5 * 0.25 = 0.625. Dodge gives 0.25 / (1 - 0.5) = 0.5, burn 1 - 0.25 / 0.5 = 0.5, and
  // exclusion 0.5 + 0.25 - 2 * 0.125 = 0.5. A mode without kBlend moves straight towards the map:
  // 0.2 + 0.5 * 0.8 = 0.6.
  struct Case {
    const char* name;
    std::uint32_t mode;
    float amount, s, t, want;
  } cases[] = {
      {"amount 0 changes nothing", Mode(1), 0, 0.5f, 0.3f, 0.3f},
      {"plain at half", 10, 0.5f, 1, 0.2f, 0.6f},
      {"multiply", Mode(0), 1, 0.5f, 0.4f, 0.2f},
      {"screen", Mode(1), 1, 0.5f, 0.5f, 0.75f},
      {"overlay, dark target", Mode(2), 1, 0.5f, 0.25f, 0.25f},
      {"hard light, bright source", Mode(4), 1, 0.75f, 0.5f, 0.75f},
      {"dodge", Mode(5), 1, 0.5f, 0.25f, 0.5f},
      {"burn", Mode(6), 1, 0.5f, 0.75f, 0.5f},
      {"darken", Mode(7), 1, 0.2f, 0.7f, 0.2f},
      {"lighten", Mode(8), 1, 0.2f, 0.7f, 0.7f},
      {"difference", Mode(9), 1, 0.2f, 0.7f, 0.5f},
      {"exclusion", Mode(10), 1, 0.5f, 0.25f, 0.5f},
      {"add, capped", Mode(15), 1, 0.75f, 0.5f, 1},
      {"screen at half", Mode(1), 0.5f, 0.5f, 0.5f, 0.625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float target[3] = {c.t, c.t, c.t};
    const float result[4] = {c.amount, c.s, c.s, c.s};
    ApplyShaderColor(target, result, c.mode | 10);
    for (float x : target) EXPECT_NEAR(x, c.want, 1e-6);
    float value = c.t;
    // The value form blends the map's luminance. The weights add up to 1, so for a grey map that
    // is s again and the same answer is due; the wider tolerance allows for rounding in the sum.
    ApplyShaderValue(&value, result, c.mode | 5);
    EXPECT_NEAR(value, c.want, 1e-5) << "a grey value blends alike";
  }
}

TEST(MapChannelsTest, LuminosityAndGreyKeepTheWeightsOfTheChannels) {
  float r = 1, g = 0, b = 0;
  // Red is already full and supplies 0.299 of the wanted 0.5. The missing 0.201 has to come from
  // green and blue, whose weights total 0.701, so both rise to about 0.287.
  SetLuminosity(&r, &g, &b, 0.5f);
  EXPECT_FLOAT_EQ(r, 1);
  EXPECT_NEAR(g, 0.201f / 0.701f, 1e-5);
  EXPECT_NEAR(b, 0.201f / 0.701f, 1e-5);
  r = 0.5f, g = 0.5f, b = 0.5f;
  SetLuminosity(&r, &g, &b, 0.25f);
  EXPECT_NEAR(g, 0.25f, 1e-6);
  // The luminosity mode takes the source's luminance onto the target's hue.
  float target[3] = {0.8f, 0.2f, 0.2f};
  const float white[4] = {1, 1, 1, 1};
  // The source's luminance is 1, which a target held within 0 to 1 reaches only as white.
  ApplyShaderColor(target, white, Mode(14) | 10);
  EXPECT_NEAR(0.299f * target[0] + 0.587f * target[1] + 0.114f * target[2], 1, 1e-5);
  // Grey replaces the colour by its luminance before blending.
  float grey[3] = {0, 0, 0};
  const float red[4] = {1, 1, 0, 0};
  ApplyShaderColor(grey, red, 0x1000 | 10);
  EXPECT_NEAR(grey[2], 0.299f, 1e-6);
}

TEST(MapChannelsTest, CoverageAddsUpAcrossMaps) {
  Sample s;
  for (int k = 0; k < 2; ++k) {
    float result[4] = {0.5f, 1, 1, 1};
    // The bit 0x80 sends the strength to word 31 as coverage. The second map covers half of what
    // the first left open: 0.5 + 0.5 * 0.5 = 0.75, so the sum cannot pass 1.
    ApplyShader(&s.v, result, 0x80 | 10, 0);
  }
  EXPECT_FLOAT_EQ(s.attributes.word[31], 0.75f);
}

TEST(MapChannelsTest, ReactiveMapsFollowTheirSources) {
  // Bits 2 and 3 give the map's role, 1 for a source and 2 for a reacting map. 0x10 measures the
  // sources of the map's own channel, and 0x80 inverts the measure.
  constexpr std::uint32_t kSource = 1 << 2, kReact = 2 << 2, kOwnChannel = 0x10, kInvert = 0x80;
  Sample s;
  float source[4] = {1, 0.5f, 0.5f, 0.5f};
  // The source must be applied before the map that reacts to it: it just records its luminance 0.5
  // for channel 12 and sets that channel's bit in the mask.
  ApplyShader(&s.v, source, 12, kSource);
  EXPECT_FLOAT_EQ(s.attributes.word[3], 0) << "a source changes nothing";
  EXPECT_TRUE(s.v.reactiveMask & (1u << 12));
  float reacting[4] = {1, 1, 1, 1};
  ApplyShader(&s.v, reacting, 12, kReact | kOwnChannel);
  EXPECT_FLOAT_EQ(s.attributes.word[3], 0.5f) << "weighted by the source's luminance";
  // A channel without a source yields 1, so a reacting map there works at full strength.
  EXPECT_FLOAT_EQ(CalcReactiveFactor(&s.v, 13, kReact | kOwnChannel), 1) << "no source on channel 13";
  // Without bit 4 the base colour measures: white, inverted, gives 0.
  s.attributes.word[0] = s.attributes.word[1] = s.attributes.word[2] = 1;
  ResetReactive(&s.v);
  EXPECT_EQ(s.v.reactiveMask, 0u) << "each sample starts without sources";
  float inverted[4] = {1, 1, 1, 1};
  // The white base measures 1, inverted 0, so the map has no weight and word 6 stays 0. Without
  // the invert bit the same base gives 1, as the mask value below shows.
  ApplyShader(&s.v, inverted, 13, kReact | kInvert);
  EXPECT_FLOAT_EQ(s.attributes.word[6], 0);
  EXPECT_FLOAT_EQ(BlendMaskValue(&s.v, 13, kReact), 1);
  // A shader's map result takes the same road.
  const float shaderResult[4] = {1, 0.25f, 0.25f, 0.25f};
  ApplyMapResult(&s.v, shaderResult, 15, 0);
  EXPECT_FLOAT_EQ(s.attributes.word[9], 0.25f);
}

TEST(MapProjectionsTest, CubeFacesFavourZThenX) {
  TextureMapRec map{};
  map.projection = 4;
  map.normalTransform[0] = map.normalTransform[4] = map.normalTransform[8] = 1;
  // On a tie z wins over x and y. Between x and y, x also wins when y is slightly larger: 1.0005
  // against 1 still picks x, while 1.002 picks y.
  EXPECT_EQ(FindTextureAxis(&map, 1, 1, 1), kFacePlusZ);
  EXPECT_EQ(FindTextureAxis(&map, 1, 1.0005, 0), kFacePlusX);
  EXPECT_EQ(FindTextureAxis(&map, 1, 1.002, 0), kFacePlusY);
  EXPECT_EQ(FindTextureAxis(&map, 0, -1, 0.1), kFaceMinusY);
  EXPECT_EQ(FindTextureAxis(&map, -1, 0, 0.5), kFaceMinusX);
  map.projection = 0;
  EXPECT_EQ(FindTextureAxis(&map, 1, 0, 1), 0) << "other projections keep theirs";
}

TEST(MapProjectionsTest, TriangleNormalsFollowTheWinding) {
  // The corners (0, 0), (1, 0), (0, 1) have edges whose cross product is +z. The second set swaps
  // the last two corners, which turns the normal to -z.
  const double x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0};
  const double rx[3] = {0, 0, 1}, ry[3] = {0, 1, 0};
  double n[3], r[3];
  TextureNormal(x, y, z, &n[0], &n[1], &n[2], false);
  TextureNormal(rx, ry, z, &r[0], &r[1], &r[2], false);
  EXPECT_DOUBLE_EQ(n[2], 1);
  EXPECT_DOUBLE_EQ(r[2], -1);
  const float axis[3] = {0, 0, 1};
  EXPECT_TRUE(TextureFrontSide(axis, x, y, z, false));
  // The last argument reverses the winding, so the same triangle now shows its back to the axis.
  EXPECT_FALSE(TextureFrontSide(axis, x, y, z, true));
}

TEST(MapProjectionsTest, SphericalLatitudesStayFiniteAtThePoles) {
  TextureMapRec map{};
  map.projection = 3;
  map.scaleU = map.scaleV = map.scaleW = 1;
  for (int k = 0; k < 4; ++k) map.transform[5 * k] = 1;
  // A direction just past unit length by rounding.
  std::int32_t face = 0;
  // The y of 1 + 1e-7 rounds to a float just above 1, where an arc sine is not a number. The
  // latitude must be held to pi / 2.
  const float p[3] = {0, 0, 0}, r[3] = {0, 1 + 1e-7f, 0};
  float io[3] = {0, 0, 0};
  ASSERT_TRUE(ReflectionDirectionPos(&map, &face, p, r, io));
  EXPECT_FLOAT_EQ(io[1], float(std::numbers::pi / 2));
  float x = 0, y = 2, z = 0;
  // The point is replaced in place by its map coordinates: (0, 2, 0) is straight up, so y becomes
  // the latitude pi / 2 and z the distance 2.
  TexturePos(&map, 3, &x, &y, &z);
  EXPECT_FLOAT_EQ(y, float(std::numbers::pi / 2));
  EXPECT_FLOAT_EQ(z, 2) << "the depth is the distance";
}

// Maps facets with an identity transform and unit scales, so the points given are already in the
// map's frame. No image is loaded; the tests read the flags and the coordinates that come back.
class FacetMappingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map_.threadStates = &state_;
    for (int k = 0; k < 4; ++k) map_.transform[5 * k] = 1;
    map_.scaleU = map_.scaleV = map_.scaleW = 1;
    map_.buffer.useWidth = map_.buffer.useHeight = 8;
  }
  TextureMapRec map_{};
  MapThreadState state_{};
};

TEST_F(FacetMappingTest, APlanarFacetOffAMapThatDoesNotRepeatIsNotCovered) {
  // The facet is off the map in u alone, which is negative at its three corners. Repeating u is
  // therefore enough to bring it onto the map further down.
  double x[3] = {-3, -1, -2}, y[3] = {1, 1, 3}, z[3] = {0, 0, 0};
  CalcTexturePoints(&map_, 0, 3, x, y, z, 0);
  EXPECT_TRUE(state_.flags & kMapTwoTangents) << "planar coordinates are interpolated";
  EXPECT_FALSE(state_.flags & kMapCoversFacet);
  // Fresh arrays are used because CalcTexturePoints may replace the points with map coordinates.
  double x2[3] = {-3, -1, -2}, y2[3] = {1, 1, 3}, z2[3] = {0, 0, 0};
  map_.buffer.repeatU = 2;
  CalcTexturePoints(&map_, 0, 3, x2, y2, z2, 0);
  EXPECT_TRUE(state_.flags & kMapCoversFacet) << "a repeating map covers it";
}

TEST_F(FacetMappingTest, ACylinderSeamIsMappedPerSample) {
  // Points behind the cylinder's axis, either side of atan2 = +-pi.
  double x[3] = {-0.1, 0.1, 0}, y[3] = {0, 0, 1}, z[3] = {1, 1, 1};
  // The first two corners lie at angles of about -3.04 and 3.04. Interpolating between them would
  // sweep almost the whole map backwards, so the flag is cleared and the points are left for
  // mapping at each sample.
  CalcTexturePoints(&map_, 2, 3, x, y, z, 0);
  EXPECT_FALSE(state_.flags & kMapTwoTangents);
  EXPECT_DOUBLE_EQ(x[0], -0.1) << "the points stay in the map's frame";
  double fx[3] = {-0.1, 0.1, 0}, fy[3] = {0, 0, 1}, fz[3] = {-1, -1, -1};
  CalcTexturePoints(&map_, 2, 3, fx, fy, fz, 0);
  EXPECT_TRUE(state_.flags & kMapTwoTangents) << "in front, away from the seam";
}

TEST_F(FacetMappingTest, ABumpMapOnFlatTextureCoordinatesLeavesTheFacetUnbumped) {
  map_.flags |= kMapNeedsBumpFrame;
  const float frames[3][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
  float tangents[3][6] = {};
  double x[3] = {0.5, 0.5, 0.5}, y[3] = {0.5, 0.5, 0.5}, z[3] = {0, 0, 0};
  // The flag starts set, so the first call has to clear it. The second call starts with it cleared
  // and has to set it again.
  state_.flags = kMapCoversFacet;
  CalcBumpPoints(&map_, 0, 3, frames, x, y, z, tangents, 0);
  EXPECT_FALSE(state_.flags & kMapCoversFacet) << "no slope to bump by";
  // Here u grows with x and v with y, so the facet has a slope in both directions and a tangent
  // frame can be found.
  double x2[3] = {0, 1, 0}, y2[3] = {0, 0, 1}, z2[3] = {0, 0, 0};
  CalcBumpPoints(&map_, 0, 3, frames, x2, y2, z2, tangents, 0);
  EXPECT_TRUE(state_.flags & kMapCoversFacet);
  EXPECT_FLOAT_EQ(tangents[1][0], 1) << "u along the frame's first axis";
}

// Looks up a small image loaded through the cache, with map, thread state and shader variables
// wired together by hand. The settings are neutral, full opacity, exposure 1 and an identity
// transform, so that a test changes one influence at a time.
class TextureSampleTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    // 8 x 8, all red; transparent left of x = 4, opaque from there.
    const OwnFrame f = ARGBFrame(8, 8, [](int x, int) -> std::array<std::uint8_t, 4> {
      return {std::uint8_t(x < 4 ? 0 : 255), 255, 0, 0};
    });
    WriteBytes(Home() + "red.img", OwnImageBytes({f}));
    map_ = NewMap(Home() + "red.img");
    ASSERT_TRUE(LoadMap(map_));
    map_->threadStates = &state_;
    // Channel 10 drives the base colour, words 0 to 2, which is where RedAt reads its answer.
    map_->shaderMode = 10;
    map_->opacity = 1;
    map_->minBlur = 1;
    for (int k = 0; k < 4; ++k) map_->transform[5 * k] = 1;
    map_->scaleU = map_->scaleV = map_->scaleW = 1;
    map_->offsetU = map_->offsetV = 0;
    v_.attributes = &attributes_;
    v_.currentMap = map_;
    v_.mapExposure = 1;
    ResetReactive(&v_);
  }
  void TearDown() override {
    map_->threadStates = nullptr;  // the fixture's own, not a memory block
    CacheTest::TearDown();
  }
  // The red the map leaves on a black sample at (u, v, w).
  float RedAt(float u, float v, float w) {
    // The attributes are cleared so that results do not build up over calls. As the map is pure
    // red on a black sample, word 0 is then the weight with which the map was applied.
    attributes_ = GroupAttributes{};
    state_.flags = kMapCoversFacet;
    state_.u = u, state_.v = v, state_.w = w;
    CalcTexture(&v_, false, false, nullptr);
    return attributes_.word[0];
  }
  TextureMapRec* map_ = nullptr;
  MapThreadState state_{};
  GroupAttributes attributes_{};
  ShaderVarsRec v_{};
};

TEST_F(TextureSampleTest, TheDepthRangeSoftensTheMapsEnds) {
  EXPECT_FLOAT_EQ(RedAt(4, 4, 0.5f), 1);
  // The ends of the range 0 to 1 fade over half a unit to either side: -0.25 gives 0.5 - 0.25 =
  // 0.25 and 1.25 gives 1.5 - 1.25 = 0.25.
  EXPECT_FLOAT_EQ(RedAt(4, 4, -0.25f), 0.25f);
  EXPECT_FLOAT_EQ(RedAt(4, 4, -0.5f), 0);
  EXPECT_FLOAT_EQ(RedAt(4, 4, 1.25f), 0.25f);
  map_->flags |= kMapNoDepthRange;
  EXPECT_FLOAT_EQ(RedAt(4, 4, -3), 1);
}

TEST_F(TextureSampleTest, FalloffFadesTheMapToTheBoxFaces) {
  // The depth range is switched off because the lookups use w = 0, which lies in its fading end
  // and would lower the result.
  map_->flags |= kMapFalloff | kMapNoDepthRange;
  // The box reaches 2 units from the centre along x and the weight falls linearly: 1 - 1 / 2 = 0.5
  // at x = 1, and 0 at x = -2.
  map_->falloff[0] = 2;
  Matrix4 identity = kIdentityMatrix4;
  // The identity lets seedPosition count directly as a position in the box.
  v_.cameraToModel = &identity;
  v_.seedPosition[0] = 1;
  EXPECT_FLOAT_EQ(RedAt(4, 4, 0), 0.5f);
  v_.seedPosition[0] = -2;
  EXPECT_FLOAT_EQ(RedAt(4, 4, 0), 0) << "on the box's face";
}

TEST_F(TextureSampleTest, AFootprintFromNeighboursIsAtLeastATexel) {
  map_->flags |= kMapFootprintFromNeighbours | kMapNoDepthRange;
  // The other lower limits are set to 0, so the footprint of one texel can come only from the
  // neighbour rule.
  map_->minBlur = 0;
  state_.minFootprint = 0;
  // Neighbours in the same place, as at a silhouette.
  state_.uLeft = state_.uUp = 4, state_.vLeft = state_.vUp = 4;
  EXPECT_FLOAT_EQ(RedAt(4, 4, 0), 1);
  EXPECT_FLOAT_EQ(state_.sw, 1);
  EXPECT_FLOAT_EQ(state_.sh, 1);
  // Far neighbours give a footprint of the whole map at most.
  state_.uLeft = 400, state_.vUp = -400;
  RedAt(4, 4, 0);
  EXPECT_FLOAT_EQ(state_.sw, 8);
  EXPECT_FLOAT_EQ(state_.sh, 8);
}

TEST_F(TextureSampleTest, AttributeMapsChangeTheirWordsByTheMapsAlpha) {
  map_->shaderMode = 31;
  map_->modeLow = 1;
  state_.sw = state_.sh = 1;
  // The u given picks the alpha: 1.5 lies in the transparent half and 5.5 in the opaque one. The
  // attribute moves towards that alpha by the weight.
  auto apply = [&](std::uint32_t type, float u, float weight) {
    map_->modeHigh = type;
    state_.u = u, state_.v = 4, state_.weight = weight;
    AlphaTexture(&v_, false, 1);
  };
  for (int k = 0; k < 3; ++k) attributes_.word[k] = 0.8f;
  apply(5, 1.5f, 1);
  EXPECT_FLOAT_EQ(attributes_.word[0], 0) << "alpha 0 at full weight clears the colour";
  for (int k = 0; k < 3; ++k) attributes_.word[k] = 0.8f;
  apply(5, 1.5f, 0.5f);
  // 0.8 goes half way to 0, which is 0.4.
  EXPECT_FLOAT_EQ(attributes_.word[2], 0.4f) << "half way to alpha 0";
  attributes_.word[30] = 0.2f;
  apply(3, 5.5f, 0.25f);
  // 0.2 + 0.25 * (1 - 0.2) = 0.4.
  EXPECT_FLOAT_EQ(attributes_.word[30], 0.4f) << "a quarter of the way to alpha 1";
  // A map with its own attribute block pulls in the groups its word 54 names.
  GroupAttributes own{};
  for (float& w : own.word) w = 0.5f;
  // Word 54 is read as bits, not as a number, so it is set after the loop that fills every word
  // with 0.5.
  own.SetBits(54, 0x2000 | 0x100);  // words 6-8 and 33, 18-20 and 34
  map_->attributes = &own;
  map_->flags |= kMapHasAttributes;
  attributes_ = GroupAttributes{};
  apply(5, 5.5f, 1);
  // The block is a local, so the map lets go of it before the test ends.
  map_->attributes = nullptr;
  for (int k : {6, 8, 33, 18, 20, 34}) EXPECT_FLOAT_EQ(attributes_.word[k], 0.5f) << k;
  // Words that the bits of word 54 do not name keep their 0, though the block holds 0.5 for them
  // too.
  for (int k : {0, 3, 9, 31, 32}) EXPECT_FLOAT_EQ(attributes_.word[k], 0) << k;
}

TEST_F(TextureSampleTest, AnOldStyleMapWorksOnTheColourItsAlphaModeNames) {
  // Alpha mode 2: the surface colour (words 0-2) as the scratch colour;
  // RGB mode 1 blends the map's colour into it.
  map_->shaderMode = 31;
  map_->modeLow = 2;
  map_->modeHigh = 1;
  map_->flags |= kMapNoDepthRange;
  // At u = 5.5 the image is opaque, so its red replaces the black surface colour in full and green
  // stays 0.
  EXPECT_FLOAT_EQ(RedAt(5.5f, 4, 0), 1);
  EXPECT_FLOAT_EQ(attributes_.word[1], 0);
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(TextureSampleTest, BumpsTiltTheNormalBySlopeAndNotWithoutOne) {
  map_->flags |= kMapNoDepthRange;
  map_->value = 1;
  // The tangents are the x and y axes and the normal faces the eye along -z, so a slope in u can
  // show only in the normal's x.
  state_.tangent[0] = 1, state_.tangent[1] = state_.tangent[2] = 0;
  state_.bitangent[1] = 1, state_.bitangent[0] = state_.bitangent[2] = 0;
  v_.facetNormal[2] = -1;
  v_.view[2] = -1;
  // A constant map has no slope: the normal stays.
  state_.u = state_.v = 4, state_.sw = state_.sh = 1;
  float n[3] = {0, 0, -1};
  CalcBump(&v_, &n[0], &n[1], &n[2]);
  EXPECT_FLOAT_EQ(n[2], -1);
  EXPECT_FLOAT_EQ(n[0], 0);
  // A rise along u tilts it against u.
  float tilted[3] = {0, 0, -1};
  ASSERT_TRUE(ApplyBump(&v_, 1, 1, 0.5f, 0, &tilted[0], &tilted[1], &tilted[2]));
  EXPECT_NE(tilted[0], 0);
  EXPECT_NEAR(tilted[0] * tilted[0] + tilted[1] * tilted[1] + tilted[2] * tilted[2], 1, 1e-5);
  EXPECT_NEAR(tilted[1], 0, 1e-6);
  // A normal in the tangent plane gives no tilt and is kept.
  float edgeOn[3] = {1, 0, 0};
  // An edge-on normal still counts as handled and returns true, unlike a missing tangent frame,
  // for which ApplyBump returns false.
  EXPECT_TRUE(ApplyBump(&v_, 1, 1, 0.5f, 0.5f, &edgeOn[0], &edgeOn[1], &edgeOn[2]));
  EXPECT_FLOAT_EQ(edgeOn[0], 1);
}

TEST_F(TextureSampleTest, EachBumpTakesItsOwnSamplesTangentFrame) {
  // One thread's state bumps the frames in turn; each normal must be the one
  // a fresh state gives for that frame alone.
  map_->flags |= kMapNoDepthRange;
  map_->value = 1;
  v_.facetNormal[2] = -1;
  v_.view[2] = -1;
  struct Frame {
    float tangent[3], bitangent[3];
  };
  const Frame flat{{1, 0, 0}, {0, 1, 0}}, tilted{{1, 0, 0}, {0, 0.6f, 0.8f}}, none{{0, 0, 0}, {0, 0, 0}};
  // Points the map at the given state, loads the frame into it and bumps a fresh normal, so that
  // two calls differ in nothing but the state's past.
  auto bump = [&](MapThreadState& state, const Frame& f, float n[3]) {
    map_->threadStates = &state;
    std::copy(f.tangent, f.tangent + 3, state.tangent);
    std::copy(f.bitangent, f.bitangent + 3, state.bitangent);
    n[0] = 0, n[1] = 0, n[2] = -1;
    return ApplyBump(&v_, 1, 1, 0.5f, 0.25f, &n[0], &n[1], &n[2]);
  };
  float flatNormal[3], tiltedNormal[3];
  MapThreadState a{}, b{};
  ASSERT_TRUE(bump(a, flat, flatNormal));
  ASSERT_TRUE(bump(b, tilted, tiltedNormal));
  // If both frames gave the same normal, the loop below could not notice one being used for the
  // other.
  ASSERT_NE(flatNormal[1], tiltedNormal[1]) << "the two frames tilt the normal apart";
  // The order places frames after different predecessors, including the empty frame, from which
  // nothing may be carried over.
  const Frame turns[] = {flat, tilted, none, flat, none, tilted};
  for (std::size_t t = 0; t < std::size(turns); ++t) {
    float n[3], alone[3];
    MapThreadState fresh{};
    const bool bumped = bump(state_, turns[t], n);
    EXPECT_EQ(bumped, bump(fresh, turns[t], alone)) << "turn " << t;
    // Exact equality is meant: the same inputs must take the same steps whatever the state held
    // before.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(n[k], alone[k]) << "turn " << t << ", axis " << k;
  }
  EXPECT_FALSE(bump(state_, none, tiltedNormal)) << "no frame, no bump";
  // The states used above are locals, so the map is pointed back at the fixture's own.
  map_->threadStates = &state_;
}

TEST_F(TextureSampleTest, ANormalMapSetsTheNormalItsColourEncodes) {
  // The red map: (1, 0, 0) encodes (0.5 - 1, 0 - 0.5, 0.5 - 0) in the frame.
  map_->shaderMode = 27;
  map_->value = 1;
  state_.tangent[0] = 1, state_.tangent[1] = state_.tangent[2] = 0;
  state_.bitangent[1] = 1, state_.bitangent[0] = state_.bitangent[2] = 0;
  state_.u = state_.v = 4, state_.sw = state_.sh = 1, state_.weight = 1;
  v_.facetNormal[2] = -1;
  float n[3] = {0, 0, -1};
  // At weight 1 the decoded vector replaces the starting normal altogether. Its three terms of
  // -0.5 have the length 0.866, so each component ends near -0.577.
  CalcBumpRGB(&v_, &n[0], &n[1], &n[2]);
  // b x t = -z: the third term is -0.5 along z; the whole turned to the facet.
  const float l = std::sqrt(0.75f);
  EXPECT_NEAR(n[0], -0.5f / l, 1e-5);
  EXPECT_NEAR(n[1], -0.5f / l, 1e-5);
  EXPECT_NEAR(n[2], -0.5f / l, 1e-5);
}

}  // namespace
