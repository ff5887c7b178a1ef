#pragma once
// Reads outside bytes as a movie file through the movie-header check, as a
// frame appended to it would: once taking every setting from the file, once
// against the settings of a 32-bit Animation frame.  Shared by the
// hostile-input tests and the fuzz target.
#include <cstddef>
#include <cstdint>
#include <string>

namespace MovieFuzz {

// Prepares the renderer's memory budget and file layer once per process;
// files go to `folder`.
void Initialize(const std::string& folder);
// Only the folder, for a caller that prepared the renderer itself.
void UseFolder(const std::string& folder);

// What the check answered for each of the two records (0: refused).
struct Result {
  std::uint32_t taken = 0, fixed = 0;
  std::uint32_t frames = 0;  // frames the first check found
};
Result CheckBytes(const std::uint8_t* data, std::size_t size);

}  // namespace MovieFuzz
