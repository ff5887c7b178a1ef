// Colour cursors from the resource file's 'crsr' resources (the Macintosh
// colour cursor record): a 16 x 16 indexed pixel map with its colour table
// and a 1-bit mask.  Resource files can come from outside, so every read is
// checked against the resource's size; a record that does not fit gives no
// cursor.

#include <array>
#include <cstddef>
#include <optional>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr int kSide = 16;

class RecordReader {
 public:
  RecordReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Skip(std::size_t n) {
    if (size_ - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  std::optional<std::uint16_t> U16() {
    if (size_ - pos_ < 2) return std::nullopt;
    std::uint16_t v = Atlas::LoadBE16(data_ + pos_);
    pos_ += 2;
    return v;
  }
  const std::uint8_t* Bytes(std::size_t n) {
    if (size_ - pos_ < n) return nullptr;
    const std::uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

std::optional<FWCursorImage> DecodeColorCursor(const std::uint8_t* data, std::size_t size) {
  RecordReader r(data, size);
  // Type and the record's handles, then the 1-bit image, which the colour
  // cursor does not use.
  if (!r.Skip(2 + 18 + 32)) return std::nullopt;
  const std::uint8_t* mask = r.Bytes(32);
  auto hotV = r.U16(), hotH = mask ? r.U16() : std::nullopt;
  if (!mask || !hotV || !hotH || !r.Skip(12)) return std::nullopt;
  auto rowBytesWord = r.U16();
  if (!rowBytesWord || !r.Skip(26)) return std::nullopt;
  auto pixelSize = r.U16();
  if (!pixelSize || !r.Skip(16)) return std::nullopt;
  const std::size_t rowBytes = *rowBytesWord & 0x3FFF;
  const int depth = *pixelSize;
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return std::nullopt;
  if (rowBytes * 8 < std::size_t(kSide) * std::size_t(depth)) return std::nullopt;
  const std::uint8_t* pixels = r.Bytes(kSide * rowBytes);
  if (!pixels || !r.Skip(6)) return std::nullopt;
  auto lastEntry = r.U16();
  if (!lastEntry) return std::nullopt;

  std::array<std::uint32_t, 256> table{};  // entries not given stay black
  for (int i = 0; i <= *lastEntry; ++i) {
    auto index = r.U16(), red = r.U16(), green = r.U16(), blue = r.U16();
    if (!blue) return std::nullopt;
    if (*index > 255) continue;
    table[*index] = std::uint32_t(*red >> 8) << 16 | std::uint32_t(*green >> 8) << 8 | std::uint32_t(*blue >> 8);
  }

  FWCursorImage image;
  image.width = image.height = kSide;
  image.hotSpot = {*hotH, *hotV};
  image.argb.resize(kSide * kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      bool opaque = (mask[y * 2 + x / 8] >> (7 - x % 8)) & 1;
      std::size_t bit = std::size_t(x) * std::size_t(depth);
      int shift = 8 - depth - int(bit % 8);
      int index = (pixels[y * rowBytes + bit / 8] >> shift) & ((1 << depth) - 1);
      // Pixels outside the mask are see-through.
      image.argb[std::size_t(y * kSide + x)] = opaque ? 0xFF000000u | table[std::size_t(index)] : 0;
    }
  }
  return image;
}

}  // namespace

FWCursorHandle FWLoadColorCursor(int id) {
  Handle h = GetResource(Atlas::MakeFourCC("crsr"), id);
  if (!h) return 0;
  std::optional<FWCursorImage> image = DecodeColorCursor(h->data, h->size);
  ReleaseResource(h);
  return image ? FWGetWindowSystem().CreateCursor(*image) : 0;
}

void FWSetCursorHandle(FWCursorHandle cursor) {
  if (cursor) FWGetWindowSystem().SetCursor(cursor);
}

FWCursorHandle FWCopyIcon(FWCursorHandle cursor) { return cursor ? FWGetWindowSystem().CopyCursor(cursor) : 0; }

void FWDestroyIcon(FWCursorHandle cursor) {
  if (cursor) FWGetWindowSystem().DestroyCursor(cursor);
}
