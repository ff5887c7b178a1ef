// A host-API call of a 32-bit plug-in through PluginBridge32 ('HAPI' to the
// bridge client, carried out by HostAPI here) against the anchor of a bare
// SOCK_SEQPACKET ping-pong of the same byte counts between two processes,
// and against the host function called in process.  Goal: the bridged call
// costs at most 1.5 times the anchor.
#include <benchmark/benchmark.h>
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
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/process/HostCallRecord.h"
#include "renderer/process/HostApiIndex.h"
#include "renderer/tests/plugins/host_calls_plugin.h"

// The host function the forwarded calls reach, found by name in this program.
extern "C" __attribute__((visibility("default"))) std::int32_t TW_GetRectWidth(const std::int32_t* rect) {
  return rect[2] - rect[0];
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

// Seconds per round trip of a bare ping-pong: `request` bytes there and
// `answer` bytes back, between this process and a child.
double PingPongSeconds(std::size_t request, std::size_t answer, int rounds) {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0) throw std::runtime_error("socketpair");
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::vector<unsigned char> buffer(65536);
    while (recv(ends[1], buffer.data(), buffer.size(), 0) > 0) send(ends[1], buffer.data(), answer, 0);
    _exit(0);
  }
  close(ends[1]);
  std::vector<unsigned char> out(request), in(65536);
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) {
    send(ends[0], out.data(), out.size(), 0);
    recv(ends[0], in.data(), in.size(), 0);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  close(ends[0]);
  waitpid(child, nullptr, 0);
  return seconds / rounds;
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

}  // namespace
