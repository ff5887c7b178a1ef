// libFuzzer entry: outside bytes read back as a movie by the movie-header check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "renderer/tests/movie_check_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  MovieFuzz::Initialize(tmp && *tmp ? tmp : "/tmp");
  MovieFuzz::CheckBytes(data, size);
  return 0;
}
