// Cost of a shader call per sample: ShaderShade of a colour shader against
// calling its TWShaderShade directly with the same prepared record, in the
// same run, at 1 and 16 threads.  The parallel-safe library takes no lock,
// so ShaderShade should stay within twice the direct call; the library that
// is not marked safe serialises its callers and is reported beside it.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <cstring>
#include <string>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/ShaderShading.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/shaders/probe_shader.h"

namespace {

constexpr int kSamples = 1 << 16;

// An opened instance of the library without the control stream: what
// ShaderSetup and ShaderOpen leave for a colour shader.
struct Shader {
  ShaderConnection connection;
  GroupRec group{};
  std::vector<unsigned char> block;
  ShaderInstance* instance = nullptr;
  std::vector<GroupAttributes> attributes;
  std::vector<ShaderVarsRec> samples;

  bool Make(const std::string& library, int threads) {
    UEInitialize();
    InitMemory(1ull << 30);
    gRenderScene = RenderScene{};
    RendererPreferences().threadCount = threads;
    ShaderInitialize();
    const std::string path = std::string(TEST_SHADER_DIR) + "/" + library + "_64.so";
    if (TWShaderOpenConnection(path.c_str(), &connection) != 0) return false;
    IdentityMatrix4(&group.modelToCamera);
    IdentityMatrix4(&group.cameraToModel);
    ProbeParameters p;
    p.flags = kShaderColourResult;
    p.colour[1] = 1;
    block.assign(sizeof(ShaderInstance) + sizeof p, 0);
    instance = reinterpret_cast<ShaderInstance*>(block.data());
    instance->head = GroupAttachment{kAttachShader, static_cast<std::uint32_t>(block.size()), nullptr};
    instance->connection = &connection;
    instance->threadCount = threads;
    instance->threadRecords = static_cast<ShaderCallRecord*>(AllocateMemoryBlock(threads * sizeof(ShaderCallRecord)));
    std::memset(static_cast<void*>(instance->threadRecords), 0, threads * sizeof(ShaderCallRecord));
    instance->amount = 1;
    instance->dataSize = sizeof p;
    std::memcpy(instance->Data(), &p, sizeof p);
    ShaderCallRecord& r = instance->threadRecords[0];
    r.amount = 1;
    r.placement[0] = r.placement[5] = r.placement[10] = r.placement[15] = 1;
    r.resultFlags = kShaderColourResult;
    CopyShaderThreads(instance);
    ShaderOpen(&group, instance);
    attributes.assign(threads, GroupAttributes{});
    samples.assign(threads, ShaderVarsRec{});
    for (int t = 0; t < threads; ++t) {
      samples[t].attributes = &attributes[t];
      samples[t].group = &group;
      samples[t].threadIndex = static_cast<std::uint32_t>(t);
      samples[t].normal[2] = 1;
    }
    return instance->opened == 1;
  }
  ~Shader() {
    if (instance) ShaderClose(instance);
    TWShaderCloseConnection(&connection);
  }
};

void Run(benchmark::State& state, const char* library, bool direct) {
  const int threads = static_cast<int>(state.range(0));
  Shader s;
  if (!s.Make(library, threads)) {
    state.SkipWithError("the test shader did not open");
    return;
  }
  ShaderInstance* instance = s.instance;
  TWShaderShadeProc shade = s.connection.shade;
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int i = 0; i < kSamples; ++i) {
      const int t = omp_get_thread_num();
      ShaderVarsRec& v = s.samples[t];
      if (direct) {
        ShaderCallRecord& r = instance->threadRecords[t];
        r.sample = &v;
        shade(&r);
      } else {
        ShaderShade(instance, &v);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_ShaderShadeParallelSafe(benchmark::State& state) { Run(state, "probe_safe", false); }
void BM_DirectShadeParallelSafe(benchmark::State& state) { Run(state, "probe_safe", true); }
void BM_ShaderShadeSerialised(benchmark::State& state) { Run(state, "probe", false); }

BENCHMARK(BM_ShaderShadeParallelSafe)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_DirectShadeParallelSafe)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_ShaderShadeSerialised)->Arg(1)->Arg(16)->UseRealTime();

}  // namespace
