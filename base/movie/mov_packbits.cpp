/*
 * Unpacks and packs PackBits rows. The two functions share no state; PackBits writes byte units
 * only, which UnpackBits reads with its default unit size.
 */
#include "base/movie/mov_packbits.h"

#include <algorithm>
#include <cstring>

std::size_t UnpackBits(std::span<const std::uint8_t> packed, std::span<std::uint8_t> out, int unitBytes) {
  const std::size_t unit = unitBytes == 2 ? 2 : 1;
  std::size_t in = 0, written = 0;
  auto put = [&](const std::uint8_t* src) {
    for (std::size_t i = 0; i < unit; ++i)
      if (written < out.size()) out[written++] = src[i];
  };
  while (in < packed.size()) {
    // The flag is signed: 0xFE is -2 and repeats the next unit 1 + 2 = 3 times.
    const int n = std::int8_t(packed[in++]);
    if (n == -128) continue;
    if (n >= 0) {
      const std::size_t count = std::size_t(n) + 1;
      // A literal run that is cut short is dropped whole, not copied in part.
      if (packed.size() - in < count * unit) return written;
      for (std::size_t k = 0; k < count; ++k, in += unit) put(&packed[in]);
    } else {
      if (packed.size() - in < unit) return written;
      for (int k = 0; k < 1 - n; ++k) put(&packed[in]);
      in += unit;
    }
    if (written >= out.size()) break;
  }
  return written;
}

std::vector<std::uint8_t> PackBits(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  while (i < n) {
    std::size_t run = 1;
    while (i + run < n && run < 128 && bytes[i + run] == bytes[i]) ++run;
    // A pair is packed as a repeat only at the very end; elsewhere it joins a literal run. Five
    // equal bytes give the flag -4, and the limit of 128 gives -127, so -128 never appears.
    if (run >= 3 || (run == 2 && i + run == n)) {
      out.push_back(std::uint8_t(1 - int(run)));
      out.push_back(bytes[i]);
      i += run;
      continue;
    }
    // A literal run up to the next run of three equal bytes.
    std::size_t start = i, len = 0;
    while (i < n && len < 128) {
      // Cannot stop at the first byte, as three equal bytes were handled above; len is therefore
      // at least 1.
      if (i + 2 < n && bytes[i] == bytes[i + 1] && bytes[i] == bytes[i + 2]) break;
      ++i;
      ++len;
    }
    out.push_back(std::uint8_t(len - 1));
    out.insert(out.end(), bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(start + len));
  }
  return out;
}
