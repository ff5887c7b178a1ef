#pragma once
// What the walk-recording renderer process (renderer_deform_client) wrote
// down in "DeformCalls.txt": each stream the first time it was walked, and
// the calls made with it.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace deform_calls {

using Bytes = std::vector<std::uint8_t>;

struct Call {
  std::int32_t vertex = 0, result = 0;
  std::vector<double> before, after;  // point, then the normal when one was passed
};
struct Walked {
  Bytes stream;
  std::vector<Call> calls;
};

// Empty when the file is missing; a stream line whose size disagrees with
// its bytes is a test failure.
std::vector<Walked> ReadCalls(const std::filesystem::path& path);

}  // namespace deform_calls
