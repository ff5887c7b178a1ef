// libFuzzer entry: outside bytes as an existing movie a frame is added to.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/movie/tests/append_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  static const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/append_fuzz_" +
                                  std::to_string(getpid()) + ".mov";
  if (!AppendFuzz::AppendChecked(data, size, path)) std::abort();
  return 0;
}
