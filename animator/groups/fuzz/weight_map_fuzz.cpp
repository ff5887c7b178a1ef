// Feeds arbitrary bytes to the weight-map file reader: damage must be
// refused or raise, never read past the bytes or size anything by a count
// the bytes do not hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/groups/strength_mesh.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  Atlas::Strm_MemoryStream s(bytes.data(), std::uint32_t(bytes.size()));
  StrengthMesh mesh;
  try {
    if (mesh.ReadFile(s) && std::size_t(mesh.VertexCount()) * 16 > size) __builtin_trap();
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return 0;
}
