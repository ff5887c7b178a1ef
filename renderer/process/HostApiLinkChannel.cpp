// The renderer process's host-API forwarding runs on the link: the command
// record of the shared block carries every call ('CAPI'), and the plug-ins'
// home path is the host's to keep.
#include "renderer/Source/PluginConnection.h"
#include "renderer/process/HostApiForwarding.h"
#include "renderer/process/HostLink.h"

namespace {

bool SendOnLink(unsigned char*, std::int32_t* result) {
  if (!SendBridgeCommand(kCmdHostApi, 0)) return false;
  *result = GetBridgeArgument();
  return true;
}

[[maybe_unused]] const bool kChannelSet = [] {
  ForwardingChannel() = HostCallChannel{GetBridgeCommandRecord, SendOnLink};
  SetPluginHomeSetter([](const char* path) { ForwardHostCall<FindHostCall("SetHomePath"), void>([] {}, path); });
  return true;
}();

}  // namespace
