// Model callbacks ('ADDV') of a 32-bit plug-in through PluginBridge32 ('MDAT'
// to the bridge client, served by ModelHost as the renderer serves a bridged
// plug-in in its own process), against ModelHost called directly with the
// same record, and against the anchor of a bare SOCK_SEQPACKET ping-pong of
// the same byte counts per callback.  Goal: a 'GENM' of 10,000 vertices
// costs at most 3 times the anchor times its callbacks.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/fourcc.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/GroupSetup.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/ModelHost.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/host_api/BridgeClient.h"
#include "renderer/bench/bridge/ping_pong.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/plugins/host_calls_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;

// A clean scene, with one group at a time that receives the vertices.
class ModelScene {
 public:
  ModelScene() {
    UEInitialize();
    InitMemory(1ull << 30);
    FillByteToUnitTable();
    InitJobDefaults();
    gRenderScene = RenderScene{};
    gRenderScene.frameWindow = FrameWindow{-240, -320, 240, 320};
    gRenderScene.camera.projection.focal = 100;
    gRenderScene.camera.projection.inverseFocal = 0.01;
  }
  ~ModelScene() {
    ReleasePluginTempBlocks();
    PurgeMemoryBlocks(nullptr);
    PurgeTempBlocks(nullptr);
  }
  // A fresh output group, so that every round starts alike.
  ModelPluginContext* Fresh() {
    GroupRec* g = InitGroup(-1, nullptr, true);
    g->flags |= kGroupPrepare;
    context_ = ModelPluginContext{};
    context_.source = context_.output = g;
    return &context_;
  }

 private:
  ModelPluginContext context_;
};


void BM_BridgedGridGenerate(benchmark::State& state) {
  ModelScene scene;
  BridgeClient client;
  std::string reason;
  if (client.Open(BRIDGE32_PATH, GRID_PLUGIN_PATH, &reason) != 0) {
    state.SkipWithError(("the bridge did not open the plug-in: " + reason).c_str());
    return;
  }
  ModelPluginContext* context = nullptr;
  std::uint32_t requestLength = 0;
  BridgeRelay relay;
  relay.modelData = [&](std::uint32_t code, unsigned char* x, std::uint32_t length, std::uint32_t* reply) {
    *reply = requestLength = length;
    std::memcpy(x, &context, sizeof context);  // the run's refcon
    return ModelHost(code, length, x);
  };
  unsigned char header[32] = {};
  std::int32_t code = 0;
  unsigned char text[256];
  BridgeFailure failure;
  double seconds = 0;
  for (auto _ : state) {
    context = scene.Fresh();
    const auto start = Clock::now();
    if (client.Call(Atlas::MakeFourCC("GENM"), header, 32, 0, relay, &code, text, &failure) != 0) {
      state.SkipWithError("the plug-in's callbacks failed");
      break;
    }
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
  }
  client.Close();
  const double callbacks = static_cast<double>(state.iterations()) * kGridVertices;
  const double perCallback = seconds / (callbacks > 0 ? callbacks : 1);

  // The same record handed to ModelHost directly.
  context = scene.Fresh();
  HostAddVertexBlock v{};
  v.refcon = context;
  const auto direct = Clock::now();
  for (int i = 0; i < kGridVertices; ++i) {
    v.position[0] = i % 100;
    ModelHost(kHost_ADDV, sizeof v, &v);
  }
  const double perDirect = std::chrono::duration<double>(Clock::now() - direct).count() / kGridVertices;
  // 'MDAT' out and 'ANSW' back, without the bridge.
  const double anchor = PingPongSeconds(16 + 8 + requestLength, 16 + 8 + requestLength, 20000);
  state.SetItemsProcessed(static_cast<std::int64_t>(callbacks));
  state.counters["callback_ns"] = perCallback * 1e9;
  state.counters["anchor_ns"] = anchor * 1e9;
  state.counters["ratio_to_anchor"] = perCallback / anchor;  // goal: at most 3
  state.counters["ratio_to_direct"] = perCallback / perDirect;
}
BENCHMARK(BM_BridgedGridGenerate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
