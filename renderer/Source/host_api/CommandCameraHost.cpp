/*
 * Routes a command by its code to the host function that carries it out, with the record serving
 * for both request and reply. Afterwards the pending error is copied into the reply, except for
 * host-API calls and unknown commands, which return before that step.
 */
#include "renderer/Source/host_api/CommandCameraHost.h"

#include <cstring>

#include "base/byte_order.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/quicktime/QTMovieIO2.h"

namespace {

// The library's first failure of the job, into the reply.
void CopyPendingFailure(unsigned char* record) {
  UEErrorRecord error{};
  UEGetError(&error);
  // Without an error the reply's error fields stay as they are.
  if (error.kind == kUENoError) return;
  Atlas::StoreLE32(record + kBRErrorCode, static_cast<std::uint32_t>(error.code));
  // The text starts with its length byte, so n + 1 bytes cover both.
  const std::size_t n = error.text[0];
  std::memcpy(record + kBRErrorText, error.text, n + 1);
}

}  // namespace

std::int32_t PluginCommand(unsigned char* record) {
  const std::uint32_t sub = Atlas::LoadLE32(record + kBRSubCode);
  if (sub == kPlugOpenLibrary || sub == kPlugCloseLibrary) {
    PluginLibraryExec(record);
    return 0;
  }
  return PluginExec(record);
}

std::int32_t CommandCameraHost(std::uint32_t command, unsigned char* record) {
  std::int32_t result = 0;
  if (command == kCmdQuickTime) {
    result = HostQuickTime(record);
  } else if (command == kCmdHostApi) {
    return HostAPI(record);
  } else if (command == kCmdPath) {
    ResolvePathCommand(record);
  } else if (command == kCmdPlugin) {
    result = PluginCommand(record);
  } else {
    return static_cast<std::int32_t>(kCmdUnknown);
  }
  CopyPendingFailure(record);
  return result;
}
