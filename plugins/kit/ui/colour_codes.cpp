/*
 * Turns a classic colour number into 16-bit channels by searching a small constant table from
 * first to last.
 */
#include "plugins/kit/ui/colour_codes.h"

#include "plugins/kit/ui/drawing.h"

namespace {
struct Entry {
  std::int32_t code;
  RGB16 colour;
};
constexpr Entry kEntries[] = {
    {33, {0, 0, 0}},
    {30, {0xFFFF, 0xFFFF, 0xFFFF}},
    {205, {0xA000, 0, 0}},
    {341, {0, 0xA000, 0}},
    {409, {0, 0, 0xFFFF}},
    {273, {0, 0xA000, 0xFFFF}},
    {137, {0xA000, 0, 0xFFFF}},
    {69, {0xFFFF, 0xA000, 0}},
};
}  // namespace

bool LookupStencilEntry(std::int32_t code, RGB16& out) {
  // The cast keeps the low half unsigned: 65569 is searched as 33, -1 as 65535.
  const std::int32_t low = static_cast<std::uint16_t>(code);
  for (const Entry& e : kEntries) {
    if (e.code == low) {
      out = e.colour;
      return true;
    }
  }
  out = RGB16{};
  return false;
}
