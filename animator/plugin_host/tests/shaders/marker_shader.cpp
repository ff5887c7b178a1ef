// A classic shader whose loading leaves a mark: the file named by
// SHADER_TEST_MARKER is created when the library's code first runs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define SHADER_ENTRY extern "C" __attribute__((visibility("default")))

__attribute__((constructor)) static void LeaveMark() {
  if (const char* path = std::getenv("SHADER_TEST_MARKER"))
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
}

SHADER_ENTRY std::int32_t TWShaderInformation(void*) { return 0; }
SHADER_ENTRY std::int32_t TWShaderInitialize(void*) { return 0; }
SHADER_ENTRY std::int32_t TWShaderFinish(void*) { return 0; }
SHADER_ENTRY std::int32_t TWShaderShade(void*) { return 0; }
