// Writing a mesh of 1 000 000 triangles (positions, normals, one texture
// layer) as a U3D file, against zlib's compress2 at level 1 on the same
// float data in the same run: the writer should take at most 3 times the
// anchor's time.  And a scene of many small nodes, whose time should grow
// in proportion to the node count (not with its square).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "animator/interchange/u3d/u3d_author.h"
#include "animator/interchange/u3d/u3d_scene.h"
#include "animator/interchange/u3d/u3d_writer.h"

namespace {

constexpr std::uint32_t kSide = 708;  // 2 x 707 x 707 = 999 698 triangles

struct Fixture {
  U3D::Scene scene;
  std::vector<float> floats;  // what the base mesh holds, for the anchor

  Fixture() {
    auto model = std::make_unique<U3D::ModelResource>();
    model->layers.resize(1);
    for (std::uint32_t y = 0; y < kSide; ++y)
      for (std::uint32_t x = 0; x < kSide; ++x) {
        const float fx = float(x) / kSide, fy = float(y) / kSide;
        model->positions.insert(model->positions.end(), {fx, fy, std::sin(fx * 7) * std::cos(fy * 5)});
        model->normals.insert(model->normals.end(), {0, 0, 1});
        model->layers[0].insert(model->layers[0].end(), {fx, fy});
      }
    for (std::uint32_t y = 0; y + 1 < kSide; ++y)
      for (std::uint32_t x = 0; x + 1 < kSide; ++x) {
        const std::uint32_t a = y * kSide + x, b = a + 1, c = a + kSide, d = c + 1;
        for (const auto& t : {std::array<std::uint32_t, 3>{a, b, d}, std::array<std::uint32_t, 3>{d, c, a}}) {
          U3D::Face f;
          for (int i = 0; i < 3; ++i) f.position[i] = f.normal[i] = t[i];
          f.texture = {t[0], t[1], t[2]};
          model->faces.push_back(f);
        }
      }
    floats = model->positions;
    floats.insert(floats.end(), model->normals.begin(), model->normals.end());
    floats.insert(floats.end(), model->layers[0].begin(), model->layers[0].end());
    std::uint32_t id = 0;
    scene.Add(U3D::kModelPalette, "Grid", &id);
    scene.SetResource(U3D::kModelPalette, id, std::move(model));
    auto node = std::make_unique<U3D::Node>(U3D::NodeKind::kModel);
    node->parent = 0;
    node->resource = id;
    scene.Add(U3D::kNodePalette, "Grid_node", &id);
    scene.SetResource(U3D::kNodePalette, id, std::move(node));
  }
};

Fixture& TheFixture() {
  static Fixture f;
  return f;
}

void BM_WriteMillionTriangleMesh(benchmark::State& state) {
  Fixture& f = TheFixture();
  std::vector<std::uint8_t> file;
  for (auto _ : state) {
    if (U3D::Failed(U3D::Write(f.scene, {}, &file))) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(file.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.size()));
}
BENCHMARK(BM_WriteMillionTriangleMesh)->Unit(benchmark::kMillisecond);

void BM_AnchorCompress2LevelOne(benchmark::State& state) {
  Fixture& f = TheFixture();
  const uLong size = uLong(f.floats.size() * sizeof(float));
  std::vector<Bytef> out(compressBound(size));
  for (auto _ : state) {
    uLongf n = uLongf(out.size());
    if (compress2(out.data(), &n, reinterpret_cast<const Bytef*>(f.floats.data()), size, 1) != Z_OK)
      state.SkipWithError("compress2 failed");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_AnchorCompress2LevelOne)->Unit(benchmark::kMillisecond);

// N group nodes below the root: the file is made of N small blocks; with
// one name for all (a pattern without wildcard) the writer makes N names.
template <bool kOneName>
void BM_WriteManyNodes(benchmark::State& state) {
  U3D::Scene scene;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    std::uint32_t id = 0;
    scene.Add(U3D::kNodePalette, kOneName ? std::string("N") : "node" + std::to_string(i), &id);
    auto node = std::make_unique<U3D::Node>(U3D::NodeKind::kGroup);
    node->parent = 0;
    scene.SetResource(U3D::kNodePalette, id, std::move(node));
  }
  std::vector<std::uint8_t> file;
  for (auto _ : state) {
    if (U3D::Failed(U3D::Write(scene, {}, &file))) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(file.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(BM_WriteManyNodes, false)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_WriteManyNodes, true)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
