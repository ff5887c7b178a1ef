// The channel the forwarding of host-API calls uses in this process.
#include "renderer/process/HostApiForwarding.h"

HostCallChannel& ForwardingChannel() {
  static HostCallChannel channel;
  return channel;
}
