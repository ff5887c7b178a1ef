// Object lights.  Points of a floor at y = 3 under a 4 x 4 light at y = 0
// shining down (+y), sampled with their shadow rays and the same budget of
// 100 samples: an object light whose portal group is the square cut into 12
// triangles, against a rectangular area light of that square in the same
// run (the anchor).  `ratio` is the object light's time per point over the
// rectangle's (goal: at most 1.5).  Both scenes are built in every
// iteration; only the sampling is timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/LightSources.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/RayTracerStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/AreaLight.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/lights/SoftShadowSampling.h"
#include "renderer/Source/lights/SoftShadowSetup.h"
#include "renderer/bench/soft_shadow_scene.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kLuminousColour = 0x8;
constexpr int kPointsPerSide = 12;
std::uint8_t gPortals[8] = {0x80};  // the portal set of light 0

// The floor under the light and, for the object light, its portal group.
struct LightScene : SoftShadowScene {
  explicit LightScene(bool object)
      : SoftShadowScene(kAreaRectangle | (object ? kAreaObjectLight : 0), [&](RayScene& scene) {
          if (!object) return;
          GroupRec* square = scene.AddGroup();
          square->attributeFlags = kBenchCastsShadows | kLuminousColour;
          for (int k = 18; k < 21; ++k) square->attributes.word[k] = 1;
          square->lightPortals = gPortals;
          // 3 x 2 cells of the square, each cut into two triangles facing +y.
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
              const double x0 = -2 + 4.0 * i / 3, x1 = -2 + 4.0 * (i + 1) / 3, z0 = -2 + 2.0 * j, z1 = z0 + 2;
              scene.AddFacet(square, {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}});
              scene.AddFacet(square, {{x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0}});
            }
        }) {
    ready = ready && SetupSoftShadowPortals(&light);
  }

  // Seconds for the floor's grid of points; the lit points in `lit`.
  double SamplePoints(int* lit) {
    *lit = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPointsPerSide; ++i)
      for (int j = 0; j < kPointsPerSide; ++j) {
        v.position[0] = -1.5 + 3.0 * i / (kPointsPerSide - 1);
        v.position[1] = 3;
        v.position[2] = -1.5 + 3.0 * j / (kPointsPerSide - 1);
        if (InitSoftShadowPoint(&v, &light) && SampleSoftShadow(&v, &light, 0)) ++*lit;
      }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void BM_ObjectLightAgainstARectangle(benchmark::State& state) {
  const double points = kPointsPerSide * kPointsPerSide;
  double rectangle = 0, object = 0;
  for (auto _ : state) {
    int litRectangle = 0, litObject = 0;
    double r, o;
    {
      LightScene s(false);
      r = s.ready ? s.SamplePoints(&litRectangle) : 0;
    }
    {
      LightScene s(true);
      o = s.ready ? s.SamplePoints(&litObject) : 0;
    }
    if (litRectangle != int(points) || litObject != int(points)) {
      state.SkipWithError("a point is not lit");
      return;
    }
    rectangle += r;
    object += o;
    state.SetIterationTime(o);
  }
  const double n = double(state.iterations()) * points;
  state.counters["object us/point"] = object / n * 1e6;
  state.counters["rectangle us/point"] = rectangle / n * 1e6;
  state.counters["ratio"] = rectangle > 0 ? object / rectangle : 0;
}

}  // namespace

BENCHMARK(BM_ObjectLightAgainstARectangle)->UseManualTime()->Unit(benchmark::kMillisecond);
