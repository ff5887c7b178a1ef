// A library that brings one host function into a program that lacked it,
// loaded by the binding's test after its first lookups failed.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t TW_GradientControlRequest(void*, std::int32_t selector,
                                                                                       std::int32_t, void*) {
  return selector + 7;
}
