/*
 * Takes a property in two requests, one of length 0 that learns the size and one that reads and
 * deletes it.
 */
#include "framework/x11/x11_properties.h"

#include <X11/Xlib.h>

std::optional<std::size_t> FWX11TakeProperty(Display* display, unsigned long window, unsigned long property,
                                             std::size_t limit, unsigned long& type, std::vector<std::uint8_t>& bytes) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ::Atom actual = None;
  type = None;
  // The size first: nothing is taken beyond the limit.
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &actual, &format, &count, &after,
                         &data) != Success)
    return std::nullopt;
  // Xlib may allocate a buffer even for a read of no bytes.
  if (data) XFree(data);
  if (after > limit) {
    XDeleteProperty(display, window, property);
    return std::nullopt;
  }
  data = nullptr;
  // The length is in 32-bit units, rounded up: 10 bytes need (10 + 3) / 4 = 3. The server deletes
  // the property only when the read reaches its end.
  if (XGetWindowProperty(display, window, property, 0, long((after + 3) / 4), True, AnyPropertyType, &actual, &format,
                         &count, &after, &data) != Success)
    return std::nullopt;
  type = actual;
  const std::size_t size = data ? count * std::size_t(format == 32 ? sizeof(long) : std::size_t(format / 8)) : 0;
  if (data) {
    bytes.insert(bytes.end(), data, data + size);
    XFree(data);
  }
  return size;
}
