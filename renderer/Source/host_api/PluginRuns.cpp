// Plug-in runs for the renderer process.  The process loads every 64-bit
// plug-in itself; a plug-in that has only a 32-bit build runs in the 32-bit
// bridge process, which this host starts beside itself and drives: each
// selector goes on to the bridge, and the bridge's requests during a call
// go back to the renderer process ('PCMD') or run here.
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "plugins/abi/plugin_records.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/host_api/BridgeClient.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer/process/HostApiIndex.h"

namespace {

BridgeWaitHook gWaitHook = nullptr;

// The user's stop, the slave's abort or a SIGTERM, asked while the bridge is waited for.
bool AbortRequested() {
  const bool asked = gWaitHook && gWaitHook();
  return asked || HostRecordGet32(kHRAbortRequest) != 0;
}

BridgeClient& Client() {
  static BridgeClient& client = []() -> BridgeClient& {
    static BridgeClient c;
    c.SetAbortCheck(AbortRequested);
    return c;
  }();
  return client;
}

// Beside the running program: the host record's program path names the
// renderer folder, where no program is installed.
std::string BridgeProgram() {
  std::string folder;
  if (!GetAppPath(&folder)) return {};
  return folder + "PluginBridge32";
}

bool Carried(std::uint32_t selector) {
  return selector == kPlugIn_INIT || selector == kPlugIn_FINI || selector == kPlugIn_GENM ||
         selector == kPlugIn_SETM || selector == kPlugIn_DESC;
}

// The bridge's requests go to the renderer process through the call-client
// operation, on the request area of the running 'PLUG' record.
BridgeRelay RelayThrough(unsigned char* record, PluginCallbackServer serve) {
  BridgeRelay relay;
  const HostCallFunction host = GetHostCallFunction();
  // One callback on the record's request area, answered by the renderer.
  const auto call = [host, serve](std::uint32_t code, unsigned char* r) {
    return serve ? serve(r) : host(code, r);
  };
  const bool reachable = serve || host;
  relay.memory = [record, call, reachable](std::uint64_t address, std::uint32_t count, unsigned char* out) {
    if (!reachable) return 3;
    Atlas::StoreLE32(record + kPlugRequestCode, kPlugModelMemory);
    Atlas::StoreLE32(record + kPlugRequestLength, count);
    Atlas::StoreLE64(record + kPlugRequestRecord, address);
    const std::int32_t result = call(kCmdCallback, record);
    if (result == 0) std::memcpy(out, record + kPlugMemoryBytes, count);
    return result;
  };
  relay.modelData = [record, call, reachable](std::uint32_t code, unsigned char* x, std::uint32_t length,
                                              std::uint32_t* reply) {
    *reply = length;
    if (!reachable) return 2;
    Atlas::StoreLE32(record + kPlugRequestCode, code);
    Atlas::StoreLE32(record + kPlugRequestLength, length);
    std::memcpy(record + kPlugRequestRecord, x, length);
    const std::int32_t result = call(kCmdCallback, record);
    const std::uint32_t recordSize = Bridge32::ModelRecordReplySize(code);
    if (result == 0 && recordSize != 0) *reply = 24 + recordSize;
    std::memcpy(x, record + kPlugRequestRecord, *reply);
    return result;
  };
  relay.status = [](unsigned char* status) { return DoStatus(Bridge32::kStatusRecordSize, status); };
  relay.hostApi = [](unsigned char* callRecord, std::uint32_t length, std::uint32_t* reply) {
    // Outputs lie where packing put them, before the end marker's data; only
    // a resource's bytes come behind it.
    *reply = Atlas::LoadLE32(callRecord) == kHostApiGetResource ? Bridge32::kHostCallRoom : length;
    try {
      return HostAPI(callRecord);
    } catch (const HostApiUnknownCommand&) {
      return 0;
    }
  };
  relay.abortRequested = AbortRequested;
  return relay;
}

void StoreError(unsigned char* record, std::int32_t code, const unsigned char text[256]) {
  Atlas::StoreLE32(record + kBRErrorCode, static_cast<std::uint32_t>(code));
  std::memcpy(record + kBRErrorText, text, std::size_t(text[0]) + 1);
}

}  // namespace

void SetBridgeWaitHook(BridgeWaitHook hook) { gWaitHook = hook; }

void EndPluginRuns() { Client().Close(); }

void PluginLibraryExec(unsigned char* record) {
  const std::uint32_t sub = Atlas::LoadLE32(record + kBRSubCode);
  if (sub == kPlugCloseLibrary) {
    Atlas::StoreLE32(record + kBRBody, static_cast<std::uint32_t>(Client().Close()));
    return;
  }
  // The path ends inside its 260 bytes, or the library does not open.
  const char* path = reinterpret_cast<const char*>(record + kPlugPath);
  const std::size_t length = strnlen(path, kPlugPathRoom);
  std::int32_t status = 2;
  if (length > 0 && length < kPlugPathRoom) {
    std::string reason;
    status = Client().Open(BridgeProgram(), std::string(path, length), &reason);
  }
  Atlas::StoreLE32(record + kBRBody, static_cast<std::uint32_t>(status));
}

std::int32_t PluginExec(unsigned char* record) { return PluginExec(record, nullptr); }

std::int32_t PluginExec(unsigned char* record, PluginCallbackServer serve) {
  const std::uint32_t selector = Atlas::LoadLE32(record + kBRSubCode);
  BridgeClient& client = Client();
  if (client.Stopped()) return kBridgeStopped;
  if (!Carried(selector)) return 2;
  const std::uint32_t size = Atlas::LoadLE32(record + kBRBody);
  if (size > Bridge32::kPluginRecordRoom) return 3;
  const std::uint64_t instance = Atlas::LoadLE64(record + kPlugInstance);
  // The record travels apart from the request area, which the call's
  // requests overwrite.
  static unsigned char copy[Bridge32::kPluginRecordRoom];
  std::memcpy(copy, record + kPlugRecord, size);
  std::int32_t errorCode = 0;
  unsigned char text[256] = {0};
  BridgeFailure failure;
  const std::int32_t result =
      client.Call(selector, copy, size, instance, RelayThrough(record, serve), &errorCode, text, &failure);
  if (result == kBridgeStopped) {
    // The renderer process records the report, which stops its run.
    if (failure.code != 0) {
      const std::size_t n = failure.text.size() < 255 ? failure.text.size() : 255;
      text[0] = static_cast<unsigned char>(n);
      std::memcpy(text + 1, failure.text.data(), n);
      StoreError(record, failure.code, text);
    }
    return result;
  }
  std::memcpy(record + kPlugRecord, copy, size);
  if (errorCode != 0) StoreError(record, errorCode, text);
  return result;
}
