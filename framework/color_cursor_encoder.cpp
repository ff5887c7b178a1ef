/*
 * Turns a 16 x 16 image and a hot spot into a 'crsr' record, and registers the source form that
 * feeds it. EncodeCursorSource reads either a PNG or text rows into an image, and
 * FWEncodeColorCursor then builds the colour table, pixels, mask and black-and-white image in one
 * pass before writing them out. The field order and the runs of zeros must match what
 * DecodeColorCursor reads and skips.
 */
#include "framework/color_cursor_encoder.h"

#include <map>
#include <stdexcept>
#include <string>

#include "base/fourcc.h"
#include "framework/image_codec/png_file.h"

namespace {

constexpr int kSide = 16;
constexpr int kRowBytes = kSide;  // 8 bits a pixel

struct Writer {
  std::vector<std::uint8_t> bytes;
  // High byte first, as the reader's big-endian stream expects: 0x8001 becomes 80 01.
  void U16(unsigned v) {
    bytes.push_back(std::uint8_t(v >> 8));
    bytes.push_back(std::uint8_t(v));
  }
  void Zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
};

bool Opaque(std::uint32_t argb) { return (argb >> 24) >= 128; }

}  // namespace

std::vector<std::uint8_t> FWEncodeColorCursor(const FWDecodedImage& image, int hotH, int hotV) {
  if (image.Width() != kSide || image.Height() != kSide) throw std::invalid_argument("a cursor is 16 x 16 pixels");
  if (hotH < 0 || hotH >= kSide || hotV < 0 || hotV >= kSide)
    throw std::invalid_argument("the hot spot lies outside the cursor");
  // Index 0 stays for pixels outside the mask.
  std::map<std::uint32_t, int> colours;
  std::vector<std::uint32_t> table{0xFFFFFFFF};
  std::vector<std::uint8_t> pixels(kSide * kRowBytes, 0);
  std::uint8_t mask[2 * kSide] = {}, data[2 * kSide] = {};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const std::uint32_t p = image.At(x, y);
      if (!Opaque(p)) continue;
      const std::uint32_t rgb = p & 0xFFFFFF;
      // A colour seen before keeps its index, as emplace does not overwrite. A new one gets the
      // table's size before it is added, so the first opaque colour is 1 and the next is 2.
      auto [at, added] = colours.emplace(rgb, int(table.size()));
      if (added) {
        // With index 0 taken, 256 entries hold 255 colours; one more would need an index that no
        // longer fits the pixel's byte.
        if (table.size() == 256) throw std::invalid_argument("a cursor has at most 255 colours");
        table.push_back(rgb);
      }
      pixels[std::size_t(y * kRowBytes + x)] = std::uint8_t(at->second);
      // The leftmost pixel is the high bit: x = 10 falls in the row's second byte as 0x80 >> 2 =
      // 0x20.
      const std::uint8_t bit = std::uint8_t(0x80 >> (x % 8));
      mask[y * 2 + x / 8] |= bit;
      // The black-and-white image: the dark half of the colours.
      if (((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF) < 3 * 128) data[y * 2 + x / 8] |= bit;
    }
  Writer w;
  w.U16(0x8001);
  w.Zeros(18);
  w.bytes.insert(w.bytes.end(), std::begin(data), std::end(data));
  w.bytes.insert(w.bytes.end(), std::begin(mask), std::end(mask));
  // The vertical part goes first, the reverse of the parameter order.
  w.U16(unsigned(hotV));
  w.U16(unsigned(hotH));
  w.Zeros(12);
  // The reader masks the top two bits off, so 0x8010 comes back as 16 bytes a row.
  w.U16(0x8000 | kRowBytes);
  w.Zeros(26);
  w.U16(8);
  w.Zeros(16);
  w.bytes.insert(w.bytes.end(), pixels.begin(), pixels.end());
  w.Zeros(6);
  // The table's count is stored less one: three entries, index 0 included, are written as 2.
  w.U16(unsigned(table.size() - 1));
  for (std::size_t i = 0; i < table.size(); ++i) {
    w.U16(unsigned(i));
    // Multiplying by 0x101 repeats the byte to fill 16 bits: 0x80 becomes 0x8080 and 0xFF becomes
    // 0xFFFF.
    for (int shift : {16, 8, 0}) w.U16(((table[i] >> shift) & 0xFF) * 0x101);
  }
  return w.bytes;
}

namespace {

// Sixteen quoted rows of '.', '#', 'o' and '+' after the hot spot.
FWDecodedImage ReadTextRows(Atlas::ResourceSourceCursor& body) {
  FWDecodedImage image;
  image.Allocate(FWRect(0, 0, kSide, kSide));
  for (int y = 0; y < kSide; ++y) {
    const std::string row = body.TakeString();
    if (row.size() != kSide) body.Fail("a cursor row holds 16 characters");
    for (int x = 0; x < kSide; ++x) {
      switch (row[std::size_t(x)]) {
        case '.': break;
        case '#': image.At(x, y) = FWPackARGB(255, 0, 0, 0); break;
        case 'o': image.At(x, y) = FWPackARGB(255, 255, 255, 255); break;
        case '+': image.At(x, y) = FWPackARGB(255, 128, 128, 128); break;
        default: body.Fail(std::string("a cursor pixel is '.', '#', 'o' or '+', not '") + row[std::size_t(x)] + "'");
      }
    }
  }
  return image;
}

std::vector<std::uint8_t> EncodeCursorSource(Atlas::ResourceSourceCursor& body) {
  FWDecodedImage image;
  std::string where = "the cursor";
  const bool fromPng = body.TakeIf("png");
  std::filesystem::path path;
  if (fromPng) {
    path = body.ResolvePath(body.TakeString());
    where = path.filename().string();
  }
  body.Expect("hotspot");
  // The declarators are evaluated left to right, so the first number is h and the second v.
  const int h = int(body.TakeInteger(0, kSide - 1)), v = int(body.TakeInteger(0, kSide - 1));
  if (fromPng) {
    std::string error;
    if (!FWReadPng(path, image, error)) body.Fail(error);
  } else {
    image = ReadTextRows(body);
  }
  body.ExpectEnd();
  // The encoder knows nothing of the source text; its exceptions are passed to the cursor's Fail
  // with the name of the art in front.
  try {
    return FWEncodeColorCursor(image, h, v);
  } catch (const std::invalid_argument& e) {
    body.Fail(where + ": " + e.what());
  }
}

}  // namespace

void RegisterColorCursorEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("crsr"), EncodeCursorSource,
                     // Pixels have no readable text form: dumps show them as bytes.
                     [](std::span<const std::uint8_t>) { return std::optional<std::string>(); }});
}
