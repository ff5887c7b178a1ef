#pragma once
// One end of the bridge channel: a SOCK_SEQPACKET socket carrying one frame
// per datagram (BridgeChannel.h).
#include <cstddef>
#include <cstdint>

namespace Bridge32 {

// Sends one frame of `length` body bytes; false when the peer is gone.
bool SendFrame(int socket, std::uint32_t kind, std::uint32_t sequence, const unsigned char* body,
               std::size_t length);

inline constexpr long kReceiveClosed = 0;     // the peer closed its end
inline constexpr long kReceiveTimedOut = -2;  // nothing within the wait
inline constexpr long kReceiveFailed = -1;

// Receives one datagram into `buffer` (kMaxDatagram bytes) and answers its
// whole length, which may exceed what the buffer kept; or one of the codes
// above.  A negative wait waits for ever.
long ReceiveDatagram(int socket, unsigned char* buffer, int waitMilliseconds);

}  // namespace Bridge32
