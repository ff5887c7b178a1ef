// A test plug-in: its entry exported as "main", "Main" and/or "MAIN" (by the
// defines), each answering 'TEST' with its own number, so a test sees which
// one the renderer chose.  'DESC' describes code 13 with a 255-character
// text and refuses every other code.
#include <cstdint>
#include <cstring>

#include "plugins/abi/plugin_records.h"

namespace {

constexpr std::uint32_t kTest = Atlas::MakeFourCC("TEST");

std::int32_t Answer(std::uint32_t selector, std::uint32_t size, void* record, std::int32_t which) {
  if (selector == kTest) return which;
  if (selector == kPlugIn_DESC && size == sizeof(PlugInDescRecord)) {
    auto* desc = static_cast<PlugInDescRecord*>(record);
    if (desc->code != 13) return 2;
    desc->text[0] = 255;
    std::memset(desc->text + 1, 'x', 255);
    return 0;
  }
  return 2;
}

}  // namespace

#ifdef EXPORT_LOWER
extern "C" __attribute__((visibility("default"))) std::int32_t LowerEntry(std::uint32_t s, std::uint32_t n, void* r) __asm__("main");
std::int32_t LowerEntry(std::uint32_t s, std::uint32_t n, void* r) { return Answer(s, n, r, 1); }
#endif
#ifdef EXPORT_MIXED
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t s, std::uint32_t n, void* r) {
  return Answer(s, n, r, 2);
}
#endif
#ifdef EXPORT_UPPER
extern "C" __attribute__((visibility("default"))) std::int32_t MAIN(std::uint32_t s, std::uint32_t n, void* r) {
  return Answer(s, n, r, 3);
}
#endif
#ifdef EXPORT_NONE
extern "C" __attribute__((visibility("default"))) std::int32_t Other(std::uint32_t s, std::uint32_t n, void* r) {
  return Answer(s, n, r, 4);
}
#endif
