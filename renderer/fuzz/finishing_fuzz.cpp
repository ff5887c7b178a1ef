// libFuzzer entry: outside bytes as the file one of the finishing commands
// reads (FUZZ_READER: kFrames, kViews or kSound).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "renderer/tests/finishing_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  FinishingFuzz::Initialize(std::string(tmp && *tmp ? tmp : "/tmp") + "/finishing-" + std::to_string(getpid()));
  if (FinishingFuzz::Run(FinishingFuzz::Kind::FUZZ_READER, data, size) == FinishingFuzz::Outcome::kBroken)
    std::abort();
  return 0;
}
