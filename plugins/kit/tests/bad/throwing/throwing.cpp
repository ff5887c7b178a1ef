// A library whose entry lets an exception out (a plug-in not built on the
// kit, which would have caught it): 'CHEK' is answered 0 except when it asks
// about 'PINF'; every other selector throws.
#include <cstdint>
#include <cstring>
#include <stdexcept>
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t size,
                                                                      void* record) {
  constexpr std::uint32_t kCheck = 0x4348454Bu, kNotice = 0x50494E46u;  // 'CHEK', 'PINF'
  if (selector == kCheck && size >= 52) {
    std::uint32_t asked;
    std::memcpy(&asked, static_cast<const char*>(record) + 48, sizeof asked);
    if (asked != kNotice) return 0;
  }
  throw std::runtime_error("thrown through the entry");
}
