// libFuzzer entry: outside bytes as a 'QTIM' command record for the host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "renderer/tests/quicktime_record_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  QuickTimeFuzz::Initialize(tmp && *tmp ? tmp : "/tmp");
  QuickTimeFuzz::RunRecord(data, size);
  return 0;
}
