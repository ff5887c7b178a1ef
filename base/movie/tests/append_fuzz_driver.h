#pragma once
// Outside bytes as an existing movie that a frame is added to: shared by the
// fuzz target and the seeds test.
#include <cstddef>
#include <cstdint>
#include <string>

namespace AppendFuzz {

// Writes the bytes to `path` and adds one frame.  False when the outcome
// breaks what callers rely on: a movie refused must keep its bytes, and a
// movie taken must read back with exactly one sample more.
bool AppendChecked(const std::uint8_t* data, std::size_t size, const std::string& path);

}  // namespace AppendFuzz
