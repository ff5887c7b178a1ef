// A stand-in for the 32-bit bridge (descriptor 3), for the bridge client's
// tests: it answers 'OPLG' with status 0, and answers a 'CALL' with the
// datagrams of the files it is given, byte for byte, one each; then it
// waits until the client closes the channel.  An empty file closes the
// channel there.  Options before the files play a bridge that hangs or
// loops, each for the seconds given, then exits 0:
//   --silent-open=S   answers 'OPLG' only after S seconds
//   --silent-close=S  answers 'CPLG' after S seconds, with status -1
//   --stay=S          after closing the channel lives on for S seconds
//   --status-loop=S   answers a 'CALL' with 'STAT' requests, one after
//                     another's answer, for S seconds
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "renderer/bridge32/BridgeChannel.h"
#include "renderer/bridge32/ChannelSocket.h"

using namespace Bridge32;

namespace {

int Seconds(const char* arg, const char* option) {
  const std::size_t n = std::strlen(option);
  return std::strncmp(arg, option, n) == 0 ? std::atoi(arg + n) : -1;
}

void Sleep(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

// 'STAT' requests for `seconds`, each after the answer of the one before.
void StatusLoop(int seconds, std::vector<unsigned char>& in) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const std::vector<unsigned char> status(kStatusRecordSize, 0);
  for (std::uint32_t sequence = 1; std::chrono::steady_clock::now() < end; ++sequence) {
    if (!SendFrame(3, kFrameStatus, sequence, status.data(), status.size())) std::exit(0);
    if (ReceiveDatagram(3, in.data(), -1) <= 0) std::exit(0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int silentOpen = 0, silentClose = -1, stay = 0, statusLoop = 0, first = 1;
  for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first) {
    if (int s = Seconds(argv[first], "--silent-open="); s >= 0) silentOpen = s;
    if (int s = Seconds(argv[first], "--silent-close="); s >= 0) silentClose = s;
    if (int s = Seconds(argv[first], "--stay="); s >= 0) stay = s;
    if (int s = Seconds(argv[first], "--status-loop="); s >= 0) statusLoop = s;
  }
  std::vector<unsigned char> in(kMaxDatagram);
  for (;;) {
    const long n = ReceiveDatagram(3, in.data(), -1);
    if (n < static_cast<long>(kFrameHeaderSize)) return 0;
    const std::uint32_t kind = Atlas::LoadLE32(in.data() + kFrameKindAt);
    const std::uint32_t sequence = Atlas::LoadLE32(in.data() + kFrameSequenceAt);
    if (kind == kFrameOpen) {
      Sleep(silentOpen);
      unsigned char answer[kOpenAnswerSize] = {};
      SendFrame(3, kFrameOpen, sequence, answer, sizeof answer);
    } else if (kind == kFrameClose && silentClose >= 0) {
      Sleep(silentClose);
      unsigned char answer[kCloseAnswerSize];
      Atlas::StoreLE32(answer, static_cast<std::uint32_t>(-1));
      SendFrame(3, kFrameClose, sequence, answer, sizeof answer);
    } else if (kind == kFrameCall) {
      if (statusLoop > 0) {
        StatusLoop(statusLoop, in);
        return 0;
      }
      for (int i = first; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (bytes.empty()) {
          shutdown(3, SHUT_RDWR);  // closing in the middle of the exchange
          Sleep(stay);
          return 0;
        }
        send(3, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    } else if (kind == kFrameQuit) {
      return 0;
    }
  }
}
