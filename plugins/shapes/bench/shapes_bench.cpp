// Whole generations into a host that only counts, against writing the same
// number of vertex and face blocks straight into a vector.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_params.h"
#include "plugins/shapes/source/shape_state.h"

namespace {

struct CountingHost {
  std::vector<unsigned char> data, second;
  std::int64_t vertices = 0, faces = 0;
  std::set<void*> blocks;
  ~CountingHost() {
    for (void* b : blocks) std::free(b);
  }
} gHost;

std::int32_t Answer(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_ALOC: {
      auto* b = static_cast<HostAllocBlock*>(block);
      gHost.data.resize(std::size_t(b->dataSize));
      gHost.second.resize(std::size_t(b->secondSize));
      b->data = gHost.data.data();
      b->secondData = gHost.second.data();
      return 0;
    }
    case kHost_CREA: static_cast<HostCreatorBlock*>(block)->kind = kHostKindRenderer; return 0;
    case kHost_ADDV: static_cast<HostAddVertexBlock*>(block)->index = std::int32_t(++gHost.vertices); return 0;
    case kHost_ADDF: ++gHost.faces; return 0;
    case kHost_MMAL: {
      auto* b = static_cast<HostMemAllocBlock*>(block);
      gHost.blocks.erase(b->block);
      void* fresh = std::realloc(b->block, std::size_t(b->size));
      if (fresh) gHost.blocks.insert(fresh);
      b->block = fresh;
      return fresh ? 0 : 1;
    }
    case kHost_MFRE: {
      void* gone = static_cast<HostMemFreeBlock*>(block)->block;
      gHost.blocks.erase(gone);
      std::free(gone);
      return 0;
    }
    default: return 0;
  }
}

template <class T>
void Fill(T& record) {
  record.header.data = gHost.data.empty() ? nullptr : gHost.data.data();
  record.header.dataSize = std::int32_t(gHost.data.size());
  record.header.secondData = gHost.second.empty() ? nullptr : gHost.second.data();
  record.header.secondSize = std::int32_t(gHost.second.size());
  record.header.callback = Answer;
  record.header.refcon = &gHost;
}

// A renderer instance with the settings; answers the blocks of one
// generation.
void Setup(const std::function<void(ShapeParams&)>& settings) {
  gHost.data.clear();
  gHost.second.clear();
  PlugInPlainRecord init{};
  Fill(init);
  ShapeMain(kPlugIn_INIT, sizeof init, &init);
  settings(*reinterpret_cast<ShapeParams*>(gHost.data.data()));
}

void Generate() {
  PlugInGenerateModelRecord genm{};
  Fill(genm);
  benchmark::DoNotOptimize(ShapeMain(kPlugIn_GENM, sizeof genm, &genm));
}

void Run(benchmark::State& state, const std::function<void(ShapeParams&)>& settings) {
  Setup(settings);
  for (auto _ : state) {
    gHost.vertices = gHost.faces = 0;
    Generate();
  }
  state.counters["vertices"] = double(gHost.vertices);
  state.counters["faces"] = double(gHost.faces);
}

void BM_RenderSphere(benchmark::State& state) {
  Run(state, [](ShapeParams& p) { p.kind = kShapeSphere; });
}
void BM_Cube100(benchmark::State& state) {
  Run(state, [](ShapeParams& p) { p.kind = kShapeCube, p.cubeDivsRender = 100; });
}
void BM_BallsOnPlane100(benchmark::State& state) {
  Run(state, [](ShapeParams& p) { p.planeDivsRender = 100, p.ballMode = 3; });
}

// The floor: the same blocks written into a vector, no transforms.
void Blocks(benchmark::State& state, const std::function<void(ShapeParams&)>& settings) {
  Setup(settings);
  gHost.vertices = gHost.faces = 0;
  Generate();
  const std::int64_t vertices = gHost.vertices, faces = gHost.faces;
  std::vector<unsigned char> out;
  out.reserve(std::size_t(vertices * 120 + faces * 32));
  for (auto _ : state) {
    out.clear();
    HostAddVertexBlock v{};
    HostAddFaceBlock f{};
    for (std::int64_t i = 0; i < vertices; ++i) {
      v.position[0] = double(i);
      out.insert(out.end(), reinterpret_cast<unsigned char*>(&v), reinterpret_cast<unsigned char*>(&v) + sizeof v);
    }
    for (std::int64_t i = 0; i < faces; ++i) {
      f.index[0] = std::int32_t(i);
      out.insert(out.end(), reinterpret_cast<unsigned char*>(&f), reinterpret_cast<unsigned char*>(&f) + sizeof f);
    }
    benchmark::DoNotOptimize(out.data());
  }
}
void BM_RenderSphereBlocks(benchmark::State& state) {
  Blocks(state, [](ShapeParams& p) { p.kind = kShapeSphere; });
}
void BM_Cube100Blocks(benchmark::State& state) {
  Blocks(state, [](ShapeParams& p) { p.kind = kShapeCube, p.cubeDivsRender = 100; });
}
void BM_BallsOnPlane100Blocks(benchmark::State& state) {
  Blocks(state, [](ShapeParams& p) { p.planeDivsRender = 100, p.ballMode = 3; });
}

// The builders of their own: the teapot's normal smoothing and merged
// vertices, the rock's midpoint table, the geodesic sticks and balls each
// searched among those sent (quadratic).
void Teapot10(ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetailRender = 10; }
void Rock7(ShapeParams& p) { p.kind = kShapeRock, p.rockDetail = 7; }
void GeodesicSticksBalls20(ShapeParams& p) {
  p.kind = kShapeGeodesic, p.geodesicFrequency = 20, p.emitFaces = 0, p.stickMode = 1, p.ballMode = 1;
}
void BM_Teapot10(benchmark::State& state) { Run(state, Teapot10); }
void BM_Teapot10Blocks(benchmark::State& state) { Blocks(state, Teapot10); }
void BM_Rock7(benchmark::State& state) { Run(state, Rock7); }
void BM_Rock7Blocks(benchmark::State& state) { Blocks(state, Rock7); }
void BM_GeodesicSticksBalls20(benchmark::State& state) { Run(state, GeodesicSticksBalls20); }
void BM_GeodesicSticksBalls20Blocks(benchmark::State& state) { Blocks(state, GeodesicSticksBalls20); }

}  // namespace

BENCHMARK(BM_Teapot10);
BENCHMARK(BM_Teapot10Blocks);
BENCHMARK(BM_Rock7);
BENCHMARK(BM_Rock7Blocks);
BENCHMARK(BM_GeodesicSticksBalls20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeodesicSticksBalls20Blocks);
BENCHMARK(BM_RenderSphere);
BENCHMARK(BM_RenderSphereBlocks);
BENCHMARK(BM_Cube100);
BENCHMARK(BM_Cube100Blocks);
BENCHMARK(BM_BallsOnPlane100);
BENCHMARK(BM_BallsOnPlane100Blocks);
