// A library whose entry lets an exception out (a plug-in not built on the
// kit, which would have caught it): 'CHEK' is answered, anything else throws.
#include <cstdint>
#include <stdexcept>
extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t, void*) {
  if (selector == 0x4348454Bu) return 0;  // 'CHEK'
  throw std::runtime_error("thrown through the entry");
}
