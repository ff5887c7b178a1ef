// libFuzzer entry: outside bytes as the companion of a lighting preset,
// checked over a new project's scene.  The scene is made once, in a folder
// of the process's own below TMPDIR.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "animator/materials/ibl/ibl_file.h"
#include "animator/program/tests/ibl_companion_fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CFileIBL preset;
  static IBLLoadOptions options;
  static const bool ready = [] {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/ibl_companion_fuzz_" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    return IBLCompanionFuzz::StartScene(folder) && IBLCompanionFuzz::PreparePreset(folder, preset, options);
  }();
  if (!ready || !IBLCompanionFuzz::CheckLeavesSceneAlone(data, size, options)) std::abort();
  return 0;
}
