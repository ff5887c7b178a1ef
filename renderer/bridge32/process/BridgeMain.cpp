// The bridge process's entry and its side of the channel: the client's
// requests one at a time, and the bridge's own requests during a call.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "base/byte_order.h"
#include "renderer/bridge32/ChannelSocket.h"
#include "renderer/bridge32/process/BridgeProcess.h"
#include "renderer/process/HostCallRecord.h"

namespace Bridge32 {
namespace {

int gSocket = -1;
std::uint32_t gOwnSequence = 0;   // the bridge's last request
std::uint32_t gPeerSequence = 1;  // the client's next request
bool gAborted = false;
bool gInCall = false;  // changed and read under the host-call lock

void SetInCall(bool running) {
  // Taking the lock waits for a plug-in thread's request still on the
  // channel, so that nothing of the call follows its 'DONE'.
  const std::lock_guard<std::recursive_mutex> turn(HostCallLock());
  gInCall = running;
}
unsigned char gIn[kMaxDatagram];
unsigned char gOut[kMaxDatagram];

void Send(std::uint32_t kind, std::uint32_t sequence, const unsigned char* body, std::size_t length) {
  // A client that is gone cannot be answered: the process ends.
  if (!SendFrame(gSocket, kind, sequence, body, length)) std::_Exit(3);
}

Frame Receive(const FrameExpectation& expected) {
  const long n = ReceiveDatagram(gSocket, gIn, -1);
  if (n == kReceiveClosed) DamagedFrame("the client closed the channel");
  if (n < 0) DamagedFrame("the channel failed");
  Frame frame;
  std::string reason;
  if (!CheckFrame(gIn, static_cast<std::size_t>(n), expected, &frame, &reason)) DamagedFrame(reason);
  return frame;
}

void StoreCounted(unsigned char* out, const unsigned char text[256]) {
  std::memset(out, 0, kErrorTextSize);
  std::memcpy(out, text, std::size_t(text[0]) + 1);
}

// One client request; false after 'QUIT'.
bool ServeRequest() {
  FrameExpectation expected;
  expected.side = Side::kBridge;
  expected.peerRequests = true;
  expected.peerSequence = gPeerSequence;
  const Frame f = Receive(expected);
  ++gPeerSequence;
  switch (f.kind) {
    case kFrameQuit: return false;
    case kFrameOpen: {
      std::int32_t status = 0;
      unsigned char text[256] = {0};
      gAborted = false;
      OpenLibrary(reinterpret_cast<const char*>(f.body), &status, text);
      Atlas::StoreLE32(gOut + kOpenStatusAt, static_cast<std::uint32_t>(status));
      StoreCounted(gOut + kOpenTextAt, text);
      Send(kFrameOpen, f.sequence, gOut, kOpenAnswerSize);
      return true;
    }
    case kFrameClose: {
      Atlas::StoreLE32(gOut, static_cast<std::uint32_t>(CloseLibrary()));
      Send(kFrameClose, f.sequence, gOut, kCloseAnswerSize);
      return true;
    }
    case kFrameCall: {
      const std::uint32_t selector = Atlas::LoadLE32(f.body + kCallSelectorAt);
      const std::uint32_t size = Atlas::LoadLE32(f.body + kCallSizeAt);
      const std::uint64_t instance = Atlas::LoadLE64(f.body + kCallInstanceAt);
      // The record lives apart from the receive buffer, which the call's own
      // requests reuse; 8-aligned for the plug-in's doubles.
      alignas(8) static unsigned char record[kPluginRecordRoom];
      std::memcpy(record, f.body + kCallRecordAt, size);
      const std::uint32_t sequence = f.sequence;
      std::int32_t errorCode = 0;
      unsigned char text[256] = {0};
      SetInCall(true);
      const std::int32_t result = CallPlugin(selector, record, size, instance, &errorCode, text);
      SetInCall(false);
      Atlas::StoreLE32(gOut + kDoneResultAt, static_cast<std::uint32_t>(result));
      Atlas::StoreLE32(gOut + kDoneErrorAt, static_cast<std::uint32_t>(errorCode));
      StoreCounted(gOut + kDoneTextAt, text);
      Atlas::StoreLE32(gOut + kDoneSizeAt, size);
      std::memcpy(gOut + kDoneRecordAt, record, size);
      Send(kFrameDone, sequence, gOut, kDoneRecordAt + size);
      return true;
    }
    default: DamagedFrame("'" + Atlas::FourCCText(f.kind) + "' not expected now");
  }
}

}  // namespace

void SetChannel(int socket) { gSocket = socket; }

void DamagedFrame(const std::string& reason) {
  std::fprintf(stderr, "PluginBridge32: damaged message: %s\n", reason.c_str());
  std::_Exit(3);
}

Frame AskClient(std::uint32_t kind, const unsigned char* body, std::size_t length, std::uint32_t count,
                std::uint32_t code, std::uint32_t requestLength) {
  const std::uint32_t sequence = ++gOwnSequence;
  Send(kind, sequence, body, length);
  FrameExpectation expected;
  expected.side = Side::kBridge;
  expected.answerKind = kind;
  expected.answerSequence = sequence;
  expected.requestCount = count;
  expected.requestCode = code;
  expected.requestLength = requestLength;
  const Frame answer = Receive(expected);
  // A host-API result is the function's own value, never the renderer's abort.
  if (static_cast<std::int32_t>(Atlas::LoadLE32(answer.body + kAnswerResultAt)) == kAnswerAborted &&
      kind != kFrameMemory && kind != kFrameHostApi)
    gAborted = true;
  return answer;
}

bool InCall() {
  const std::lock_guard<std::recursive_mutex> turn(HostCallLock());
  return gInCall;
}

bool BridgeAborted() { return gAborted; }
void SetBridgeAborted(bool aborted) { gAborted = aborted; }

}  // namespace Bridge32

// A plug-in's crash ends the process by its signal, with the sanitizers as
// without, so that the client can name it.
extern "C" const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

// PluginBridge32 [--budget <bytes>]: the channel is descriptor 3.
int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--budget") == 0) Bridge32::SetBridgeBudget(std::strtoul(argv[i + 1], nullptr, 10));
  Bridge32::SetChannel(3);
  while (Bridge32::ServeRequest()) {
  }
  return 0;
}
