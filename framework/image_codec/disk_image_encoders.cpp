/*
 * Turns 0xAARRGGBB images into resource bytes laid out the way the decoders read them.
 * RegisterDiskImageEncoders ties each kind to FromPng, which loads the PNG named in the source and
 * calls FWEncodeDiskImage to choose the encoder. Each encoder appends its fields front to back to
 * a Bytes, so the order of the calls is the file layout. Images that do not fit a kind raise
 * std::invalid_argument, which FromPng reports through the source cursor.
 */
#include "framework/image_codec/disk_image_encoders.h"

#include <map>
#include <stdexcept>

#include "base/byte_order.h"
#include "base/movie/mov_compressed_picture.h"
#include "framework/image_codec/disk_image_decoders.h"
#include "framework/image_codec/mac_palettes.h"
#include "base/movie/mov_packbits.h"
#include "framework/image_codec/png_file.h"

using Atlas::FourCC;
using Atlas::MakeFourCC;

namespace {

// Grows a big-endian byte string. Values are cut to the width of the field, so U16(-1) writes FF
// FF. Data gives access to the bytes already written, which FWEncodePicture needs to patch its
// size field.
class Bytes {
 public:
  void U8(int v) { b_.push_back(std::uint8_t(v)); }
  void U16(int v) {
    U8(v >> 8);
    U8(v);
  }
  void U32(std::uint32_t v) {
    U16(int(v >> 16));
    U16(int(v & 0xFFFF));
  }
  // Top comes before left, as in QuickDraw rectangles, unlike the argument order of FWRect(0, 0,
  // width, height).
  void Rect(const FWRect& r) {
    U16(r.top);
    U16(r.left);
    U16(r.bottom);
    U16(r.right);
  }
  void Zeros(std::size_t n) { b_.insert(b_.end(), n, 0); }
  void Append(const std::vector<std::uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  std::size_t Size() const { return b_.size(); }
  std::vector<std::uint8_t>& Data() { return b_; }

 private:
  std::vector<std::uint8_t> b_;
};

// 72 pixels per inch in 16.16 fixed point: the high half 0x0048 is 72, the low half the fraction.
constexpr std::uint32_t kResolution72 = 0x00480000;

std::uint8_t Alpha(std::uint32_t p) { return std::uint8_t(p >> 24); }
std::uint8_t Red(std::uint32_t p) { return std::uint8_t(p >> 16); }
std::uint8_t Green(std::uint32_t p) { return std::uint8_t(p >> 8); }
std::uint8_t Blue(std::uint32_t p) { return std::uint8_t(p); }

FWRect ZeroBased(const FWDecodedImage& image) { return FWRect(0, 0, image.Width(), image.Height()); }

// At four bytes a pixel, 4095 pixels make 16380 bytes, which still fits the 14 bits of a row
// length below the flag bits. The height must fit a signed 16-bit coordinate.
void RequirePixels(const FWDecodedImage& image) {
  if (!image.HasPixels() || image.Width() > 0x3FFF / 4 || image.Height() > 0x7FFF)
    throw std::invalid_argument("the image must have pixels and be at most 4095 pixels wide");
}

// The pixel-map fields from the pack type to the end of the component size.
void PixMapFormat(Bytes& b, int packType, int pixelSize, int componentCount, int componentSize) {
  b.U16(0);  // version
  b.U16(packType);
  b.U32(0);  // pack size
  b.U32(kResolution72);
  b.U32(kResolution72);
  b.U16(pixelSize == 32 ? 16 : 0);  // direct or indexed pixels
  b.U16(pixelSize);
  b.U16(componentCount);
  b.U16(componentSize);
}

// Squared distance between two colours, ignoring alpha. It is good only for comparing; the largest
// value is 3 * 255 * 255 = 195075.
std::size_t Distance(std::uint32_t a, std::uint32_t b) {
  const int dr = Red(a) - Red(b), dg = Green(a) - Green(b), db = Blue(a) - Blue(b);
  return std::size_t(dr * dr + dg * dg + db * db);
}

template <std::size_t N>
int NearestIndex(const std::array<std::uint32_t, N>& table, std::uint32_t pixel) {
  // A fully transparent pixel is matched as white, whatever colour it hides. That gives entry 0 of
  // the 256-colour table and, for want of a pure white, the light grey entry 12 of the 16-colour
  // one.
  if (Alpha(pixel) == 0) pixel = 0xFFFFFFFF;
  int best = 0;
  // The strict comparison keeps the first of equally near entries: black in the 16-colour table
  // gives 0, not 15.
  for (std::size_t i = 1; i < N; ++i)
    if (Distance(table[i], pixel) < Distance(table[std::size_t(best)], pixel)) best = int(i);
  return best;
}

// The image's colours as a table of at most 256 entries and each pixel's index.
struct Indexed {
  // 0x00RRGGBB values in order of first appearance; a pixel's index is a position in this list.
  std::vector<std::uint32_t> colors;
  std::vector<std::uint8_t> indexes;
};

Indexed IndexColors(const FWDecodedImage& image) {
  Indexed out;
  std::map<std::uint32_t, std::uint8_t> seen;
  for (std::uint32_t p : image.pixels) {
    // Alpha is left out, so one colour at two opacities takes one entry. Colours hidden under
    // transparent pixels still count towards the 256.
    const std::uint32_t rgb = p & 0x00FFFFFF;
    auto it = seen.find(rgb);
    if (it == seen.end()) {
      // Tested before the insertion, so the new index is at most 255 and fits its byte.
      if (seen.size() == 256) throw std::invalid_argument("the image has more than 256 colours");
      it = seen.emplace(rgb, std::uint8_t(seen.size())).first;
      out.colors.push_back(rgb);
    }
    out.indexes.push_back(it->second);
  }
  return out;
}

void ColorTable(Bytes& b, const std::vector<std::uint32_t>& colors) {
  b.U32(0);  // seed
  b.U16(0);  // flags
  // The count is stored less one: 256 colours write 255. The list must not be empty, which
  // RequirePixels ensures for both callers.
  b.U16(int(colors.size()) - 1);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    b.U16(int(i));
    // Multiplying by 0x101 repeats the byte to fill 16 bits, so 0xAB becomes 0xABAB and 0xFF the
    // full 0xFFFF. A reader that takes the high byte gets the original value back.
    b.U16(Red(colors[i]) * 0x101);
    b.U16(Green(colors[i]) * 0x101);
    b.U16(Blue(colors[i]) * 0x101);
  }
}

// Rounds up to a multiple of two: 5 becomes 6, and 6 stays 6.
int EvenRowBytes(int bytes) { return (bytes + 1) / 2 * 2; }

// One bit a pixel, `rowBytes` a row, set where `test` holds.
template <typename Test>
void BitRows(Bytes& b, const FWDecodedImage& image, int rowBytes, Test test) {
  for (int y = 0; y < image.Height(); ++y) {
    // A fresh zeroed row leaves the padding bits clear. Pixel 10 sets bit 0x20 of byte 1, the bit
    // that BitAt tests.
    std::vector<std::uint8_t> row(std::size_t(rowBytes), 0);
    for (int x = 0; x < image.Width(); ++x)
      if (test(image.At(x, y))) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    b.Append(row);
  }
}

// A 1-bit mask has no partial transparency, so alpha is split at the middle.
bool Opaque(std::uint32_t p) { return Alpha(p) >= 128; }
// The weights add up to 1000, so the limit stands for a brightness of 128: grey 127 gives 127000
// and is dark, grey 128 is not. Pixels outside the mask are never dark, which keeps their image
// bits clear.
bool Dark(std::uint32_t p) { return Opaque(p) && Red(p) * 299 + Green(p) * 587 + Blue(p) * 114 < 128000; }

// One byte a pixel, each row filled with zeros up to rowBytes, which must not be less than the
// width.
std::vector<std::uint8_t> IndexedRows(const FWDecodedImage& image, const Indexed& indexed, int rowBytes) {
  std::vector<std::uint8_t> rows;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) rows.push_back(indexed.indexes[std::size_t(y * image.Width() + x)]);
    rows.insert(rows.end(), std::size_t(rowBytes - image.Width()), 0);
  }
  return rows;
}

// The exact size check also rules out an empty image, because the caller passes only kinds with a
// side above 0.
std::vector<std::uint8_t> EncodeIcon(FourCC kind, const FWDecodedImage& image) {
  const int side = FWIconSide(kind);
  if (image.Width() != side || image.Height() != side)
    throw std::invalid_argument("a '" + Atlas::FourCCText(kind) + "' icon is " + std::to_string(side) + " x " +
                                std::to_string(side) + " pixels");
  Bytes b;
  const bool eightBit = kind == MakeFourCC("icl8") || kind == MakeFourCC("ics8") || kind == MakeFourCC("icm8");
  const bool fourBit = kind == MakeFourCC("icl4") || kind == MakeFourCC("ics4") || kind == MakeFourCC("icm4");
  if (eightBit) {
    // Alpha is not stored in the 8- and 4-bit forms; the mask has to come from the matching 1-bit
    // icon.
    for (std::uint32_t p : image.pixels) b.U8(NearestIndex(FWIconPalette256(), p));
  } else if (fourBit) {
    // Sides are even, so i + 1 stays inside the image and no byte spans two rows. Entries 3 and 12
    // pack into 0x3C, left pixel in the high half.
    for (std::size_t i = 0; i < image.pixels.size(); i += 2)
      b.U8(NearestIndex(FWIconPalette16(), image.pixels[i]) << 4 | NearestIndex(FWIconPalette16(), image.pixels[i + 1]));
  } else {
    // The row lengths agree with MaskRowBytes on the decoding side; the image comes first and the
    // mask second, as OneBitIcon expects.
    const int rowBytes = side == 32 ? 4 : 2;
    BitRows(b, image, rowBytes, Dark);
    BitRows(b, image, rowBytes, Opaque);
  }
  return b.Data();
}

std::vector<std::uint8_t> EncodeColorIcon(const FWDecodedImage& image) {
  RequirePixels(image);
  const Indexed indexed = IndexColors(image);
  const int rowBytes = EvenRowBytes(image.Width());
  // A width of 20 needs 3 bytes of bits and is rounded up to 4.
  const int bitRowBytes = EvenRowBytes((image.Width() + 7) / 8);
  const FWRect bounds = ZeroBased(image);
  Bytes b;
  b.U32(0);  // base address
  // The high bit marks a pixel map rather than a 1-bit bitmap; the decoder strips it from the
  // length.
  b.U16(rowBytes | 0x8000);
  b.Rect(bounds);
  PixMapFormat(b, 0, 8, 1, 8);
  b.U32(0);  // plane bytes
  b.U32(0);  // colour table handle
  b.U32(0);  // reserved
  for (int map = 0; map < 2; ++map) {  // the mask's and the icon bitmap's headers
    b.U32(0);
    b.U16(bitRowBytes);
    b.Rect(bounds);
  }
  b.U32(0);  // icon data handle
  // Here the mask precedes the bitmap, the reverse of the 1-bit icon kinds.
  BitRows(b, image, bitRowBytes, Opaque);
  BitRows(b, image, bitRowBytes, Dark);
  ColorTable(b, indexed.colors);
  b.Append(IndexedRows(image, indexed, rowBytes));
  return b.Data();
}

// Alpha is not stored, and PixelPattern reads the result back as opaque.
std::vector<std::uint8_t> EncodePixelPattern(const FWDecodedImage& image) {
  RequirePixels(image);
  const Indexed indexed = IndexColors(image);
  const int rowBytes = EvenRowBytes(image.Width());
  // The pattern header is 28 bytes and the pixel map after it 50, so pixels start at 78. A 5 x 4
  // image has 6-byte rows, which puts its table at 78 + 24 = 102. Adding or removing a field below
  // means changing these offsets.
  constexpr std::uint32_t kMapOffset = 28, kDataOffset = 78;
  const std::uint32_t tableOffset = kDataOffset + std::uint32_t(rowBytes * image.Height());
  Bytes b;
  b.U16(1);
  b.U32(kMapOffset);
  b.U32(kDataOffset);
  b.U32(0);   // expanded data
  b.U16(-1);  // expanded data invalid
  b.U32(0);   // expanded map
  b.Zeros(8); // the black-and-white pattern
  b.U32(0);
  b.U16(rowBytes | 0x8000);
  b.Rect(ZeroBased(image));
  PixMapFormat(b, 0, 8, 1, 8);
  b.U32(0);  // plane bytes
  b.U32(tableOffset);
  b.U32(0);
  b.Append(IndexedRows(image, indexed, rowBytes));
  ColorTable(b, indexed.colors);
  return b.Data();
}

std::vector<std::uint8_t> FromPng(FourCC kind, Atlas::ResourceSourceCursor& body) {
  body.Expect("png");
  const std::filesystem::path path = body.ResolvePath(body.TakeString());
  // Stray text after the file name is checked for before the file is opened.
  body.ExpectEnd();
  FWDecodedImage image;
  std::string error;
  if (!FWReadPng(path, image, error)) body.Fail(error);
  try {
    return FWEncodeDiskImage(kind, image);
  } catch (const std::invalid_argument& e) {
    body.Fail(path.filename().string() + ": " + e.what());
  }
}

}  // namespace

// Writes a version-2 picture holding one 32-bit image. The alpha plane is written only if some
// pixel is not fully opaque.
std::vector<std::uint8_t> FWEncodePicture(const FWDecodedImage& image) {
  RequirePixels(image);
  const int width = image.Width(), height = image.Height();
  const FWRect frame = ZeroBased(image);
  bool opaque = true;
  for (std::uint32_t p : image.pixels) opaque = opaque && Alpha(p) == 255;
  const int components = opaque ? 3 : 4;
  // Counts four bytes a pixel even when only three components are packed; it also decides below
  // how rows are stored.
  const int rowBytes = width * 4;
  Bytes b;
  b.Append(Atlas::Mov_PictureHeader(frame));  // the size patched below
  b.U16(0x001E);  // default highlight
  b.U16(0x0001);  // clip region
  // The region's size includes its own two bytes: 2 + 8 for the rectangle.
  b.U16(10);
  b.Rect(frame);
  b.U16(0x009A);  // direct pixels in a rectangle
  b.U32(0x000000FF);
  b.U16(rowBytes | 0x8000);
  b.Rect(frame);
  PixMapFormat(b, 4, 32, components, 8);
  b.U32(0);  // plane bytes
  b.U32(0);  // colour table
  b.U32(0);  // reserved
  // The source and destination rectangles are equal, so the image is drawn unscaled.
  b.Rect(frame);
  b.Rect(frame);
  b.U16(0);  // copy
  std::vector<std::uint8_t> planes(std::size_t(components * width));
  for (int y = 0; y < height; ++y) {
    // Rows under 8 bytes, here only images one pixel wide, are stored unpacked with all four
    // bytes, the first being 0 when there is no alpha.
    if (rowBytes < 8) {
      for (int x = 0; x < width; ++x) {
        const std::uint32_t p = image.At(x, y);
        b.U8(components == 4 ? Alpha(p) : 0);
        b.U8(Red(p));
        b.U8(Green(p));
        b.U8(Blue(p));
      }
      continue;
    }
    // A row is regrouped by component before packing. At width 3 with alpha, bytes 0 to 2 are
    // alpha, 3 to 5 red, 6 to 8 green and 9 to 11 blue; without alpha, red starts at 0.
    const std::size_t base = components == 4 ? std::size_t(width) : 0;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (components == 4) planes[std::size_t(x)] = Alpha(p);
      planes[base + std::size_t(x)] = Red(p);
      planes[base + std::size_t(width + x)] = Green(p);
      planes[base + std::size_t(2 * width + x)] = Blue(p);
    }
    const std::vector<std::uint8_t> packed = PackBits(planes);
    // The packed length takes two bytes once rowBytes passes 250: width 62 gives 248 and one byte,
    // width 63 gives 252 and two. The reader makes the same choice from rowBytes.
    if (rowBytes > 250) b.U16(int(packed.size()));
    else b.U8(int(packed.size()));
    b.Append(packed);
  }
  // Version-2 opcodes start at even offsets, so an odd length is padded before the end opcode.
  if (b.Size() & 1) b.U8(0);
  b.U16(0x00FF);
  // Has to follow the last append. The field holds only the low 16 bits of the size: 70000 bytes
  // are stored as 4464.
  Atlas::StoreBE16(b.Data().data(), std::uint16_t(b.Size()));
  return b.Data();
}

std::vector<std::uint8_t> FWEncodeRunLengthImage(const FWDecodedImage& image) {
  RequirePixels(image);
  Bytes b;
  b.U32(std::uint32_t(image.Width()));
  b.U32(std::uint32_t(image.Height()));
  auto pixel = [&b](std::uint32_t p) { b.U32(p); };  // alpha, red, green, blue
  const auto& px = image.pixels;
  std::size_t i = 0;
  while (i < px.size()) {
    // Pixels are equal only if alpha matches too. The limit of 128 keeps the header, run - 1,
    // within 0 to 127.
    std::size_t run = 1;
    while (i + run < px.size() && run < 128 && px[i + run] == px[i]) ++run;
    if (run >= 2) {
      b.U8(int(run) - 1);
      pixel(px[i]);
      i += run;
      continue;
    }
    std::size_t len = 0;
    const std::size_t start = i;
    // Collects single pixels up to the start of the next run. For A B C C it takes A and B, writes
    // header 2 + 127 = 129, and leaves C C to a run with header 1. The run test above failed for
    // the first pixel, so at least one is taken and the outer loop advances.
    while (i < px.size() && len < 128 && !(i + 1 < px.size() && px[i + 1] == px[i])) {
      ++i;
      ++len;
    }
    b.U8(int(len) + 127);
    for (std::size_t k = start; k < start + len; ++k) pixel(px[k]);
  }
  return b.Data();
}

std::vector<std::uint8_t> FWEncodeDiskImage(FourCC kind, const FWDecodedImage& image) {
  switch (kind) {
    case MakeFourCC("PICT"): case MakeFourCC("TWPV"): return FWEncodePicture(image);
    case MakeFourCC("argb"): return FWEncodeRunLengthImage(image);
    case MakeFourCC("cicn"): return EncodeColorIcon(image);
    case MakeFourCC("ppat"): return EncodePixelPattern(image);
    default:
      // A nonzero side identifies the nine square icon kinds.
      if (FWIconSide(kind)) return EncodeIcon(kind, image);
      throw std::invalid_argument("no image form for '" + Atlas::FourCCText(kind) + "'");
  }
}

void RegisterDiskImageEncoders(Atlas::ResourceEncoderRegistry& registry) {
  for (const char* name : {"PICT", "TWPV", "argb", "cicn", "ppat", "icl8", "ics8", "icm8", "icl4", "ics4", "icm4",
                           "ICN#", "ics#", "icm#"}) {
    // The cast views each literal as its array of four characters and a terminator, so a name
    // added to the list must have exactly four characters.
    const FourCC kind = Atlas::MakeFourCC(*reinterpret_cast<const char(*)[5]>(name));
    registry.Register({kind, [kind](Atlas::ResourceSourceCursor& body) { return FromPng(kind, body); },
                       // Pixels have no readable text form: dumps show them as bytes.
                       [](std::span<const std::uint8_t>) { return std::optional<std::string>(); }});
  }
}
