/*
 * Packs and unpacks single image rows with PackBits, a header byte followed by either literal
 * bytes or one byte to repeat, in one pass and with no state kept between calls.
 */
#include "renderer/Source/Layers/PackBits.h"

#include <cstring>

std::uint32_t PackBitsCompress(const std::uint8_t* row, std::uint32_t n, std::uint8_t* out) {
  std::uint32_t written = 0;
  std::uint32_t start = 0, count = 1;  // the current run
  bool repeat = false;
  auto close = [&] {
    if (repeat) {
      // A repeat header is 1 - count: 2 gives -1 and 128 gives -127, so -128, which the decoder
      // skips, is not produced.
      out[written++] = std::uint8_t(std::int8_t(1 - std::int32_t(count)));
      out[written++] = row[start];
    } else {
      out[written++] = std::uint8_t(count - 1);
      std::memcpy(out + written, row + start, count);
      written += count;
    }
  };
  for (std::uint32_t i = 1; i < n; ++i) {
    if (count == 128) {
      close();
      start = i, count = 1, repeat = false;
    } else if (row[i] != row[i - 1]) {
      if (repeat) {
        close();
        start = i, count = 1, repeat = false;
      } else {
        ++count;
      }
    } else if (repeat) {
      ++count;
    } else if (count >= 2) {
      // The last literal byte equals the new one, so it moves into the run: the row 1 2 2 3 packs
      // as 00 01, FF 02, 00 03.
      --count;
      close();
      start = i - 1, count = 2, repeat = true;
    } else {
      count = 2, repeat = true;
    }
  }
  if (n) close();
  return written;
}

bool PackBitsDecode(const std::uint8_t* in, std::uint32_t length, std::uint8_t* row, std::uint32_t n) {
  std::uint32_t i = 0, o = 0;
  while (o < n) {
    if (i >= length) return false;
    const std::int8_t h = std::int8_t(in[i++]);
    if (h >= 0) {
      const std::uint32_t k = std::uint32_t(h) + 1;
      if (i + k > length || o + k > n) return false;
      std::memcpy(row + o, in + i, k);
      i += k, o += k;
    } else if (h != -128) {
      const std::uint32_t k = 1 - std::int32_t(h);
      if (i >= length || o + k > n) return false;
      std::memset(row + o, in[i++], k);
      o += k;
    }
  }
  // Bytes left over after a full row count as an error too.
  return i == length;
}
