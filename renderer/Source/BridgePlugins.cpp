#include "renderer/Source/BridgePlugins.h"

#include <cstring>

#include "base/byte_order.h"
#include "renderer/Source/ModelHost.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer/process/HostLink.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kPluginTag = Atlas::MakeFourCC("RPLG");
constexpr std::uint32_t kRequestRoom = kBridgeCommandRecordSize - kPlugRequestRecord;
static_assert(kRequestRoom == Bridge32::kModelRequestRoom);

// The marker is the address of this object.
const char gBridgeMarker = 0;

// The bridged run: the host's six header values (its copy of the instance
// data, its callback and context), kept apart from the renderer's header
// and sent back with each call; and what the running call's callbacks may
// read.
struct BridgeRun {
  std::uint32_t hostHeader[6] = {};
  bool hostHeaderKept = false;
  void* refcon = nullptr;
  const unsigned char* data = nullptr;  // the renderer's instance data
  std::uint64_t dataSize = 0;
};
BridgeRun gRun;

// The host's report in a reply: recorded, which also stops the run.
void TakeHostError(const unsigned char* command, std::int32_t number) {
  const auto code = static_cast<std::int32_t>(Atlas::LoadLE32(command + kBRErrorCode));
  if (code == 0) return;
  unsigned char text[256];
  std::memcpy(text, command + kBRErrorText, std::size_t(command[kBRErrorText]) + 1);
  UEPluginError(kPluginTag, code, number, text, nullptr);
}

// The 'PLUG' record: the link's, or inside a host (no link) one of our own
// that goes to the host's bridge client directly.
unsigned char* Command() {
  if (unsigned char* linked = GetBridgeCommandRecord()) return linked;
  alignas(8) static unsigned char own[kBridgeCommandRecordSize];
  return own;
}

// Sends the 'PLUG' record; false when the link is gone.
bool SendPlugin(unsigned char* command, std::int32_t* argument) {
  if (GetBridgeCommandRecord()) {
    const bool sent = SendBridgeCommand(kCmdPlugin, 0);
    *argument = GetBridgeArgument();
    return sent;
  }
  const std::uint32_t sub = Atlas::LoadLE32(command + kBRSubCode);
  if (sub == kPlugOpenLibrary || sub == kPlugCloseLibrary) {
    PluginLibraryExec(command);
    *argument = 0;
  } else {
    *argument = PluginExec(command, ServeBridgeCallback);
  }
  return true;
}

std::uint32_t Low(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// The 32-bit record of a carried selector; its size, or 0 for one that is not carried.
std::uint32_t PackRecord(std::uint32_t selector, const unsigned char* wide, unsigned char* narrow) {
  std::uint32_t size = 0;
  if (selector == kPlugIn_INIT || selector == kPlugIn_FINI) size = 24;
  else if (selector == kPlugIn_GENM) size = 32;
  else if (selector == kPlugIn_SETM) size = 816;
  else if (selector == kPlugIn_DESC) size = 284;
  else return 0;
  const auto& h = *reinterpret_cast<const PlugInCallHeader*>(wide);
  const std::uint32_t own[6] = {Low(h.data), static_cast<std::uint32_t>(h.dataSize), Low(h.secondData),
                                static_cast<std::uint32_t>(h.secondSize), Low(reinterpret_cast<void*>(h.callback)),
                                Low(h.refcon)};
  // 'INIT' starts the host's side afresh from the renderer's header.
  const std::uint32_t* values = gRun.hostHeaderKept && selector != kPlugIn_INIT ? gRun.hostHeader : own;
  for (int i = 0; i < 6; ++i) Atlas::StoreLE32(narrow + 4 * i, values[i]);
  std::memcpy(narrow + 24, wide + 48, size - 24);
  return size;
}

void UnpackRecord(std::uint32_t selector, const unsigned char* narrow, unsigned char* wide) {
  if (selector == kPlugIn_DESC) {
    std::memcpy(wide + 52, narrow + 28, 256);
    return;
  }
  for (int i = 0; i < 6; ++i) gRun.hostHeader[i] = Atlas::LoadLE32(narrow + 4 * i);
  gRun.hostHeaderKept = true;
  if (selector == kPlugIn_GENM) std::memcpy(wide + 48, narrow + 24, 8);
}

}  // namespace

bool IsBridgePluginHandle(const Atlas::SharedLibrary* handle) {
  return reinterpret_cast<const void*>(handle) == &gBridgeMarker;
}

void OpenBridgePlugin(const char* path, PlugInEntryProc* entry, Atlas::SharedLibrary** handle,
                      std::int32_t* status) {
  *entry = nullptr;
  *handle = nullptr;
  const auto turn = LockHostRecord();
  unsigned char* command = Command();
  const std::size_t length = path ? std::strlen(path) : 0;
  if (length == 0 || length >= kPlugPathRoom) {
    *status = 2;
    return;
  }
  gRun = BridgeRun{};
  Atlas::StoreLE32(command + kBRSubCode, kPlugOpenLibrary);
  Atlas::StoreLE32(command + kBRErrorCode, 0);
  Atlas::StoreLE32(command + kBRBody, 0);
  std::memcpy(command + kPlugPath, path, length + 1);
  std::int32_t argument = 0;
  if (!SendPlugin(command, &argument)) {
    *status = 2;
    return;
  }
  TakeHostError(command, 0);
  *status = static_cast<std::int32_t>(Atlas::LoadLE32(command + kBRBody));
  if (*status == 0) {
    *entry = BridgePluginEntry;
    *handle = reinterpret_cast<Atlas::SharedLibrary*>(const_cast<char*>(&gBridgeMarker));
  }
}

void CloseBridgePlugin(std::int32_t* status) {
  const auto turn = LockHostRecord();
  unsigned char* command = Command();
  gRun = BridgeRun{};
  Atlas::StoreLE32(command + kBRSubCode, kPlugCloseLibrary);
  Atlas::StoreLE32(command + kBRErrorCode, 0);
  Atlas::StoreLE32(command + kBRBody, 0);
  std::int32_t argument = 0;
  if (!SendPlugin(command, &argument)) return;
  TakeHostError(command, 0);
  const auto closed = static_cast<std::int32_t>(Atlas::LoadLE32(command + kBRBody));
  if (*status == 0) *status = closed;
}

std::int32_t BridgePluginEntry(std::uint32_t selector, std::uint32_t, void* record) {
  const auto turn = LockHostRecord();
  unsigned char* command = Command();
  auto* wide = static_cast<unsigned char*>(record);
  const auto& header = *static_cast<const PlugInCallHeader*>(record);
  const std::uint32_t size = PackRecord(selector, wide, command + kPlugRecord);
  if (size == 0) return 2;
  Atlas::StoreLE32(command + kBRSubCode, selector);
  Atlas::StoreLE32(command + kBRErrorCode, 0);
  Atlas::StoreLE32(command + kBRBody, size);
  Atlas::StoreLE64(command + kPlugInstance, reinterpret_cast<std::uintptr_t>(header.data));
  // Model data is served only on a model plug-in's context: another kind's
  // run (a flare's, whose callback is FlareHost) gets none.
  SetBridgeCall(header.callback == ModelHost ? header.refcon : nullptr, header.data,
                header.data && header.dataSize > 0 ? static_cast<std::uint64_t>(header.dataSize) : 0);
  SetBridgeCallHandler(ServeBridgeCallback);
  std::int32_t result = 0;
  const bool sent = SendPlugin(command, &result);
  SetBridgeCallHandler(nullptr);
  SetBridgeCall(header.refcon, nullptr, 0);
  if (!sent) return -2;
  TakeHostError(command, result);
  UnpackRecord(selector, command + kPlugRecord, wide);
  return result;
}

void SetBridgeCall(void* refcon, const void* data, std::uint64_t size) {
  gRun.refcon = refcon;
  gRun.data = static_cast<const unsigned char*>(data);
  gRun.dataSize = data ? size : 0;
}

std::int32_t ServeBridgeCallback(unsigned char* command) {
  const std::uint32_t code = Atlas::LoadLE32(command + kPlugRequestCode);
  const std::uint32_t size = Atlas::LoadLE32(command + kPlugRequestLength);
  if (code == kPlugModelMemory) {
    // The host names the address and the count: only bytes of the running
    // call's instance data are given out.
    const std::uint64_t address = Atlas::LoadLE64(command + kPlugRequestRecord);
    const auto start = reinterpret_cast<std::uintptr_t>(gRun.data);
    if (size < 1 || size > kPlugMemoryRoom || !gRun.data || address < start || address - start > gRun.dataSize ||
        size > gRun.dataSize - (address - start))
      return 3;
    std::memcpy(command + kPlugMemoryBytes, gRun.data + (address - start), size);
    return 0;
  }
  // Only the model-data requests a bridge carries, each at its own length:
  // the memory, 'ALOC' and 'EXUV' records hold pointers the host could aim
  // anywhere in this process, and the bridge answers those itself.
  const std::int32_t wanted = Bridge32::ModelRequestLength(code);
  if (wanted == -2) return 2;
  if (size > kRequestRoom || (wanted == -1 ? size < 4 : size != static_cast<std::uint32_t>(wanted))) return 3;
  // The handlers work on an aligned copy: the record's place in the block
  // is only 4-aligned, and the host may not change it meanwhile.
  alignas(8) static unsigned char block[kRequestRoom];
  std::memcpy(block, command + kPlugRequestRecord, size);
  std::memcpy(block, &gRun.refcon, sizeof gRun.refcon);
  const std::uint32_t replySize = Bridge32::ModelRecordReplySize(code);
  // The reply is copied only from what the handler points to.
  if (replySize != 0 && size >= 24) std::memset(block + 16, 0, 8);
  const std::int32_t result = ModelHost(code, size, block);
  std::memcpy(command + kPlugRequestRecord, block, size);
  if (result == 0 && replySize != 0 && size >= 24) {
    const void* reply = nullptr;
    std::memcpy(&reply, block + 16, sizeof reply);
    if (reply) std::memcpy(command + kPlugReply, reply, replySize);
  }
  return result;
}
