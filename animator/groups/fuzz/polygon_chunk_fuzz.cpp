// Feeds arbitrary bytes to a polygon chunk reader: the first two bytes give
// the vertex count, the rest is the chunk body.  Damage must raise, never
// read past the body.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "animator/groups/vertex_data_readers.h"
#include "base/env_exception.h"
#include "base/files/strm_memory_stream.h"

#define FUZZ_STRINGIFY2(x) #x
#define FUZZ_STRINGIFY(x) FUZZ_STRINGIFY2(x)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t vertexCount = std::uint32_t(data[0]) << 8 | data[1];
  std::vector<std::uint8_t> body(data + 2, data + size);
  Atlas::Strm_MemoryStream s(body.data(), std::uint32_t(body.size()));
  try {
    if (FUZZ_STRINGIFY(FUZZ_READER)[0] == 'e')
      PolygonSetFromElemChunk(s, std::uint32_t(body.size()), vertexCount, -1);
    else
      PolygonSetFromSurfChunk(s, std::uint32_t(body.size()), vertexCount);
  } catch (const Atlas::Env_ExceptionX&) {
  }
  return 0;
}
