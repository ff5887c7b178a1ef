// The entry that makes a library something other than a classic shader.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t TWShaderCreate(void*) { return 0; }
