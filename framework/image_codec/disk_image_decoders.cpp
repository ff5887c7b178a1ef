/*
 * Turns big-endian resource bytes into 0xAARRGGBB pixels. FWDecodeDiskImage chooses by kind:
 * pictures go to FWReadPicture, 'argb' to the run-length decoder, and the other kinds to a helper
 * that reads one shared stream field by field, so each skip must match the layout. A helper
 * reports bad data by throwing, and the two public decoders that open a stream catch it, clear the
 * image and return false. The 8- and 4-bit icons come out opaque and get their transparency from a
 * separate call to FWApplyIconFamilyMask.
 */
#include "framework/image_codec/disk_image_decoders.h"

#include <vector>

#include "base/files/fw_memory_stream.h"
#include "framework/image_codec/mac_palettes.h"
#include "base/movie/mov_picture_reader.h"
#include "base/movie/mov_pixel_rows.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

namespace {

// A row of 12 pixels needs 12 bits but is padded to 2 bytes, the same as a row of 16.
int MaskRowBytes(int side) { return side == 32 ? 4 : 2; }

// Bits of a 1-bit square icon image: `rowBytes` a row, most significant first.
bool BitAt(std::span<const std::uint8_t> bits, int rowBytes, int x, int y) {
  // For x = 10 this is byte 1 of the row, and the shift below is 7 - 2 = 5. A position past the
  // end of the data counts as a clear bit, so a short mask makes pixels transparent.
  const std::size_t at = std::size_t(y) * std::size_t(rowBytes) + std::size_t(x / 8);
  return at < bits.size() && (bits[at] >> (7 - x % 8)) & 1;
}

// Replaces the whole alpha byte and keeps the colour, so it can run before or after the colours
// are filled in.
void ApplyMask(std::span<const std::uint8_t> mask, int rowBytes, FWDecodedImage& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      std::uint32_t& p = image.At(x, y);
      p = (p & 0x00FFFFFF) | (BitAt(mask, rowBytes, x, y) ? 0xFF000000 : 0);
    }
}

FWRect Square(int side) { return FWRect(0, 0, side, side); }

// The next n bytes.  Counts come from the data: one beyond what is left is
// refused before it sizes a buffer.
std::vector<std::uint8_t> ReadBytes(FWStream& s, std::int64_t n) {
  if (n < 0 || n > s.GetSize() - s.GetPosition()) throw FWReadFailedException();
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(n));
  s.Read(bytes.data(), std::uint32_t(n));
  return bytes;
}

// Rows follow each other without padding: a 12-pixel row takes 12 bytes at 8 bits and 6 bytes at 4
// bits.
void IndexedIcon(FWStream& s, int side, int bits, FWDecodedImage& out) {
  if (!out.Allocate(Square(side))) return;
  std::vector<std::uint8_t> row(std::size_t(side * bits / 8));
  for (int y = 0; y < side; ++y) {
    s.Read(row.data(), std::uint32_t(row.size()));
    for (int x = 0; x < side; ++x) {
      // With 4 bits the left pixel of a pair is in the high half: byte 0x5A gives entry 5 for even
      // x and entry 10 for odd x.
      if (bits == 8) out.At(x, y) = FWIconPalette256()[row[std::size_t(x)]];
      else out.At(x, y) = FWIconPalette16()[std::size_t((row[std::size_t(x / 2)] >> (x % 2 ? 0 : 4)) & 15)];
    }
  }
}

// The data hold two bitmaps of equal size, the black-and-white image and then its mask; a 32-pixel
// icon takes 2 * 32 * 4 = 256 bytes. Both must be present, or ReadBytes throws.
void OneBitIcon(FWStream& s, int side, FWDecodedImage& out) {
  const int rowBytes = MaskRowBytes(side);
  const std::vector<std::uint8_t> bits = ReadBytes(s, 2 * side * rowBytes);
  if (!out.Allocate(Square(side))) return;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) out.At(x, y) = BitAt(bits, rowBytes, x, y) ? 0x00000000 : 0x00FFFFFF;
  ApplyMask(std::span(bits).subspan(std::size_t(side * rowBytes)), rowBytes, out);
}

// Rows of a pixel map of `pixelSize` into the image, keeping each pixel's alpha.
void PixMapRows(FWStream& s, int rowBytes, int pixelSize, const FWColorTable& table, FWDecodedImage& out) {
  // The top two bits of the field are not part of the length: 0x8020 means 32 bytes a row.
  rowBytes &= 0x3FFF;
  // Rows too short for the image's width are refused before any pixel is looked up in the row
  // buffer.
  if (FWRowBytesNeeded(out.Width(), pixelSize) > rowBytes) throw FWReadFailedException();
  std::vector<std::uint8_t> row(std::size_t(rowBytes) + 4);
  for (int y = 0; y < out.Height(); ++y) {
    s.Read(row.data(), std::uint32_t(rowBytes));
    for (int x = 0; x < out.Width(); ++x) {
      std::uint32_t& p = out.At(x, y);
      p = (p & 0xFF000000) | (FWRowPixel(row.data(), x, pixelSize, &table) & 0x00FFFFFF);
    }
  }
}

// The parts follow an 82-byte header in the order mask, 1-bit bitmap, colour table, pixels. The
// mask can therefore be applied first, and PixMapRows leaves that alpha alone.
void ColorIcon(FWStream& s, FWDecodedImage& out) {
  s.Skip(4);
  const int rowBytes = s.ReadUInt16();
  FWRect bounds;
  s.ReadRect(bounds);
  s.Skip(18);
  const int pixelSize = s.ReadUInt16();
  s.Skip(20);
  const int maskRowBytes = s.ReadUInt16();
  s.Skip(12);
  const int bitmapRowBytes = s.ReadUInt16();
  s.Skip(12);
  if (!FWIsPixelSize(pixelSize) || !out.Allocate(bounds)) throw FWReadFailedException();
  ApplyMask(ReadBytes(s, std::int64_t(out.Height()) * maskRowBytes), maskRowBytes, out);
  // The 1-bit version of the icon is passed over; the colours come from the pixel map.
  s.Skip(std::int64_t(out.Height()) * bitmapRowBytes);
  // Passes the table's 4-byte seed and 2-byte flags, so the table is read from its count onwards.
  s.Skip(6);
  FWColorTable table;
  table.Read(s, true);
  PixMapRows(s, rowBytes, pixelSize, table, out);
}

// Types 0 and 2 give an 8 x 8 tile, type 1 a full pixel map. Other types leave the image empty,
// which the caller still reports as success.
void PixelPattern(FWStream& s, FWDecodedImage& out) {
  const std::int64_t start = s.GetPosition();
  const int type = s.ReadUInt16();
  if (type == 0 || type == 2) {
    s.Skip(14);
    out.Allocate(Square(8));
    if (type == 2) {
      // Channels are 16 bits wide and keep their high byte: 0x8000 becomes 128.
      const std::uint8_t r = std::uint8_t(s.ReadUInt16() >> 8), g = std::uint8_t(s.ReadUInt16() >> 8),
                         b = std::uint8_t(s.ReadUInt16() >> 8);
      std::fill(out.pixels.begin(), out.pixels.end(), FWPackARGB(255, r, g, b));
      return;
    }
    std::uint8_t bits[8];
    s.Read(bits, 8);
    // Both colours are opaque here, a set bit being black and a clear one white; no mask follows.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) out.At(x, y) = (bits[y] >> (7 - x)) & 1 ? 0xFF000000 : 0xFFFFFFFF;
    return;
  }
  if (type != 1) return;
  // Both offsets count from the start of the pattern, hence the saved position.
  const std::uint32_t mapOffset = s.ReadUInt32(), dataOffset = s.ReadUInt32();
  s.Skip(18);
  s.SetPosition(start + mapOffset);
  s.Skip(4);
  const int rowBytes = s.ReadUInt16();
  FWRect bounds;
  s.ReadRect(bounds);
  if (!out.Allocate(bounds)) throw FWReadFailedException();
  // PixMapRows keeps the alpha it finds, so it has to be opaque before the rows are read.
  std::fill(out.pixels.begin(), out.pixels.end(), 0xFF000000);
  s.Skip(18);
  const int pixelSize = s.ReadUInt16();
  s.Skip(8);
  const std::uint32_t tableOffset = s.ReadUInt32();
  if (!FWIsPixelSize(pixelSize)) throw FWReadFailedException();
  FWColorTable table;
  s.SetPosition(start + tableOffset);
  s.Skip(6);
  // The count is stored less one. It is read ahead, and a value above 32766, such as 0xFFFF,
  // leaves the table as constructed. Otherwise the stream steps back two bytes so that the table
  // reads the count itself.
  const std::uint16_t countLess1 = s.ReadUInt16();
  if (countLess1 <= 32766) {
    s.Skip(-2);
    table.Read(s, false);
  }
  // The pixels may lie before the table, as they do in EncodePixelPattern's output, so the
  // position is set again.
  s.SetPosition(start + dataOffset);
  PixMapRows(s, rowBytes, pixelSize, table, out);
}

}  // namespace

bool FWDecodeRunLengthImage(std::span<const std::uint8_t> data, FWDecodedImage& out) {
  out.Clear();
  try {
    FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, data.data(), std::uint32_t(data.size()));
    const int width = int(s.ReadUInt32() & 0xFFFF), height = int(s.ReadUInt32() & 0xFFFF);
    // When allocation is refused, a zero side still counts as a valid empty image; any other size
    // is a failure.
    if (!out.Allocate(FWRect(0, 0, width, height))) return width == 0 || height == 0;
    const std::size_t total = out.pixels.size();
    std::size_t filled = 0;
    auto readPixel = [&s] {
      std::uint8_t p[4];
      s.Read(p, 4);
      return FWPackARGB(p[0], p[1], p[2], p[3]);
    };
    while (filled < total) {
      const int header = s.ReadUInt8();
      // Headers 0 to 127 repeat one pixel header + 1 times; 128 to 255 introduce header - 127
      // separate pixels. So 2 means three copies and 130 three different pixels. A packet longer
      // than the space left is cut off at the last pixel.
      if (header < 128) {
        const std::uint32_t p = readPixel();
        for (int k = 0; k <= header && filled < total; ++k) out.pixels[filled++] = p;
      } else {
        for (int k = 0; k < header - 127 && filled < total; ++k) out.pixels[filled++] = readPixel();
      }
    }
    return true;
  } catch (const FWException&) {
    out.Clear();
    return false;
  }
}

FourCC FWIconFamilyMaskKind(FourCC kind) {
  switch (kind) {
    case MakeFourCC("icl8"): case MakeFourCC("icl4"): return MakeFourCC("ICN#");
    case MakeFourCC("ics8"): case MakeFourCC("ics4"): return MakeFourCC("ics#");
    case MakeFourCC("icm8"): case MakeFourCC("icm4"): return MakeFourCC("icm#");
    default: return 0;
  }
}

int FWIconSide(FourCC kind) {
  switch (kind) {
    case MakeFourCC("icl8"): case MakeFourCC("icl4"): case MakeFourCC("ICN#"): return 32;
    case MakeFourCC("ics8"): case MakeFourCC("ics4"): case MakeFourCC("ics#"): return 16;
    case MakeFourCC("icm8"): case MakeFourCC("icm4"): case MakeFourCC("icm#"): return 12;
    default: return 0;
  }
}

void FWApplyIconFamilyMask(std::span<const std::uint8_t> oneBitIcon, FWDecodedImage& icon) {
  const int side = icon.Width(), rowBytes = MaskRowBytes(side);
  // For a 16-pixel icon each half is 16 * 2 = 32 bytes, and the mask is bytes 32 to 63. The icon
  // must be square, since only its width is used.
  const std::size_t half = std::size_t(side * rowBytes);
  if (!icon.HasPixels() || oneBitIcon.size() < 2 * half) return;
  ApplyMask(oneBitIcon.subspan(half, half), rowBytes, icon);
}

bool FWDecodeDiskImage(FourCC kind, std::span<const std::uint8_t> data, FWDecodedImage& out) {
  out.Clear();
  switch (kind) {
    case MakeFourCC("PICT"):
    case MakeFourCC("TWPV"):
      return FWReadPicture(data, out);
    case MakeFourCC("argb"):
      return FWDecodeRunLengthImage(data, out);
    default:
      break;
  }
  try {
    FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, data.data(), std::uint32_t(data.size()));
    const int side = FWIconSide(kind);
    switch (kind) {
      case MakeFourCC("icl8"): case MakeFourCC("ics8"): case MakeFourCC("icm8"):
        IndexedIcon(s, side, 8, out);
        break;
      case MakeFourCC("icl4"): case MakeFourCC("ics4"): case MakeFourCC("icm4"):
        IndexedIcon(s, side, 4, out);
        break;
      case MakeFourCC("ICN#"): case MakeFourCC("ics#"): case MakeFourCC("icm#"):
        OneBitIcon(s, side, out);
        break;
      case MakeFourCC("cicn"):
        ColorIcon(s, out);
        break;
      case MakeFourCC("ppat"):
        PixelPattern(s, out);
        break;
      // A kind without a decoder has read nothing and leaves the image empty, which counts as
      // success.
      default:
        break;
    }
    return true;
  } catch (const FWException&) {
    // Rows decoded before the failure are dropped, so a false result never comes with part of an
    // image.
    out.Clear();
    return false;
  }
}
