/*
 * Moves whole frames over the socket, retrying calls that a signal interrupts. SendFrame builds
 * the head itself, while ReceiveDatagram leaves the content unchecked, so its result must go
 * through CheckFrame.
 */
#include "renderer/bridge32/ChannelSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

#include "renderer/bridge32/BridgeChannel.h"

namespace Bridge32 {

bool SendFrame(int socket, std::uint32_t kind, std::uint32_t sequence, const unsigned char* body,
               std::size_t length) {
  if (kFrameHeaderSize + length > kMaxDatagram) return false;
  unsigned char head[kFrameHeaderSize];
  WriteFrameHead(head, kind, sequence, static_cast<std::uint32_t>(length));
  // Head and body leave in one sendmsg, since two sends would make two datagrams.
  iovec parts[2] = {{head, sizeof head}, {const_cast<unsigned char*>(body), length}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = length ? 2 : 1;
  for (;;) {
    // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that could end
    // the process.
    const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<std::size_t>(sent) == sizeof head + length;
    if (errno != EINTR) return false;
  }
}

long ReceiveDatagram(int socket, unsigned char* buffer, int waitMilliseconds) {
  pollfd p{socket, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, waitMilliseconds);
    // A hang-up also ends the wait; recv then returns 0, which is kReceiveClosed.
    if (ready > 0) break;
    if (ready == 0) return kReceiveTimedOut;
    if (errno != EINTR) return kReceiveFailed;
  }
  for (;;) {
    // MSG_TRUNC answers the datagram's real length, so an overlong one is seen.
    const ssize_t n = recv(socket, buffer, kMaxDatagram, MSG_TRUNC);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return kReceiveFailed;
  }
}

}  // namespace Bridge32
