// Whole generations into a host that only counts, against writing the same
// number of vertex and face blocks straight into a vector.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "plugins/shapes/source/shape_entry.h"
#include "plugins/shapes/source/shape_params.h"
#include "plugins/shapes/source/shape_state.h"
#include "plugins/kit/tests/host/bench_iterations.h"
#include "plugins/kit/tests/host/instance_blocks.h"

namespace {

// Times whole shape generations through the plug-in's own entry point and, beside most of them,
// the bare cost of copying the same number of blocks. Setup sends INIT, which gets its blocks
// through Answer, and then edits the settings in place in gHost.data. Generate sends GENM on that
// same instance, and Answer numbers the vertices and counts the faces. All of this state sits in
// the one gHost, so benchmarks cannot overlap and each must begin with Setup. MapRock stands
// apart: it uses neither the plug-in nor gHost.
struct CountingHost : InstanceBlocks {
  std::int64_t vertices = 0, faces = 0;
  std::set<void*> blocks;
  // Runs at program exit, since gHost is static. The set then holds just the blocks that were not
  // given back, because kHost_MFRE takes its pointer out before freeing it.
  ~CountingHost() {
    for (void* b : blocks) std::free(b);
  }
} gHost;

std::int32_t Answer(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_ALOC: return gHost.Allocate(block);
    // The settings below raise the render divisions, such as cubeDivsRender, so the host names
    // itself a renderer.
    case kHost_CREA: static_cast<HostCreatorBlock*>(block)->kind = kHostKindRenderer; return 0;
    // The increment comes first, so indices start at 1: with the counter at 0, the first vertex of
    // a generation is answered 1 and the second 2.
    case kHost_ADDV: static_cast<HostAddVertexBlock*>(block)->index = std::int32_t(++gHost.vertices); return 0;
    case kHost_ADDF: ++gHost.faces; return 0;
    case kHost_MMAL: {
      auto* b = static_cast<HostMemAllocBlock*>(block);
      // The old pointer leaves the set before realloc, which may move the block and end that
      // address. For a first request with a null block the erase finds nothing and realloc acts as
      // malloc.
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
  gHost.Fill(record, Answer);
}

// A renderer instance with the settings; answers the blocks of one
// generation.
void Setup(const std::function<void(ShapeParams&)>& settings) {
  // Each benchmark changes only a few fields, so the record of the one before is emptied and INIT
  // supplies the rest.
  gHost.data.clear();
  gHost.second.clear();
  PlugInPlainRecord init{};
  Fill(init);
  ShapeMain(kPlugIn_INIT, sizeof init, &init);
  // The record can be reached only after INIT has had its block allocated, so the settings cannot
  // be applied earlier.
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
    // Reset for each pass, so the counters reported after the loop are those of one generation and
    // not a sum, and vertex indices start at 1 again.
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
  // The kind is left as INIT sets it, which is the plane.
  Run(state, [](ShapeParams& p) { p.planeDivsRender = 100, p.ballMode = 3; });
}

// The floor: the same blocks written into a vector, no transforms.
void Blocks(benchmark::State& state, const std::function<void(ShapeParams&)>& settings) {
  Setup(settings);
  gHost.vertices = gHost.faces = 0;
  // One generation outside the timed loop finds out how many blocks the settings produce.
  Generate();
  const std::int64_t vertices = gHost.vertices, faces = gHost.faces;
  std::vector<unsigned char> out;
  // Room for a whole pass, so growth is not timed: 1000 vertices and 2000 faces reserve 120000 +
  // 64000 = 184000 bytes.
  out.reserve(std::size_t(vertices * 120 + faces * 32));
  for (auto _ : state) {
    // Clearing keeps the capacity, so later passes time the copying alone.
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
// looked for among those sent near it.
void Teapot10(ShapeParams& p) { p.kind = kShapeTeapot, p.teapotDetailRender = 10; }
void Rock7(ShapeParams& p) { p.kind = kShapeRock, p.rockDetail = 7; }
void GeodesicSticksBalls20(ShapeParams& p) {
  // With the faces off, the sticks and balls alone make up the output.
  p.kind = kShapeGeodesic, p.geodesicFrequency = 20, p.emitFaces = 0, p.stickMode = 1, p.ballMode = 1;
}
void BM_Teapot10(benchmark::State& state) { Run(state, Teapot10); }
void BM_Teapot10Blocks(benchmark::State& state) { Blocks(state, Teapot10); }
void BM_Rock7(benchmark::State& state) { Run(state, Rock7); }
void BM_Rock7Blocks(benchmark::State& state) { Blocks(state, Rock7); }

// The rock's subdivision with its midpoints in a std::unordered_map, the
// triangles' corners into a vector: the yardstick of the plug-in's table.
struct MapRock {
  struct V {
    double lon, lat, r;
  };
  struct KeyHash {
    // The factor is odd, so multiplying modulo 2^64 keeps different keys different and adds no
    // collisions of its own.
    std::size_t operator()(std::uint64_t k) const { return std::hash<std::uint64_t>()(k * 0x9E3779B97F4A7C15ull); }
  };
  std::unordered_map<std::uint64_t, double, KeyHash> mids;
  std::vector<double> out;
  std::uint32_t seed = 1;
  // Two angles give one key when they agree after wrapping to 0..360: longitude -36 becomes 324,
  // the same as 288 + 36 from the last triangle round the pole. Without the wrap the seam would
  // get two midpoints.
  static std::uint64_t Key(double lon, double lat) {
    const float a = std::fmod(float(lon) + 360.0f, 360.0f), b = std::fmod(float(lat) + 360.0f, 360.0f);
    std::uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return std::uint64_t(x) << 32 | y;
  }
  // The first triangle to reach an edge draws its midpoint's radius, and the neighbour finds it
  // and ignores its own p and q. Drawing twice would open a crack between them.
  double Mid(const V& m, const V& p, const V& q, int level) {
    auto [it, fresh] = mids.try_emplace(Key(m.lon, m.lat), 0.0);
    if (fresh) {
      seed = seed * 1103515245u + 12345u;
      // The random part runs from 0 to about 1 and is divided by e^(8 - level): by about 2.7 at
      // level 7 and about 1097 at level 1, so bumps shrink as the triangles do.
      it->second = (p.r + q.r) / 2 + double(seed >> 16) * 1.5259022e-5 / std::exp(8.0 - level);
    }
    return it->second;
  }
  void Split(V a, V b, V c, int level, bool pole) {
    if (level == 0) {
      for (const V* v : {&a, &b, &c}) {
        // Latitude is counted from the pole: at 0 the sine is 0 and the point lies on the y axis.
        const double la = v->lat / 57.295780181884766, lo = v->lon / 57.295780181884766;
        out.insert(out.end(), {v->r * std::sin(la) * std::cos(lo), v->r * std::cos(la), v->r * std::sin(la) * std::sin(lo)});
      }
      return;
    }
    // At a pole the longitude of a means nothing, so the midpoint takes the other end's: from (0,
    // 0) to (36, 60) it lies at longitude 36, not 18.
    V ab{pole ? b.lon : (a.lon + b.lon) / 2, (a.lat + b.lat) / 2, 0}, ac{pole ? c.lon : (a.lon + c.lon) / 2, (a.lat + c.lat) / 2, 0},
        bc{(b.lon + c.lon) / 2, (b.lat + c.lat) / 2, 0};
    // The order matters, because each new midpoint advances the seed.
    ab.r = Mid(ab, a, b, level), ac.r = Mid(ac, a, c, level), bc.r = Mid(bc, b, c, level);
    // Of the four parts only this one still touches the pole, so only it passes the flag on.
    Split(a, ab, ac, level - 1, pole);
    Split(bc, ac, ab, level - 1, false);
    Split(ab, b, bc, level - 1, false);
    Split(ac, bc, c, level - 1, false);
  }
};
void BM_Rock7UnorderedMap(benchmark::State& state) {
  // Five triangles round each pole and ten between: the same count and depth.
  for (auto _ : state) {
    // A new rock for each pass starts with an empty table and seed 1, so every pass does the same
    // work, the table's growth included.
    MapRock rock;
    // Each of the 20 triangles splits into 4^7 = 16384, with three corners of three numbers each.
    rock.out.reserve(20u * 16384u * 9u);
    for (int k = 0; k < 5; ++k) {
      const double l = 72.0 * k;
      rock.Split({l, 0, 1}, {l + 36, 60, 1}, {l - 36, 60, 1}, 7, true);
      rock.Split({l, 120, 1}, {l - 36, 60, 1}, {l + 36, 60, 1}, 7, false);
      rock.Split({l + 36, 60, 1}, {l + 72, 120, 1}, {l, 120, 1}, 7, false);
      rock.Split({l + 36, 180, 1}, {l, 120, 1}, {l + 72, 120, 1}, 7, true);
    }
    benchmark::DoNotOptimize(rock.out.data());
  }
}
void BM_GeodesicSticksBalls20(benchmark::State& state) { Run(state, GeodesicSticksBalls20); }
void BM_GeodesicSticksBalls20Blocks(benchmark::State& state) { Blocks(state, GeodesicSticksBalls20); }
// The same sphere far larger than the tolerance's cells reach: goal within
// 2x of BM_GeodesicSticksBalls20.
void BM_GeodesicSticksBalls20Radius1e99(benchmark::State& state) {
  Run(state, [](ShapeParams& p) { GeodesicSticksBalls20(p), p.geodesicRadius = 1e99; });
}

}  // namespace

BENCHMARK(BM_Teapot10)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Teapot10Blocks)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Rock7)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Rock7Blocks)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Rock7UnorderedMap)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_GeodesicSticksBalls20)->Apply(BenchIterationsFromEnvironment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GeodesicSticksBalls20Blocks)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_GeodesicSticksBalls20Radius1e99)->Apply(BenchIterationsFromEnvironment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderSphere)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_RenderSphereBlocks)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Cube100)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_Cube100Blocks)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_BallsOnPlane100)->Apply(BenchIterationsFromEnvironment);
BENCHMARK(BM_BallsOnPlane100Blocks)->Apply(BenchIterationsFromEnvironment);
