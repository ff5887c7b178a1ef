// Host-API calls as the renderer's plug-ins make them, each against its
// anchor (goal: at most 1.5 times it) and against the host function called
// in process:
// - a 32-bit plug-in's call through PluginBridge32 ('HAPI' to the bridge
//   client, carried out by HostAPI here), against a bare SOCK_SEQPACKET
//   ping-pong of the same byte counts between two processes;
// - the renderer process's forwarding of the same call on a shared record
//   with the link's semaphore hand-over to a host process that runs
//   HostAPI, against the bare hand-over pair.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/Source/host_api/BridgeClient.h"
#include "renderer/bench/bridge/ping_pong.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/process/HostApiForwarding.h"
#include "renderer/process/HostCallRecord.h"
#include "renderer/process/HostApiIndex.h"
#include "renderer/tests/plugins/host_calls_plugin.h"

// The host function the forwarded calls reach, found by name in this program.
extern "C" __attribute__((visibility("default"))) std::int32_t TW_GetRectWidth(const TW_Rect* rect) {
  return rect->right - rect->left;
}

namespace {

using Clock = std::chrono::steady_clock;

// The record TW_GetRectWidth({10, 20, 50, 80}) packs: the rectangle in slot 1.
std::vector<unsigned char> RectWidthRecord(std::uint32_t* length) {
  std::vector<unsigned char> record(kHostCallRecordSize);
  static const std::int32_t rect[4] = {10, 20, 50, 80};
  SetHostCallFunction(record.data(), kHostApi_GetRectWidth);
  SetHostCallArg(record.data(), 1, type_Rect, static_cast<const void*>(rect));
  SetHostCallArg(record.data(), 2, type_End, std::uint64_t(0));
  HostCallPlaces places;
  std::int32_t result = 0;
  SendHostCall(record.data(), [](unsigned char*, std::int32_t* r) { return *r = 0, true; }, &places, &result);
  *length = places.offset[2];
  return record;
}


// Seconds per HostAPI call of a packed TW_GetRectWidth record, in process.
double InProcessSeconds(int rounds) {
  std::uint32_t length = 0;
  const std::vector<unsigned char> packed = RectWidthRecord(&length);
  std::vector<unsigned char> record = packed;
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(record.data(), packed.data(), length);
    benchmark::DoNotOptimize(HostAPI(record.data()));
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / rounds;
}

void BM_BridgedHostCall(benchmark::State& state) {
  BridgeClient client;
  std::string reason;
  if (client.Open(BRIDGE32_PATH, HOST_CALLS_PLUGIN_PATH, &reason) != 0) {
    state.SkipWithError(("the bridge did not open the plug-in: " + reason).c_str());
    return;
  }
  BridgeRelay relay;
  std::uint32_t replied = 0;
  relay.hostApi = [&replied](unsigned char* record, std::uint32_t length, std::uint32_t* reply) {
    *reply = replied = length;
    return HostAPI(record);
  };
  unsigned char header[32] = {};
  std::int32_t code = 0;
  unsigned char text[256];
  BridgeFailure failure;
  const auto start = Clock::now();
  for (auto _ : state) {
    if (client.Call(Atlas::MakeFourCC("GENM"), header, 32, 0, relay, &code, text, &failure) != 0) {
      state.SkipWithError("the plug-in's calls failed");
      break;
    }
  }
  const double calls = static_cast<double>(state.iterations()) * kHostCallsPerGenerate;
  const double perCall = std::chrono::duration<double>(Clock::now() - start).count() / (calls > 0 ? calls : 1);
  client.Close();
  state.SetItemsProcessed(static_cast<std::int64_t>(calls));
  // The anchor: the same datagrams ('HAPI' out, 'ANSW' back) without the bridge.
  const double anchor = PingPongSeconds(16 + replied, 16 + 8 + replied, 20000);
  const double inProcess = InProcessSeconds(200000);
  state.counters["call_ns"] = perCall * 1e9;
  state.counters["anchor_ns"] = anchor * 1e9;
  state.counters["ratio_to_anchor"] = perCall / anchor;  // goal: at most 1.5
  state.counters["ratio_to_in_process"] = perCall / inProcess;
}
BENCHMARK(BM_BridgedHostCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The link's shape: a record in shared memory, and a host process woken by
// one named semaphore that answers through the other.
struct SharedRecordHost {
  static constexpr std::uint32_t kQuit = 0xFFFFFFFFu, kBare = 0xFFFFFFFEu;
  unsigned char* block = nullptr;  // the record, then the result word
  BridgeSemaphore host, client;
  std::string hostName, clientName;
  pid_t child = 0;

  SharedRecordHost() {
    block = static_cast<unsigned char*>(
        mmap(nullptr, kHostCallRecordSize + 8, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    hostName = "BenchHost" + std::to_string(getpid());
    clientName = "BenchClient" + std::to_string(getpid());
    if (block == MAP_FAILED || !host.Create(hostName.c_str()) || !client.Create(clientName.c_str()))
      throw std::runtime_error("no shared record");
    child = fork();
    if (child == 0) {
      for (;;) {
        host.Wait();
        const std::uint32_t what = Atlas::LoadLE32(block);
        if (what == kQuit) _exit(0);
        const std::int32_t result = what == kBare ? 0 : HostAPI(block);
        Atlas::StoreLE32(block + kHostCallRecordSize, static_cast<std::uint32_t>(result));
        client.Signal();
      }
    }
  }
  ~SharedRecordHost() {
    Atlas::StoreLE32(block, kQuit);
    host.Signal();
    waitpid(child, nullptr, 0);
    BridgeSemaphore::Unlink(hostName.c_str());
    BridgeSemaphore::Unlink(clientName.c_str());
    munmap(block, kHostCallRecordSize + 8);
  }
  std::int32_t HandOver() {
    host.Signal();
    client.Wait();
    return static_cast<std::int32_t>(Atlas::LoadLE32(block + kHostCallRecordSize));
  }
};

SharedRecordHost* gSharedHost = nullptr;

void BM_ForwardedHostCall(benchmark::State& state) {
  SharedRecordHost shared;
  gSharedHost = &shared;
  ForwardingChannel() = HostCallChannel{[] { return gSharedHost->block; },
                                        [](unsigned char*, std::int32_t* result) {
                                          *result = gSharedHost->HandOver();
                                          return true;
                                        }};
  const TW_Rect rect{10, 20, 50, 80};
  const auto start = Clock::now();
  for (auto _ : state) {
    const std::int32_t width =
        ForwardHostCall<FindHostCall("GetRectWidth"), std::int32_t>([] { return std::int32_t(0); }, &rect);
    if (width != 40) {
      state.SkipWithError("the host did not answer 40");
      break;
    }
  }
  const double perCall = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
  ForwardingChannel() = HostCallChannel{};
  constexpr int kRounds = 20000;
  const auto bare = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    Atlas::StoreLE32(shared.block, SharedRecordHost::kBare);
    shared.HandOver();
  }
  const double anchor = std::chrono::duration<double>(Clock::now() - bare).count() / kRounds;
  gSharedHost = nullptr;
  state.counters["call_ns"] = perCall * 1e9;
  state.counters["anchor_ns"] = anchor * 1e9;
  state.counters["ratio_to_anchor"] = perCall / anchor;  // goal: at most 1.5
  state.counters["ratio_to_in_process"] = perCall / InProcessSeconds(200000);
}
BENCHMARK(BM_ForwardedHostCall)->UseRealTime();

}  // namespace
