// Colour cursors from the resource file's 'crsr' resources (the Macintosh
// colour cursor record): a 16 x 16 indexed pixel map with its colour table
// and a 1-bit mask.  Resource files can come from outside, so every read is
// checked against the resource's size; a record that does not fit gives no
// cursor.

#include <optional>
#include <span>
#include <vector>

#include "base/files/fw_memory_stream.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/movie/mov_pixel_rows.h"
#include "framework/platform_utilities.h"
#include "framework/window_system.h"

namespace {

constexpr int kSide = 16;

std::optional<FWCursorImage> DecodeColorCursor(std::span<const std::uint8_t> data) {
  try {
    FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, data.data(), std::uint32_t(data.size()));
    // Type and the record's handles, then the 1-bit image, which the colour
    // cursor does not use.
    s.Skip(2 + 18 + 32);
    std::uint8_t mask[2 * kSide];
    s.Read(mask, sizeof mask);
    const int hotV = s.ReadUInt16(), hotH = s.ReadUInt16();
    s.Skip(12);
    const int rowBytes = s.ReadUInt16() & 0x3FFF;
    s.Skip(26);
    const int depth = s.ReadUInt16();
    s.Skip(16);
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return std::nullopt;
    if (FWRowBytesNeeded(kSide, depth) > rowBytes) return std::nullopt;
    std::vector<std::uint8_t> pixels(std::size_t(kSide * rowBytes));
    s.Read(pixels.data(), std::uint32_t(pixels.size()));
    s.Skip(6);
    FWColorTable table;  // entries not given stay black
    table.Read(s, true);

    FWCursorImage image;
    image.width = image.height = kSide;
    image.hotSpot = {hotH, hotV};
    image.argb.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool opaque = (mask[y * 2 + x / 8] >> (7 - x % 8)) & 1;
        // Pixels outside the mask are see-through.
        image.argb[std::size_t(y * kSide + x)] =
            opaque ? FWRowPixel(&pixels[std::size_t(y * rowBytes)], x, depth, &table) : 0;
      }
    return image;
  } catch (const FWException&) {
    return std::nullopt;
  }
}

}  // namespace

FWCursorHandle FWLoadColorCursor(int id) {
  Handle h = GetResource(Atlas::MakeFourCC("crsr"), id);
  if (!h) return 0;
  std::optional<FWCursorImage> image = DecodeColorCursor({h->data, h->size});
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
