// Photon emission from point, spot, parallel and shadow-cone lights: the
// photons each emitter queues.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/photons/LightEmission.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/text/PString.h"
#include "renderer_fixture.h"

namespace {

// The host cancels at its tenth progress call.
int gPolls = 0;
void CancelAtTenth() {
  if (++gPolls == 10) HostRecordSet32(kHRAbortRequest, 1);
}

struct Queued {
  std::uint32_t seed;
  float origin[3], direction[3], power[3];
  bool operator==(const Queued& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

class PhotonEmissionTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 1;
    ASSERT_EQ(InitThreads(), 1);
    thePhotonManager.Init();
    light_.direction[0] = light_.direction[1] = 0;
    light_.direction[2] = -1;  // shines along +Z
    light_.matrix[0].m[0][0] = 1;
    light_.position[0] = 1, light_.position[1] = 2, light_.position[2] = 3;
    for (float& c : light_.colour) c = 2;
    light_.intensity = 2;
  }
  void TearDown() override {
    thePhotonManager.Finish();
    FinishThreads();
    RendererPreferences().threadCount = saved_;
    RendererTest::TearDown();
  }
  PhotonLightEntry& Entry(std::int32_t n, std::int32_t flags = 0) {
    thePhotonManager.Lights().Free();
    PhotonLightEntry e;
    e.light = &light_;
    e.photonCount = n;
    e.flags = flags;
    EXPECT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    light_.photonMapIndex = 0;
    return thePhotonManager.Lights()[0];
  }
  // Emits the light; the photons of its last batch, which stay in the queue's slots.
  std::vector<Queued> Emit(std::uint32_t expected, bool* ok) {
    const std::int32_t before = theThreadControl.batches;
    *ok = light_.area ? ExecEmission(&light_.area->records[0], &thePhotonManager.Lights()[0], PS("Light 1 of 1"))
                      : LightEmission(&light_, PS("Light 1 of 1"));
    batches_ = theThreadControl.batches - before;
    std::vector<Queued> v;
    for (std::uint32_t i = 0; i < expected && batches_ > 0; ++i) {
      const auto* job = reinterpret_cast<const PhotonJob*>(theThreadControl.slots[i]);
      EXPECT_EQ(job->kind, Atlas::MakeFourCC("PHOT"));
      EXPECT_EQ(job->light, &light_);
      Queued q{job->seed, {}, {}, {}};
      std::memcpy(q.origin, job->origin, sizeof q.origin);
      std::memcpy(q.direction, job->direction, sizeof q.direction);
      std::memcpy(q.power, job->power, sizeof q.power);
      v.push_back(q);
    }
    return v;
  }

  // Gives the light a w x h rectangle of `cells` cells in its first soft-shadow record.
  CLightSoftShadowRec& Area(float w, float h, std::int32_t cells, std::int32_t twoSided = 0, float falloffU = 0,
                            float falloffV = 0) {
    EXPECT_TRUE(AllocateSoftShadowData(&light_));
    CLightSoftShadowRec& r = light_.area->records[0];
    options_ = AreaOptions{};
    options_.mWidth = w, options_.mHeight = h;
    options_.mNumSamples = cells, options_.mNumSecondary = 0;
    options_.mTwoSided = twoSided;
    options_.mFalloffU = falloffU, options_.mFalloffV = falloffV;
    FinishAreaOptions(&options_);
    r.mOptions = &options_;
    light_.secondFlags |= 0x8;
    EXPECT_TRUE(SetupArea(&r, &light_));
    return r;
  }

  LightRec light_{};
  AreaOptions options_;
  std::int32_t saved_ = 1;
  std::int32_t batches_ = 0;
};

TEST_F(PhotonEmissionTest, APointLightSendsItsPhotonsOverTheWholeSphere) {
  Entry(4000);
  bool ok = false;
  const std::vector<Queued> photons = Emit(4000, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(batches_, 1);
  ASSERT_EQ(photons.size(), 4000u);
  // The first leaves along -Z, the second across Z; all from the light with colour / intensity.
  EXPECT_NEAR(photons[0].direction[2], -1, 1e-6);
  EXPECT_NEAR(photons[1].direction[2], 0, 1e-6);
  double mean[3] = {0, 0, 0};
  std::uint32_t seed = 4000;
  for (const Queued& q : photons) {
    seed = PhotonStep(seed);
    ASSERT_EQ(q.seed, seed);
    ASSERT_EQ(q.origin[2], 3);
    ASSERT_EQ(q.power[0], 1);
    const float l = std::sqrt(q.direction[0] * q.direction[0] + q.direction[1] * q.direction[1] +
                              q.direction[2] * q.direction[2]);
    ASSERT_NEAR(l, 1, 1e-5);
    for (int k = 0; k < 3; ++k) mean[k] += q.direction[k] / 4000.0;
  }
  for (double m : mean) EXPECT_NEAR(m, 0, 0.01);
  // A second run queues the same photons.
  bool again = false;
  EXPECT_EQ(Emit(4000, &again), photons);
}

TEST_F(PhotonEmissionTest, TheQueueRunsEvery8192PhotonsAndAtTheEnd) {
  struct Case {
    std::int32_t photons, batches;
  };
  for (const Case& c : {Case{8192, 1}, Case{8193, 2}, Case{20000, 3}, Case{0, 0}}) {
    Entry(c.photons);
    bool ok = false;
    Emit(0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(batches_, c.batches) << c.photons;
  }
}

TEST_F(PhotonEmissionTest, ASpotLightFillsItsConeAndFadesItsEdge) {
  light_.flags = kLightSpot;
  light_.cone = std::cos(30 * std::numbers::pi / 180);
  light_.edge = std::cos(20 * std::numbers::pi / 180);
  Entry(2000);
  bool ok = false;
  const std::vector<Queued> photons = Emit(2000, &ok);
  ASSERT_TRUE(ok);
  for (const Queued& q : photons) {
    const float c = q.direction[2];
    ASSERT_GE(c, light_.cone - 1e-6f);
    const float expect = c < light_.edge ? (c - light_.cone) / (light_.edge - light_.cone) : 1.0f;
    ASSERT_NEAR(q.power[0], expect, 1e-5);
  }
}

TEST_F(PhotonEmissionTest, AShadowConeQueuesOnlyThePyramidsDirections) {
  PhotonLightEntry& e = Entry(5000, kPhotonShadowCone);
  e.coneAngle = 90;
  e.sizeU = e.sizeV = 2;
  EXPECT_NEAR(e.Shadow2Solid(), 2 * std::numbers::pi / 3, 1e-9);
  bool ok = false;
  const std::int32_t before = theThreadControl.batches;
  ASSERT_TRUE(LightEmission(&light_, PS("")));
  ASSERT_EQ(theThreadControl.batches - before, 1);
  // About N of the drawn directions pass through the square at distance 1.
  std::vector<Queued> photons = Emit(4500, &ok);
  for (const Queued& q : photons) {
    ASSERT_GT(q.direction[2], 0);
    ASSERT_LE(std::abs(q.direction[0] / q.direction[2]), 1 + 1e-5);
    ASSERT_LE(std::abs(q.direction[1] / q.direction[2]), 1 + 1e-5);
  }
}

TEST_F(PhotonEmissionTest, AParallelLightEmitsFromItsRectangle) {
  light_.flags = kLightParallel;
  PhotonLightEntry& e = Entry(1000, kPhotonShadowCone);
  e.sizeU = 4;
  e.sizeV = 2;
  bool ok = false;
  const std::vector<Queued> photons = Emit(1000, &ok);
  ASSERT_TRUE(ok);
  for (const Queued& q : photons) {
    // Angular size 0: every photon along Z, from inside the rectangle about the light.
    ASSERT_NEAR(q.direction[2], 1, 1e-6);
    ASSERT_LE(std::abs(q.origin[0] - 1), 2 + 1e-5);
    ASSERT_LE(std::abs(q.origin[1] - 2), 1 + 1e-5);
  }
}

TEST_F(PhotonEmissionTest, ALightOfNoIntensityEmitsNothingAndAnAbortStops) {
  light_.intensity = 0;
  Entry(1000);
  bool ok = false;
  Emit(0, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(batches_, 0);
  light_.intensity = 1;
  UESetAborted(true);
  Emit(0, &ok);
  EXPECT_FALSE(ok);
  UESetAborted(false);
  // A light the manager does not know emits nothing.
  light_.photonMapIndex = 5;
  EXPECT_FALSE(LightEmission(&light_, PS("")));
}

TEST_F(PhotonEmissionTest, AnAreaLightSharesItsPhotonsOutOverItsCells) {
  struct Case {
    const char* name;
    float w, h;
    std::int32_t cells, twoSided;
    float falloffU, falloffV;
    std::uint32_t photons;
  };
  const double cos88 = std::cos(88 * std::numbers::pi / 180);
  const Case cases[] = {
      {"one cell, one-sided", 2, 2, 1, 0, 0, 0, 3000},
      {"one cell, two-sided", 2, 2, 1, 1, 0, 0, 3000},
      {"sixteen cells", 4, 2, 16, 0, 0, 0, 1600},
      {"falloff exponents 2: power times the cosine", 2, 2, 4, 0, 2, 2, 3000},
      {"falloff exponents 3: factors below 0.01 are dropped", 2, 2, 4, 0, 3, 3, 3000},
      // Along the plane an exponent below 1 gives no finite factor.
      {"falloff exponents 0.5, two-sided", 2, 2, 1, 1, 0.5f, 0.5f, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_.area = nullptr;
    light_.secondFlags = 0;
    Entry(std::int32_t(c.photons));
    Area(c.w, c.h, c.cells, c.twoSided, c.falloffU, c.falloffV);
    bool ok = false;
    // Each cell of area A / n sends N / n photons; those of a falloff below
    // 0.01 are not queued at all (of those, the first half are read).
    const bool drops = c.falloffU == 3 || c.falloffU == 0.5f;
    const std::vector<Queued> photons = Emit(drops ? c.photons / 2 : c.photons, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(batches_, 1);
    float lowest = 1;
    for (const Queued& q : photons) {
      lowest = std::min(lowest, q.direction[2]);
      // From inside the rectangle about the light, in its plane.
      ASSERT_LE(std::abs(q.origin[0] - 1), c.w / 2 + 1e-5);
      ASSERT_LE(std::abs(q.origin[1] - 2), c.h / 2 + 1e-5);
      ASSERT_EQ(q.origin[2], 3);
      const double cosine = std::abs(q.direction[2]);
      const double expect = c.falloffU == 0 ? 1 : std::pow(cosine, c.falloffU - 1);
      ASSERT_NEAR(q.power[0], expect, 1e-5);
    }
    if (c.falloffU == 3) {
      EXPECT_GE(lowest, 0.1f - 1e-6f);
    } else if (c.twoSided) {
      EXPECT_LT(lowest, -0.99f);
    } else {
      EXPECT_GE(lowest, cos88 - 1e-6);
      EXPECT_LT(lowest, cos88 + 0.01);
    }
    // A second run queues the same photons.
    bool again = false;
    EXPECT_EQ(Emit(std::uint32_t(photons.size()), &again), photons);
  }
  // Exactly N photons: the 8193rd of one cell opens a second batch.
  for (std::int32_t n : {8192, 8193}) {
    light_.area = nullptr;
    Entry(n);
    Area(1, 1, 1);
    bool ok = false;
    Emit(0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(batches_, n == 8192 ? 1 : 2);
  }
}

TEST_F(PhotonEmissionTest, CellsOfAFractionalShareSendWholePhotonsWithTheLightsPowerInAll) {
  // 1000 photons over 300 cells: 3⅓ each, sent as 4 photons of ⅚ power.
  Entry(1000);
  Area(3, 1, 300);
  bool ok = false;
  const std::vector<Queued> photons = Emit(1200, &ok);
  ASSERT_TRUE(ok);
  double sum = 0;
  for (const Queued& q : photons) sum += q.power[0];
  EXPECT_NEAR(sum, 1000, 0.01);
  EXPECT_NEAR(photons[0].power[0], 1000.0 / 1200, 1e-5);
}

TEST_F(PhotonEmissionTest, ASoftSpotSharesItsPhotonsOverTheDiscsPoints) {
  light_.flags = kLightSpot;
  light_.cone = std::cos(30 * std::numbers::pi / 180);
  light_.edge = std::cos(20 * std::numbers::pi / 180);
  light_.softSize = 0.5f;
  const std::uint32_t N = 1600;
  Entry(std::int32_t(N));
  CLightSoftShadowRec& r = Area(1, 1, 16);  // m = 16 cells: 20 candidate points
  ASSERT_EQ(r.mSamples.Count(), 16u);
  // The candidates inside the disc, found apart from the emitter.
  const std::uint32_t K = 20, P = N / 16;
  std::vector<bool> inside(K);
  std::uint32_t kept = 0;
  for (std::uint32_t k = 0; k < K; ++k) {
    const double x = (2 * (k + 0.5) / K - 1) * 0.5, y = (2 * RadicalInverse(k) - 1) * 0.5;
    inside[k] = x * x + y * y <= 0.25;
    kept += inside[k];
  }
  ASSERT_GT(kept, 0u);
  ASSERT_LT(kept, K);
  bool ok = false;
  const std::vector<Queued> photons = Emit(kept * P, &ok);
  ASSERT_TRUE(ok);
  // Every candidate moves the random state, kept or not; each photon once more.
  std::uint32_t seed = N + K;
  std::size_t i = 0;
  for (std::uint32_t k = 0; k < K; ++k) {
    seed = PhotonStep(seed);
    if (!inside[k]) continue;
    for (std::uint32_t j = 0; j < P; ++j, ++i) {
      seed = PhotonStep(seed);
      const Queued& q = photons[i];
      ASSERT_EQ(q.seed, seed) << k << ", " << j;
      const double dx = q.origin[0] - 1, dy = q.origin[1] - 2;
      ASSERT_LE(dx * dx + dy * dy, 0.25 + 1e-6);
      ASSERT_GE(q.direction[2], light_.cone - 1e-6f);
      ASSERT_EQ(q.power[0], 1);
    }
  }
}

TEST_F(PhotonEmissionTest, ARadialLightWithARadiusEmitsOutwardsFromItsSphere) {
  light_.softSize = 0.25f;
  const std::uint32_t N = 4000;
  Entry(std::int32_t(N));
  ASSERT_TRUE(AllocateSoftShadowData(&light_));
  CLightSoftShadowRec& r = light_.area->records[0];
  ASSERT_TRUE(r.mSamples.SetCapacity(5));
  for (int k = 0; k < 5; ++k) r.mSamples.AppendNew();
  // 20 points on the sphere, each with N / 20 photons into its own half space.
  bool ok = false;
  const std::vector<Queued> photons = Emit(N, &ok);
  ASSERT_TRUE(ok);
  const std::uint32_t P = N / 20;
  for (std::size_t i = 0; i < photons.size(); ++i) {
    const Queued& q = photons[i];
    const double o[3] = {q.origin[0] - 1.0, q.origin[1] - 2.0, q.origin[2] - 3.0};
    const double d = std::sqrt(o[0] * o[0] + o[1] * o[1] + o[2] * o[2]);
    ASSERT_NEAR(d, 0.25, 1e-5) << i;
    const double c = (o[0] * q.direction[0] + o[1] * q.direction[1] + o[2] * q.direction[2]) / d;
    ASSERT_GE(c, -1e-5) << i;
    // The first photon of each point leaves square to the sphere's normal.
    if (i % P == 0) ASSERT_NEAR(c, 0, 1e-5) << i;
  }
  // The first point sits at the sphere's -Z pole.
  EXPECT_NEAR(photons[0].origin[2], 3 - 0.25, 1e-6);
}

// A cancel at the host's tenth progress call (photon 10,000) stops the
// emission there: the photons queued since the first batch are not traced.
TEST_F(PhotonEmissionTest, AHostCancelStopsTheEmissionAtTheProgressStepThatSawIt) {
  for (bool area : {false, true}) {
    SCOPED_TRACE(area ? "area light" : "point light");
    UEInitialize();
    light_.area = nullptr;
    Entry(20000);
    if (area) Area(2, 2, 16);
    gPolls = 0;
    HostRecordSet32(kHRAbortRequest, 0);
    HostRecordSet32(kHRProgressTick, 1);
    SetHostCallbacks(CancelAtTenth, nullptr);
    bool ok = true;
    Emit(0, &ok);
    SetHostCallbacks(nullptr, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(gPolls, 10);
    EXPECT_EQ(batches_, 1);
    EXPECT_EQ(NumThreadJobs(), 10000u - 8192u);
    theThreadControl.count = 0;
  }
  HostRecordSet32(kHRAbortRequest, 0);
  UEInitialize();
}

// A light with no direction and no axes still sends unit directions, from
// every emitter.
TEST_F(PhotonEmissionTest, ALightWithoutAxesEmitsUnitDirections) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::int32_t entryFlags;
    bool area;
  };
  const Case cases[] = {{"point", 0, 0, false},          {"spot", kLightSpot, 0, false},
                        {"parallel", kLightParallel, 0, false}, {"shadow cone", 0, kPhotonShadowCone, false},
                        {"area", 0, 0, true},            {"soft spot", kLightSpot, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_ = LightRec{};
    for (float& v : light_.colour) v = 1;
    light_.direction[2] = 0;
    light_.flags = c.flags;
    light_.cone = 0.5f, light_.edge = 0.7f, light_.softSize = 1;
    PhotonLightEntry& e = Entry(500, c.entryFlags);
    e.coneAngle = 60, e.sizeU = e.sizeV = 1;
    if (c.area) Area(1, 1, 4);
    bool ok = false;
    const std::vector<Queued> photons = Emit(100, &ok);
    ASSERT_TRUE(ok);
    for (const Queued& q : photons) {
      const double l = std::sqrt(double(q.direction[0]) * q.direction[0] + double(q.direction[1]) * q.direction[1] +
                                 double(q.direction[2]) * q.direction[2]);
      ASSERT_NEAR(l, 1, 1e-5);
      for (float v : q.origin) ASSERT_TRUE(std::isfinite(v));
    }
  }
}

TEST(RadicalInverseTest, BaseTwo) {
  EXPECT_EQ(RadicalInverse(0), 0);
  EXPECT_EQ(RadicalInverse(1), 0.5);
  EXPECT_EQ(RadicalInverse(2), 0.25);
  EXPECT_EQ(RadicalInverse(3), 0.75);
  EXPECT_EQ(RadicalInverse(6), 0.375);
}

}  // namespace
