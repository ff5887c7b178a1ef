// A 256 x 256 image of cubes into a host that only counts, against writing
// the same vertex and face blocks straight into a vector (the goal: within
// 3x).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

#include "animator/media/vid_engine.h"
#include "animator/media/vid_engine_img.h"
#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "plugins/grains/record/grains_params.h"
#include "plugins/grains/source/grains_state.h"
#include "plugins/kit/tests/host/bench_iterations.h"
#include "plugins/kit/tests/host/instance_blocks.h"

namespace {

namespace fs = std::filesystem;

// One global instance holds both the blocks and the counts, because the callback Answer is a plain
// function and gets no pointer to a host.
struct CountingHost : InstanceBlocks {
  std::int64_t vertices = 0, faces = 0;
} gHost;

// Vertex indexes are handed out from 1 upward, since the count is raised before it is stored.
// Requests not named here succeed with 0 and do nothing.
std::int32_t Answer(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_ALOC: return gHost.Allocate(block);
    case kHost_ADDV: static_cast<HostAddVertexBlock*>(block)->index = std::int32_t(++gHost.vertices); return 0;
    case kHost_ADDF: ++gHost.faces; return 0;
    // As the program does: the time of its next update, not yet reached.
    case kHost_STAT: static_cast<HostStatusBlock*>(block)->nextUpdate = 1; return 0;
    default: return 0;
  }
}

// The built module, as the renderer loads it.
PlugInEntryProc Plugin() {
  // Loaded once and never closed, so the entry stays valid for the whole run. A missing library
  // and a missing symbol both give null, which Prepare turns into a failure.
  static PlugInEntryProc entry = [] {
    void* library = dlopen(TIDWELL_64_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    return library ? reinterpret_cast<PlugInEntryProc>(dlsym(library, "Main")) : nullptr;
  }();
  return entry;
}

template <class R>
void Fill(R& record) {
  gHost.Fill(record, Answer);
}

// The image beside a plug-in home of its own, and an instance that read it.
bool Prepare() {
  // Runs once per process, and a failure is remembered as well: later calls get the same answer
  // without a second try.
  static bool ready = [] {
    Atlas::FS_CreateFileTypeRegistry();
    Atlas::FS_CreateFolderRegistry();
    Atlas::FS_RegisterStandardFolders();
    // The process id keeps runs side by side out of each other's folder. Being static, the path
    // can be used by the exit handler without a capture, and as the handler is registered after
    // the path is built, it runs before the path is destroyed.
    static const fs::path home = fs::temp_directory_path() / ("grains-bench-" + std::to_string(::getpid()));
    fs::create_directories(home);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(home, ignored);
    });
    PluginHostSetHomeDirectory(Atlas::FS_Locator(home.c_str()));
    {
      // The inner block destroys the writer before the plug-in opens the file.
      VideoImage::Vid_EngineIMG writer(Atlas::FS_Locator((home / "clip.img").c_str()), VideoImage::kVid_Write);
      std::vector<std::uint32_t> pixels(256 * 256);
      // Spreads the colours so that neighbouring pixels differ, with the top byte fixed at 255.
      // For i = 1 the product is 0x9E3779B1, shifted to 0x9E3779, and the pixel becomes
      // 0xFF9E3779.
      for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
      writer.BeginWrite(256, 256, 32, 0.0f);
      writer.WriteRows(pixels.data(), 256, 256 * 4);
      writer.EndWrite();
    }
    if (!Plugin()) return false;
    PlugInPlainRecord init{};
    Fill(init);
    if (Plugin()(kPlugIn_INIT, sizeof init, &init) != 0) return false;
    // Has to follow INIT, which makes the settings block that the name is written into.
    std::strcpy(reinterpret_cast<ImageGrainsParams*>(gHost.data.data())->fileName, "clip");
    PlugInSetModelRecord setm{};
    // Identity matrices: the entries 0, 5, 10 and 15 are the diagonal of a 4 x 4.
    for (auto& m : setm.matrix)
      for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
    Fill(setm);
    return Plugin()(kPlugIn_SETM, sizeof setm, &setm) == 0;
  }();
  return ready;
}

void GrainsOfCubes(benchmark::State& state) {
  if (!Prepare()) {
    state.SkipWithError("the image could not be read");
    return;
  }
  // The count runs on over repeated calls of this function, so the average per iteration is taken
  // from the difference.
  const std::int64_t before = gHost.vertices;
  for (auto _ : state) {
    PlugInGenerateModelRecord genm{};
    Fill(genm);
    benchmark::DoNotOptimize(Plugin()(kPlugIn_GENM, sizeof genm, &genm));
  }
  state.counters["vertices"] = double(gHost.vertices - before) / double(state.iterations());
}
BENCHMARK(GrainsOfCubes)->Apply(BenchIterationsFromEnvironment)->Unit(benchmark::kMillisecond);

// The same number of blocks, written without the plug-in's work.
void TheSameBlocksIntoAVector(benchmark::State& state) {
  std::vector<HostAddVertexBlock> vertices;
  std::vector<HostAddFaceBlock> faces;
  for (auto _ : state) {
    // Clearing keeps the capacity, so from the second iteration on the vectors no longer grow.
    vertices.clear();
    faces.clear();
    for (int pixel = 0; pixel < 256 * 256; ++pixel) {
      // 65536 pixels with 20 vertices and 5 faces each make 1310720 vertex blocks and 327680 face
      // blocks.
      for (int v = 0; v < 20; ++v) {
        HostAddVertexBlock b{};
        b.position[0] = pixel;
        b.position[1] = v;
        vertices.push_back(b);
      }
      for (int f = 0; f < 5; ++f) {
        HostAddFaceBlock b{};
        b.vertexCount = 4;
        b.index[0] = pixel * 20 + f;
        faces.push_back(b);
      }
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(faces.data());
  }
}
BENCHMARK(TheSameBlocksIntoAVector)->Apply(BenchIterationsFromEnvironment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
