// libFuzzer entry: outside bytes as a 'QTIM' command record for the host.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "renderer/tests/quicktime_record_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Nothing but the records runs in the fuzz program: one preparation serves them all.
  static const bool prepared = [] {
    const char* tmp = std::getenv("TMPDIR");
    QuickTimeFuzz::Initialize(tmp && *tmp ? tmp : "/tmp");
    return true;
  }();
  (void)prepared;
  QuickTimeFuzz::RunRecord(data, size);
  return 0;
}
