// A 10,000-vertex cloth frame appended to a baked file (the second frame,
// whose unchanging chunks are references) and read back, through a host
// stream over memory, beside memcpy of the frame's bytes: each should stay
// within 20 copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/abi/host_api.h"
#include "plugins/cloth/baked_file.h"
#include "plugins/cloth/bench/bench_call.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/kit/matrix_utils.h"

namespace {

// The benchmarks write and read cloth frames through WriteBakedFrame and ReadBakedFrame, whose
// stream calls end in the TW_ functions below, working on one byte vector and one position.
// FirstFrame must run before a timed loop: it empties the file, stores frame 0 and leaves the mesh
// and the global frame number ready for frame 1. The bytes past the size it returns are then frame
// 1, which the copy benchmark moves with plain memcpy for comparison.
constexpr int kSide = 100;

// The one file: the host streams of the benchmark all stand over it.
std::vector<std::uint8_t> gFile;
// Shared by all streams, so only one can be in use at a time.
std::int32_t gPosition = 0;
TW_Stream FileStream() {
  // Each open starts at the beginning, whatever position the last stream left.
  gPosition = 0;
  return reinterpret_cast<TW_Stream>(&gFile);
}

ObjectMesh ClothFrame() {
  ObjectMesh mesh;
  SetIdentity(mesh.groupBlock.placement);
  SetIdentity(mesh.groupBlock.placementAgain);
  SetIdentity(mesh.linkTransform);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      MeshVertex& v = *mesh.vertices.ElemNew();
      v.x = float(x), v.y = 0, v.z = float(y);
    }
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      const int a = y * kSide + x;
      // Two triangles share the diagonal from a; the first quad gives 0, 1, 101 and 0, 101, 100,
      // counted from zero.
      for (const std::array<int, 3>& t : {std::array<int, 3>{a, a + 1, a + kSide + 1}, {a, a + kSide + 1, a + kSide}}) {
        MeshFacet& f = *mesh.facets.ElemNew();
        f.cornerCount = 3;
        std::copy(t.begin(), t.end(), f.corners);
      }
    }
  return mesh;
}

// The file with frame 0 and returns its size; the mesh moved for frame 1.
std::size_t FirstFrame(ObjectMesh& mesh) {
  gFile.clear();
  // The frame number is global state, so it has to be set before the write it applies to.
  ModelTransformState::Get().frame = 0;
  WriteBakedFrame(FileStream(), mesh);
  for (std::int32_t i = 0; i < mesh.vertices.Count(); ++i) mesh.vertices.At(i).y += 1;
  ModelTransformState::Get().frame = 1;
  return gFile.size();
}

}  // namespace

extern "C" {
int32_t TW_ReadStream(TW_Stream, void* buffer, int32_t* count) {
  // A read past the end is cut short and still succeeds: with 100 bytes, position 90 and 16 asked
  // for, count comes back as 10.
  const int32_t n = std::max(0, std::min(*count, int32_t(gFile.size()) - gPosition));
  std::memcpy(buffer, gFile.data() + gPosition, std::size_t(n));
  gPosition += n;
  *count = n;
  return 0;
}
int32_t TW_WriteStream(TW_Stream, const void* buffer, int32_t* count) {
  const std::size_t end = std::size_t(gPosition) + std::size_t(*count);
  // Grows only past the end, so writing over earlier bytes keeps what follows them.
  if (gFile.size() < end) gFile.resize(end);
  std::memcpy(gFile.data() + gPosition, buffer, std::size_t(*count));
  gPosition = int32_t(end);
  return 0;
}
int32_t TW_SetStreamPosition(TW_Stream, int32_t position) {
  // The size itself is a valid position, which is where an append begins.
  if (position < 0 || std::size_t(position) > gFile.size()) return -1;
  gPosition = position;
  return 0;
}
int32_t TW_GetStreamPosition(TW_Stream) { return gPosition; }
int32_t TW_GetStreamSize(TW_Stream) { return int32_t(gFile.size()); }
void TW_CloseStream(TW_Stream) {}
}

static void BM_WriteBakedFrame(benchmark::State& state) {
  RunInCall([&] {
    ObjectMesh mesh = ClothFrame();
    const std::size_t first = FirstFrame(mesh);
    for (auto _ : state) {
      // Cuts off the frame the last iteration appended, so each pass appends to a file of the same
      // size.
      gFile.resize(first);
      benchmark::DoNotOptimize(WriteBakedFrame(FileStream(), mesh));
    }
    state.counters["frame bytes"] = double(gFile.size() - first);
  });
}
BENCHMARK(BM_WriteBakedFrame)->Unit(benchmark::kMicrosecond);

static void BM_ReadBakedFrame(benchmark::State& state) {
  RunInCall([&] {
    ObjectMesh mesh = ClothFrame();
    FirstFrame(mesh);
    WriteBakedFrame(FileStream(), mesh);
    for (auto _ : state) benchmark::DoNotOptimize(ReadBakedFrame(FileStream(), 0, 0));
  });
}
BENCHMARK(BM_ReadBakedFrame)->Unit(benchmark::kMicrosecond);

static void BM_CopyFrameBytes(benchmark::State& state) {
  RunInCall([&] {
    ObjectMesh mesh = ClothFrame();
    const std::size_t first = FirstFrame(mesh);
    WriteBakedFrame(FileStream(), mesh);
    // Allocated ahead of the loop, so only the copy is timed.
    std::vector<std::uint8_t> to(gFile.size() - first);
    for (auto _ : state) {
      std::memcpy(to.data(), gFile.data() + first, to.size());
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(BM_CopyFrameBytes)->Unit(benchmark::kMicrosecond);
