/*
 * Parses image bytes into frames that tests can compare with the pixels they wrote. ReadOwnImage
 * walks from header to header by the stored lengths, picks a unit for each frame's pixels and has
 * Decode unpack them, stopping at the first frame that is cut off or does not decode. PixelWord
 * keeps colours in the byte order of a picture in memory, so values compare directly.
 */
#include "own_image_reader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Has no bounds check: the caller makes sure that at + n lies within the bytes.
std::uint32_t BE(const std::vector<std::uint8_t>& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

enum class Unit { kByte, kWord16, kDepth, kRGB, kARGB };

int UnitSize(Unit u) {
  switch (u) {
    case Unit::kByte: return 1;
    case Unit::kWord16: return 2;
    case Unit::kRGB: return 3;
    default: return 4;
  }
}

std::uint32_t ReadUnit(const std::vector<std::uint8_t>& b, std::size_t p, Unit u) {
  switch (u) {
    case Unit::kRGB: return PixelWord(255, b[p], b[p + 1], b[p + 2]);
    case Unit::kARGB: return PixelWord(b[p], b[p + 1], b[p + 2], b[p + 3]);
    default: return BE(b, p, UnitSize(u));
  }
}

// Decodes exactly `count` units from the packets in [at, end); false when
// the packets end early, run past the end or leave bytes over.
bool Decode(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t end, std::size_t count, Unit u,
            std::vector<std::uint32_t>* out) {
  const auto size = static_cast<std::size_t>(UnitSize(u));
  // The output must start out empty, as its size measures the progress. A packet may overshoot
  // count, which the final comparison catches.
  while (out->size() < count) {
    if (at >= end) return false;
    const std::uint8_t h = b[at++];
    // A header of 2 repeats the next unit three times; 129 announces two separate units, as 129 -
    // 127 = 2.
    if (h < 128) {
      if (at + size > end) return false;
      out->insert(out->end(), h + 1u, ReadUnit(b, at, u));
      at += size;
    } else {
      for (std::size_t k = 0; k < h - 127u; ++k, at += size) {
        if (at + size > end) return false;
        out->push_back(ReadUnit(b, at, u));
      }
    }
  }
  return out->size() == count && at == end;
}

}  // namespace

OwnImageFile ReadOwnImage(const std::vector<std::uint8_t>& b) {
  OwnImageFile f;
  f.size = static_cast<std::int64_t>(b.size());
  if (b.size() < 6) return f;
  f.code = static_cast<std::int16_t>(BE(b, 0, 2));
  f.count = BE(b, 2, 4);
  std::size_t at = 6;
  f.end = 6;
  while (at + 32 <= b.size()) {
    OwnImageFrame fr;
    fr.offset = static_cast<std::int64_t>(at);
    const std::uint32_t t = BE(b, at, 4);
    std::memcpy(&fr.time, &t, 4);
    for (int i = 0; i < 4; ++i) fr.rect[i] = static_cast<std::int16_t>(BE(b, at + 4 + 2 * static_cast<std::size_t>(i), 2));
    fr.bits = b[at + 12];
    fr.kind = b[at + 13];
    fr.compression = b[at + 22];
    fr.alphaBits = b[at + 23];
    fr.length = BE(b, at + 24, 4);
    fr.colours = static_cast<std::uint16_t>(BE(b, at + 28, 2));
    fr.background = static_cast<std::uint16_t>(BE(b, at + 30, 2));
    const std::size_t data = at + 32 + 3u * fr.colours;
    const std::size_t next = data + fr.length;
    // The header of a cut-off frame is kept, with whole still false, so that a test can see where
    // it starts.
    if (data > b.size() || next > b.size()) {
      f.frames.push_back(fr);
      break;
    }
    fr.colourBlock.assign(b.begin() + static_cast<std::ptrdiff_t>(at + 32), b.begin() + static_cast<std::ptrdiff_t>(data));
    // A negative size would become a huge count when cast to size_t.
    const std::size_t w = static_cast<std::size_t>(fr.Width() > 0 ? fr.Width() : 0);
    const std::size_t h = static_cast<std::size_t>(fr.Height() > 0 ? fr.Height() : 0);
    Unit unit = Unit::kByte;
    std::size_t perRow = w;
    if (fr.kind == 2) {
      unit = Unit::kDepth;
    } else if (fr.bits == 1) {
      // Rows are padded to whole bytes: 10 pixels take 2.
      perRow = (w + 7) / 8;
    } else if (fr.bits == 16) {
      unit = Unit::kWord16;
    } else if (fr.bits == 24) {
      unit = fr.alphaBits == 8 ? Unit::kARGB : Unit::kRGB;
    }
    fr.whole = Decode(b, data, next, perRow * h, unit, &fr.values);
    f.frames.push_back(fr);
    // end stays behind the last good frame, so end < size reveals leftover bytes.
    if (!fr.whole) break;
    at = next;
    f.end = static_cast<std::int64_t>(next);
  }
  return f;
}

OwnImageFile ReadOwnImageFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields no bytes and so an empty result.
  return ReadOwnImage(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::uint32_t PixelWord(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t bytes[4] = {a, r, g, b};
  std::uint32_t w;
  std::memcpy(&w, bytes, 4);
  return w;
}

std::vector<std::uint8_t> PixelBytes(std::uint32_t word) {
  std::vector<std::uint8_t> b(4);
  std::memcpy(b.data(), &word, 4);
  return b;
}
