// Parsing a 50 MB binary 7500 file of compressed arrays, against zlib's own
// inflate of the same arrays in the same run: the reader should reach at
// least half of the anchor's bytes a second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <random>

#include "base/fbx/fbx_read.h"
#include "base/fbx/tests/support/fbx_test_writer.h"

namespace {

using namespace Atlas;
using namespace Atlas::FbxTest;

constexpr std::size_t kArrays = 16;
constexpr std::size_t kDoubles = 420000;  // per array: some 3.3 MB inflated, about 3 MB compressed

// Vertex-like values: a smooth surface with noise in the low bits, as real
// meshes compress.
const std::vector<std::vector<double>>& Arrays() {
  static const std::vector<std::vector<double>> arrays = [] {
    std::mt19937_64 random(7);
    std::vector<std::vector<double>> out(kArrays);
    for (std::size_t a = 0; a < kArrays; ++a) {
      out[a].resize(kDoubles);
      for (std::size_t i = 0; i < kDoubles; ++i)
        out[a][i] = std::sin(0.001 * static_cast<double>(i + a)) * 100.0 + static_cast<double>(random() % 1000) * 1e-6;
    }
    return out;
  }();
  return arrays;
}

const std::vector<std::uint8_t>& File() {
  static const std::vector<std::uint8_t> file = [] {
    FbxNode root;
    FbxNode objects = Node("Objects");
    for (std::size_t a = 0; a < kArrays; ++a)
      objects.children.push_back(Node("Geometry", {Int(static_cast<std::int64_t>(a)), Text("Geometry::Mesh"), Text("Mesh")},
                                      {Node("Vertices", {Reals(Arrays()[a])})}));
    root.children.push_back(std::move(objects));
    return WriteBinary(root, 7500, true);
  }();
  return file;
}

const std::vector<std::vector<Bytef>>& Streams() {
  static const std::vector<std::vector<Bytef>> streams = [] {
    std::vector<std::vector<Bytef>> out;
    for (const auto& a : Arrays()) {
      uLongf n = compressBound(a.size() * 8);
      std::vector<Bytef> z(n);
      compress2(z.data(), &n, reinterpret_cast<const Bytef*>(a.data()), a.size() * 8, 6);
      z.resize(n);
      out.push_back(std::move(z));
    }
    return out;
  }();
  return streams;
}

void ParseBinary7500(benchmark::State& state) {
  const auto& file = File();
  for (auto _ : state) benchmark::DoNotOptimize(FbxParse(file));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrays * kDoubles * 8));
  state.counters["file_mb"] = static_cast<double>(file.size()) / 1e6;
}

void ZlibInflateAnchor(benchmark::State& state) {
  const auto& streams = Streams();
  std::vector<double> out(kDoubles);
  for (auto _ : state)
    for (const auto& z : streams) {
      uLongf n = kDoubles * 8;
      uncompress(reinterpret_cast<Bytef*>(out.data()), &n, z.data(), z.size());
      benchmark::DoNotOptimize(out.data());
    }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArrays * kDoubles * 8));
}

BENCHMARK(ZlibInflateAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseBinary7500)->Unit(benchmark::kMillisecond);

}  // namespace
