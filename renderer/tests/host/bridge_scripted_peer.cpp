// A stand-in for the 32-bit bridge (descriptor 3), for the bridge client's
// tests: it answers 'OPLG' with status 0, and answers a 'CALL' with the
// datagrams of the files it is given, byte for byte, one each; then it
// waits until the client closes the channel.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/byte_order.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer/bridge32/ChannelSocket.h"

using namespace Bridge32;

int main(int argc, char** argv) {
  std::vector<unsigned char> in(kMaxDatagram);
  for (;;) {
    const long n = ReceiveDatagram(3, in.data(), -1);
    if (n < static_cast<long>(kFrameHeaderSize)) return 0;
    const std::uint32_t kind = Atlas::LoadLE32(in.data() + kFrameKindAt);
    const std::uint32_t sequence = Atlas::LoadLE32(in.data() + kFrameSequenceAt);
    if (kind == kFrameOpen) {
      unsigned char answer[kOpenAnswerSize] = {};
      SendFrame(3, kFrameOpen, sequence, answer, sizeof answer);
    } else if (kind == kFrameCall) {
      for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (bytes.empty()) {
          shutdown(3, SHUT_RDWR);  // closing in the middle of the exchange
          return 0;
        }
        send(3, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    } else if (kind == kFrameQuit) {
      return 0;
    }
  }
}
