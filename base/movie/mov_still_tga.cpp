// TGA pictures by the renderer's rules, so both programs show a file alike:
// types 1, 2, 3 and their run-length forms 9, 10, 11; a grey ramp where no
// colour map is given; 15- and 16-bit pixels widened as (c << 3) | (c >> 2)
// with alpha 255; rows from the bottom unless descriptor bit 5 is set.
#include <algorithm>

#include "base/byte_order.h"
#include "base/color.h"
#include "base/movie/mov_stills.h"

namespace Atlas {

namespace {

constexpr std::size_t kHeaderBytes = 18;


struct Header {
  std::uint8_t idLength, mapType, type;
  std::int32_t mapFirst, mapLength;
  std::uint8_t mapEntryBits;
  std::int32_t width, height;
  std::uint8_t depth, descriptor;
};

// Reads up to byte 17, so the caller must have made sure of 18 bytes. The map's first index is
// taken as signed, which lets `MapTaken` refuse values past 32767 as negative.
Header Parse(const std::uint8_t* b) {
  return {b[0],       b[1], b[2], std::int16_t(LoadLE16(b + 3)), std::int32_t(LoadLE16(b + 5)), b[7], std::int32_t(LoadLE16(b + 12)),
          std::int32_t(LoadLE16(b + 14)), b[16], b[17]};
}

bool TypeAndDepthTaken(const Header& h) {
  switch (h.type) {
    case 1:
    case 3:
    case 9:
    case 11:
      return h.depth == 8;
    // These types may also have 8-bit pixels, which the decoder looks up in its table like those
    // of the types above.
    case 2:
    case 10:
      return h.depth == 8 || h.depth == 15 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    default:
      return false;
  }
}

bool MapTaken(const Header& h) {
  if (h.mapType == 0) return true;
  if (h.mapType != 1) return false;
  const std::uint8_t e = h.mapEntryBits;
  // The decoder's table holds 256 entries. A map of length 0 is refused too, since no first index
  // is below it.
  return h.mapLength <= 256 && h.mapFirst >= 0 && h.mapFirst < h.mapLength &&
         (e == 0 || e == 8 || e == 15 || e == 16 || e == 24 || e == 32);
}

// Truncates, and serves map entries only: 4 gives 1020 / 31 = 32, where (c << 3) | (c >> 2) would
// give 33.
std::uint32_t Scale5(std::uint32_t c) { return c * 255 / 31; }

}  // namespace

// Works from the header alone, so it cannot tell whether the pixels are there; the decoder finds
// that out as it reads.
bool Mov_SaneTgaHeader(const std::uint8_t* bytes, std::size_t size) {
  if (size < kHeaderBytes) return false;
  const Header h = Parse(bytes);
  return TypeAndDepthTaken(h) && MapTaken(h) && h.width >= 1 && h.height >= 1;
}

void Mov_DecodeTga(const std::vector<std::uint8_t>& bytes, const Mov_SizeLimits& limits, Mov_Still& out) {
  if (!Mov_SaneTgaHeader(bytes.data(), bytes.size())) throw Mov_FormatX();
  const Header h = Parse(bytes.data());
  if (!limits.Allows(h.width, h.height)) throw Mov_SizeX();
  std::size_t at = kHeaderBytes + h.idLength;
  auto take = [&](std::size_t n) {
    // Testing n first keeps the subtraction from wrapping; `at` may already lie past the end
    // because of a long id field.
    if (n > bytes.size() || at > bytes.size() - n) throw Mov_FormatX();
    const std::uint8_t* p = bytes.data() + at;
    at += n;
    return p;
  };

  std::uint32_t table[256];
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = 0xFF000000u | i * 0x010101u;
  if (h.mapType == 1) {
    // An entry size of 0 bits takes no bytes and leaves the grey ramp in place.
    const std::size_t entryBytes = (h.mapEntryBits + 7) / 8;
    for (std::int32_t i = 0; i < h.mapLength; ++i) {
      const std::uint8_t* p = take(entryBytes);
      std::uint32_t& c = table[i];
      switch (h.mapEntryBits) {
        case 8:
          c = 0xFF000000u | std::uint32_t(p[0]) * 0x010101u;
          break;
        case 15:
        case 16: {
          const std::uint32_t v = LoadLE16(p);
          c = 0xFF000000u | Scale5((v >> 10) & 31) << 16 | Scale5((v >> 5) & 31) << 8 | Scale5(v & 31);
          break;
        }
        case 24:
        case 32:
          // The fourth byte of a 32-bit entry is skipped: map colours are opaque, unlike 32-bit
          // pixels, which keep their alpha.
          c = 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
          break;
        default:
          break;
      }
    }
  }

  const std::size_t pixelBytes = (h.depth + 7) / 8;
  auto pixel = [&](const std::uint8_t* p) -> std::uint32_t {
    switch (h.depth) {
      case 8: {
        // Index 0 of the table stands for the map's first entry.
        const std::int32_t i = std::int32_t(p[0]) - (h.mapType == 1 ? h.mapFirst : 0);
        return i >= 0 && i < 256 ? table[i] : 0xFF000000u;
      }
      case 15:
      case 16: {
        const std::uint32_t v = LoadLE16(p);
        return ARGBFrom555(v);
      }
      case 24:
        return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
      default:
        return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    }
  };

  out.frame.Allocate(h.width, h.height);
  out.depth = h.depth == 15 ? 16 : h.depth;
  const bool topFirst = (h.descriptor & 0x20) != 0;
  // The header check admits no type above 3 other than 9, 10 and 11.
  const bool runs = h.type >= 9;
  std::uint32_t packetLeft = 0;
  bool repeating = false;
  std::uint32_t repeated = 0;
  for (std::int32_t fileRow = 0; fileRow < h.height; ++fileRow) {
    std::uint32_t* row = out.frame.Row(topFirst ? fileRow : h.height - 1 - fileRow);
    for (std::int32_t x = 0; x < h.width; ++x) {
      if (!runs) {
        row[x] = pixel(take(pixelBytes));
        continue;
      }
      // Packets may run across rows.
      if (packetLeft == 0) {
        // A head of 0x83 repeats one pixel four times; 0x02 is followed by three separate pixels.
        const std::uint8_t head = *take(1);
        repeating = (head & 0x80) != 0;
        packetLeft = (head & 0x7Fu) + 1;
        if (repeating) repeated = pixel(take(pixelBytes));
      }
      --packetLeft;
      row[x] = repeating ? repeated : pixel(take(pixelBytes));
    }
  }
}

}  // namespace Atlas
