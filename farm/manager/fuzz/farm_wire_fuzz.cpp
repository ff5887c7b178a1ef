// libFuzzer entry: outside bytes as what a peer sends a farm slave on one
// connection (see tests/farm_wire_fuzz_driver.h).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "farm/manager/tests/farm_wire_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  FarmWireFuzz::Initialize(std::string(tmp && *tmp ? tmp : "/tmp") + "/farm-wire-" + std::to_string(getpid()));
  if (FarmWireFuzz::Run(data, size) == FarmWireFuzz::Outcome::kBroken) std::abort();
  return 0;
}
