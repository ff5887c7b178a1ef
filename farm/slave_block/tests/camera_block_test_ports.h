#pragma once
// Ports for tests of the block shared by a render slave and the front end.
// A port names the block, and test programs running beside each other pick
// ports of their own: a port whose block some process already has open is
// passed over, so two tests never drive one block.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "farm/slave_block/camera_block.h"

namespace slave_test {

inline bool BlockInUse(std::uint16_t port) {
  const int fd = ::shm_open(Comm_SharedMem::MappingName(Rs_CameraBlockKey(port)).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A port from 1024 up whose block is not in use, looked for from a place
// that differs from process to process and from call to call.
inline std::uint16_t PortWithUnusedBlock() {
  static std::uint32_t calls = 0;
  std::uint32_t at = std::uint32_t(::getpid()) * 97 + calls++ * 13;
  for (;;) {
    const std::uint16_t port = std::uint16_t(1024 + at++ % (65536 - 1024));
    if (!BlockInUse(port)) return port;
  }
}

}  // namespace slave_test
