#pragma once
// Ports for tests of the block shared by a render slave and the front end.
// A port names the block, and test programs running beside each other pick
// ports of their own: a port whose block some process already has open is
// passed over, so two tests never drive one block.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

#include "farm/slave_block/camera_block.h"

namespace slave_test {

inline bool BlockInUse(std::uint16_t port) {
  const int fd = ::shm_open(Comm_SharedMem::MappingName(Rs_CameraBlockKey(port)).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether a socket of the type binds to the port on every address; a UDP
// one that did is kept open (`keep`) until the process exits.
inline bool Binds(int type, std::uint16_t port, bool keep) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int yes = 1;
  if (type == SOCK_STREAM) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);  // as the slave listens
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) == 0;
  if (!bound || !keep) ::close(fd);
  return bound;
}

// The lowest port the system hands out by itself, to a bind to port 0 or a
// connection's own end.
inline std::uint32_t FirstEphemeralPort() {
  std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
  std::uint32_t low = 0, high = 0;
  return in >> low >> high && low > 2048 && low <= 65536 ? low : 32768;
}

// A port from 1024 up, free to listen on, whose block is not in use, for
// this process alone.  A port found free and closed again could be taken
// before the program that is to listen there binds it, so the port is below
// the system's ephemeral ones, and reserved: test programs bind their ports
// for UDP, which the farm never speaks, and keep them till they exit.  Looked
// for from a place that differs from process to process and from call to call.
inline std::uint16_t ReservedPort() {
  static std::uint32_t calls = 0;
  const std::uint32_t count = FirstEphemeralPort() - 1024;
  std::uint32_t at = std::uint32_t(::getpid()) * 97 + calls++ * 13;
  for (;;) {
    const std::uint16_t port = std::uint16_t(1024 + at++ % count);
    if (Binds(SOCK_DGRAM, port, true) && !BlockInUse(port) && Binds(SOCK_STREAM, port, false)) return port;
  }
}

}  // namespace slave_test
