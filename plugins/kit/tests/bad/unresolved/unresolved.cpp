// A library that needs a function nothing defines: it links, and fails to load.
#include <cstdint>
extern "C" int FunctionNobodyDefines(int);
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t, void*) {
  return FunctionNobodyDefines(int(selector));
}
