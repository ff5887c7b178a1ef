/*
 * Turns stored movie samples into frames of 32-bit ARGB words and back, as plain rows, run-length
 * coded rows, JPEG or PNG. Mov_DecodeSample and Mov_EncodeSample pick the coder from the sample
 * description, so codec, depth and colour table have to be settled first. Plain and run-length
 * samples share packed pixel units: one pixel at depths 16, 24 and 32, four one-byte pixels at 8
 * and 40 in run-length codes. Run-length decoding writes only the pixels that have codes, so the
 * frame passed in must still hold the previous picture.
 */
#include "base/movie/mov_codecs.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "base/color.h"
#include "base/movie/mov_jpeg.h"
#include "base/movie/mov_png.h"

namespace Atlas {

namespace {

// Bytes of a sample, read with bounds: reading past the end is a cut sample.
class Bytes {
 public:
  // Only borrows the bytes: the sample must outlive this object and the pointers that Take
  // returns.
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // Cannot wrap, since at_ moves only after Need has passed and so stays at or below size_.
  std::size_t Left() const { return size_ - at_; }
  void Need(std::size_t n) const {
    // Compares with what is left instead of adding to at_, so a huge n cannot overflow a sum.
    if (n > Left()) throw Mov_FormatX();
  }
  std::uint8_t U8() {
    Need(1);
    return data_[at_++];
  }
  std::uint16_t U16() {
    Need(2);
    const std::uint16_t v = std::uint16_t(data_[at_] << 8 | data_[at_ + 1]);
    at_ += 2;
    return v;
  }
  const std::uint8_t* Take(std::size_t n) {
    Need(n);
    const std::uint8_t* p = data_ + at_;
    at_ += n;
    return p;
  }
  void Skip(std::size_t n) { Take(n); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Bytes of one pixel, or of the group of pixels one code stands for.
std::int32_t UnitBytes(std::int32_t depth) {
  switch (depth) {
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 4;  // depths 8 and 40: four pixels of one byte
  }
}
// Has to agree with UnitBytes: at depths 8 and 40 its 4 bytes are 4 pixels, at the others one.
std::int32_t UnitPixels(std::int32_t depth) { return depth == 8 || depth == 40 ? 4 : 1; }

// The pixel of one stored byte, or one unit at a depth above 8.
std::uint32_t ByteWord(const Mov_SampleDescription& d, std::uint8_t v) {
  // Depth 40 is grey stored inverted: 0 gives white and 255 black. The multiplication copies the
  // grey into red, green and blue.
  if (d.depth == 40) return 0xFF000000u | std::uint32_t(255 - v) * 0x010101u;
  // Any byte value can come, so the table needs all 256 entries; Mov_CanDecode checks that before
  // decoding starts.
  return d.colours[v];
}

std::uint32_t UnitWord(std::int32_t depth, const std::uint8_t* p) {
  switch (depth) {
    case 16: {
      const std::uint32_t v = std::uint32_t(p[0]) << 8 | p[1];
      return ARGBFrom555(v);
    }
    case 24:
      return 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    default:
      return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
}

std::int64_t MinRowBytes(std::int32_t depth, std::int32_t width) {
  // Depth 40 is 8-bit grey, so its number cannot serve as a bit count. Ten pixels at depth 1 take
  // (10 + 7) / 8 = 2 bytes.
  const std::int32_t bits = depth == 40 ? 8 : depth;
  return (std::int64_t(width) * bits + 7) / 8;
}

void DecodeRaw(const Mov_SampleDescription& d, Bytes& in, Mov_Frame& frame) {
  const std::int64_t minimum = MinRowBytes(d.depth, frame.width);
  // Rows may be padded (to even lengths, as writers commonly do).
  std::int64_t stride = minimum;
  // The sample's length tells the real row length: at depth 24 and width 3 a row needs 9 bytes,
  // but 40 bytes over 4 rows give 10. A length that does not divide evenly keeps the minimum, and
  // bytes left over at the end are ignored.
  if (std::int64_t(in.Left()) % frame.height == 0 && std::int64_t(in.Left()) / frame.height >= minimum)
    stride = std::int64_t(in.Left()) / frame.height;
  in.Need(std::size_t(stride) * std::size_t(frame.height));
  for (std::int32_t y = 0; y < frame.height; ++y) {
    const std::uint8_t* row = in.Take(std::size_t(stride));
    std::uint32_t* out = frame.Row(y);
    for (std::int32_t x = 0; x < frame.width; ++x) {
      if (d.depth == 1) {
        // Bits run from the top down: pixel 0 is bit 7 of the first byte, pixel 9 is bit 6 of the
        // second.
        out[x] = d.colours[(row[x / 8] >> (7 - x % 8)) & 1];
      } else if (d.depth == 8 || d.depth == 40) {
        out[x] = ByteWord(d, row[x]);
      } else {
        out[x] = UnitWord(d.depth, row + std::size_t(x) * std::size_t(UnitBytes(d.depth)));
      }
    }
  }
}

// Puts `count` units at unit column `at` of a row; the last group of a
// narrow row may stand partly past the width.
void PutUnits(const Mov_SampleDescription& d, std::uint32_t* row, std::int32_t width, std::int64_t at,
              const std::uint8_t* unit, std::int64_t count, bool repeat) {
  const std::int32_t pixels = UnitPixels(d.depth), bytes = UnitBytes(d.depth);
  // Rounded up, so a width of 10 at depth 8 has 3 units.
  const std::int64_t units = (width + pixels - 1) / pixels;
  // A skip byte of 0 can bring `at` below 0, and long skips can carry it past the row; both are
  // caught here before a pixel is written.
  if (at < 0 || count > units - at) throw Mov_FormatX();
  for (std::int64_t u = 0; u < count; ++u) {
    // A repeat code stores its unit once, so p stays on it.
    const std::uint8_t* p = repeat ? unit : unit + u * bytes;
    const std::int64_t x = (at + u) * pixels;
    if (pixels == 1) {
      row[x] = UnitWord(d.depth, p);
    } else {
      // In a row of 10 pixels the third unit covers pixels 8 to 11, and the last two are dropped.
      for (std::int32_t i = 0; i < pixels && x + i < width; ++i) row[x + i] = ByteWord(d, p[i]);
    }
  }
}

void DecodeRle1(const Mov_SampleDescription& d, Bytes& in, std::int32_t first, std::int32_t lines,
                Mov_Frame& frame) {
  // Pairs of a skip and a code byte; a skip with its top bit set starts the
  // next line.  Units are two bytes, sixteen pixels.
  const std::int64_t rowUnits = (frame.width + 15) / 16;
  // Starts one line above the first, because each line, the first included, opens with a skip byte
  // whose top bit moves y on. Units that come before such a byte fail in put, where y is still
  // below first.
  std::int64_t y = std::int64_t(first) - 1, at = 0;
  // One more than the lines, so that the loop goes on after the last line has begun and reads its
  // further codes and the closing zero code.
  std::int64_t linesLeft = std::int64_t(lines) + 1;
  auto put = [&](const std::uint8_t* p) {
    if (y < first || y >= first + lines || at >= rowUnits) throw Mov_FormatX();
    std::uint32_t* row = frame.Row(std::int32_t(y));
    for (std::int32_t i = 0; i < 16; ++i) {
      const std::int64_t x = at * 16 + i;
      if (x < frame.width) row[x] = d.colours[(p[i / 8] >> (7 - i % 8)) & 1];
    }
    ++at;
  };
  while (linesLeft > 0) {
    const std::uint8_t skip = in.U8();
    const auto code = std::int8_t(in.U8());
    if (code == 0) break;
    if (skip & 0x80) {
      --linesLeft;
      ++y;
      // A new line's skip counts from column 0, any other from where the last code ended. The
      // column is checked only when a unit is put.
      at = skip & 0x7F;
    } else {
      at += skip;
    }
    // Code -1 carries no units, but the skip before it has already been applied.
    if (code == -1) continue;
    if (code < 0) {
      const std::uint8_t* p = in.Take(2);
      for (int r = 0; r < -code; ++r) put(p);
    } else {
      for (int r = 0; r < code; ++r) put(in.Take(2));
    }
  }
}

void DecodeRle(const Mov_SampleDescription& d, Bytes& in, Mov_Frame& frame) {
  if (in.Left() < 8) return;  // an unchanged frame
  // The stored chunk size is passed over; the bound is the size the caller gave.
  in.Skip(4);
  const std::uint16_t header = in.U16();
  std::int32_t first = 0, lines = frame.height;
  // Without this bit the sample covers every line. With it come the first line and the number of
  // lines, each followed by two bytes that are not used here.
  if (header & 0x0008) {
    first = in.U16();
    in.Skip(2);
    lines = in.U16();
    in.Skip(2);
    // Both values were read as 16 bits, so their sum cannot overflow.
    if (first + lines > frame.height) throw Mov_FormatX();
  }
  if (d.depth == 1) return DecodeRle1(d, in, first, lines, frame);
  const std::int32_t bytes = UnitBytes(d.depth);
  for (std::int32_t y = first; y < first + lines; ++y) {
    std::uint32_t* row = frame.Row(y);
    // Skips are stored one too high: 1 means start at unit 0.
    std::int64_t at = std::int64_t(in.U8()) - 1;
    for (;;) {
      const auto code = std::int8_t(in.U8());
      if (code == -1) break;
      if (code == 0) {
        // Skips on within the line; the units passed over keep what the frame held before.
        at += std::int64_t(in.U8()) - 1;
      } else if (code < 0) {
        PutUnits(d, row, frame.width, at, in.Take(std::size_t(bytes)), -code, true);
        at += -code;
      } else {
        PutUnits(d, row, frame.width, at, in.Take(std::size_t(bytes) * std::size_t(code)), code, false);
        at += code;
      }
    }
  }
}

// A picture of its own size, copied into the frame where they overlap.
void CopyPicture(const Mov_Frame& picture, Mov_Frame& frame) {
  const std::int32_t w = std::min(picture.width, frame.width), h = std::min(picture.height, frame.height);
  for (std::int32_t y = 0; y < h; ++y) std::copy_n(picture.Row(y), w, frame.Row(y));
}

}  // namespace

bool Mov_CanDecode(const Mov_SampleDescription& d) {
  if (d.codec == kMov_Jpeg || d.codec == kMov_Png) return true;
  if (d.codec != kMov_Raw && d.codec != kMov_Rle) return false;
  switch (d.depth) {
    case 1:
    case 8:
      // The stored bytes index the table unchecked, so a shorter one is refused.
      return d.colours.size() == 256;
    case 16:
    case 24:
    case 32:
    case 40:
      return true;
    default:
      return false;
  }
}

// Plain and run-length samples decode straight into frame, so an exception part way leaves the
// rows done so far. JPEG and PNG go through a picture of their own and touch frame only after
// decoding; limits is handed to these two only.
void Mov_DecodeSample(const Mov_SampleDescription& d, const std::uint8_t* data, std::size_t size,
                      const Mov_SizeLimits& limits, Mov_Frame& frame) {
  if (!Mov_CanDecode(d)) throw Mov_FormatX();
  Bytes in(data, size);
  if (d.codec == kMov_Raw) return DecodeRaw(d, in, frame);
  if (d.codec == kMov_Rle) return DecodeRle(d, in, frame);
  Mov_Frame picture;
  if (d.codec == kMov_Jpeg) {
    Mov_DecodeJpeg(data, size, limits, picture);
  } else {
    Mov_DecodePng(data, size, limits, picture);
  }
  CopyPicture(picture, frame);
}

// Gives the depth a codec will store for the one asked for, and 24 where there is no match: JPEG
// asked for 32 gets 24. Depth 8 also gives 24, since it needs a colour table;
// Mov_IndexedDescription sets that depth itself.
std::int16_t Mov_WriteDepth(FourCC codec, std::int32_t depth) {
  if (codec == kMov_Raw || codec == kMov_Rle) {
    if (depth == 1 || depth == 16 || depth == 24 || depth == 32 || depth == 40) return std::int16_t(depth);
  } else if (codec == kMov_Jpeg) {
    if (depth == 40) return 40;
  } else if (codec == kMov_Png) {
    if (depth == 32) return 32;
  }
  return 24;
}

const char* Mov_CodecName(FourCC codec) {
  if (codec == kMov_Raw) return "None";
  if (codec == kMov_Rle) return "Animation";
  if (codec == kMov_Jpeg) return "Photo - JPEG";
  if (codec == kMov_Png) return "PNG";
  return "";
}

Mov_SampleDescription Mov_DescriptionFor(FourCC codec, std::int32_t depth, std::int32_t width, std::int32_t height) {
  Mov_SampleDescription d;
  d.codec = codec;
  d.depth = Mov_WriteDepth(codec, depth);
  d.width = width;
  d.height = height;
  d.name = Mov_CodecName(codec);
  if (d.depth == 1) {
    d.colourTableId = 0;
    // Mov_CanDecode wants 256 entries although a bit picks only entry 0 or 1. White at 0 matches
    // PackedRow, which sets the bit for dark pixels.
    d.colours.assign(256, 0xFF000000u);
    d.colours[0] = 0xFFFFFFFFu;  // 0 white, 1 black
  }
  return d;
}

Mov_SampleDescription Mov_IndexedDescription(FourCC codec, const std::vector<std::uint32_t>& colours,
                                             std::int32_t width, std::int32_t height) {
  // Begins as a 24-bit description, which stays the answer when the codec takes no table here or
  // the table does not have 256 entries.
  Mov_SampleDescription d = Mov_DescriptionFor(codec, 24, width, height);
  if ((codec == kMov_Raw || codec == kMov_Rle) && colours.size() == 256) {
    d.depth = 8;
    d.colourTableId = 0;
    d.colours = colours;
    for (std::uint32_t& c : d.colours) c |= 0xFF000000u;
  }
  return d;
}

namespace {

// Pixels back to the entries of an indexed description's table: the first
// entry of a colour wins; a colour the table lacks cannot be written.
class ColourIndex {
 public:
  explicit ColourIndex(const std::vector<std::uint32_t>& colours) {
    // Runs from the end so that the lowest entry of a repeated colour is stored last and stays:
    // with entries 3 and 7 equal, 7 is replaced by 3. The alpha is forced to 255 here and in Of,
    // so it plays no part in the match. A byte can number 256 entries at most, the size
    // Mov_EncodeSample asks for.
    for (std::size_t i = colours.size(); i-- > 0;) entry_[colours[i] | 0xFF000000u] = std::uint8_t(i);
  }
  std::uint8_t Of(std::uint32_t w) const {
    const auto it = entry_.find(w | 0xFF000000u);
    if (it == entry_.end()) throw Mov_FormatX();
    return it->second;
  }

 private:
  std::unordered_map<std::uint32_t, std::uint8_t> entry_;
};

// One pixel as the depth stores it, into `out` (unit bytes long).
void StoreUnit(std::int32_t depth, std::uint32_t w, std::uint8_t* out) {
  switch (depth) {
    case 16: {
      // Keeps the top five bits of red, green and blue: 0xFF8040 gives 31, 16 and 8, stored as
      // 0x7E08. The top bit stays 0.
      const std::uint32_t v = ((w >> 19) & 31) << 10 | ((w >> 11) & 31) << 5 | ((w >> 3) & 31);
      out[0] = std::uint8_t(v >> 8);
      out[1] = std::uint8_t(v);
      break;
    }
    case 24:
      out[0] = std::uint8_t(w >> 16);
      out[1] = std::uint8_t(w >> 8);
      out[2] = std::uint8_t(w);
      break;
    default:
      out[0] = std::uint8_t(w >> 24);
      out[1] = std::uint8_t(w >> 16);
      out[2] = std::uint8_t(w >> 8);
      out[3] = std::uint8_t(w);
  }
}

// The inverse of ByteWord at depth 40: white, 255, is stored as 0.
std::uint8_t GreyByte(std::uint32_t w) { return std::uint8_t(255 - Mov_Grey(w)); }

// A row as packed bytes: bits (1 is black), grey bytes, or pixel units; the
// row is padded to whole units.
std::vector<std::uint8_t> PackedRow(std::int32_t depth, const std::uint32_t* row, std::int32_t width,
                                    std::size_t length, const ColourIndex* index) {
  // The zero fill is also the padding: entry 0 at depth 8, white at depth 40, clear bits at depth
  // 1. The decoding loops stop at the width and never show it.
  std::vector<std::uint8_t> out(length, 0);
  for (std::int32_t x = 0; x < width; ++x) {
    if (depth == 8) {
      // The one place that uses index, so it may be null at the other depths.
      out[std::size_t(x)] = index->Of(row[x]);
    } else if (depth == 1) {
      // Pixel 10 sets 0x80 >> 2 = 0x20 in the second byte.
      if (Mov_Grey(row[x]) < 128) out[std::size_t(x) / 8] |= std::uint8_t(0x80 >> (x % 8));
    } else if (depth == 40) {
      out[std::size_t(x)] = GreyByte(row[x]);
    } else {
      StoreUnit(depth, row[x], &out[std::size_t(x) * std::size_t(UnitBytes(depth))]);
    }
  }
  return out;
}

// Writes the highest byte first, over four bytes that out must already hold.
void Put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}

// Repeats of 2 to 128 units and literals of 1 to 127, over one row of units.
void EncodeRleRow(const std::vector<std::uint8_t>& units, std::size_t unitBytes, std::vector<std::uint8_t>& out) {
  const std::size_t count = units.size() / unitBytes;
  auto same = [&](std::size_t a, std::size_t b) {
    return std::memcmp(&units[a * unitBytes], &units[b * unitBytes], unitBytes) == 0;
  };
  out.push_back(1);  // no pixels skipped
  for (std::size_t i = 0; i < count;) {
    std::size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      // The code is minus the run length: 2 units give -2, stored as 0xFE, and 128 give -128, the
      // lowest value a signed byte holds.
      out.push_back(std::uint8_t(-std::int8_t(run - 1) - 1));
      out.insert(out.end(), units.begin() + std::ptrdiff_t(i * unitBytes),
                 units.begin() + std::ptrdiff_t((i + 1) * unitBytes));
      i += run;
      continue;
    }
    std::size_t literal = 1;
    // A literal stops before a unit that equals the one after it, so that the pair becomes a
    // repeat: A B B C is written as literal A, a repeat of 2 B, literal C. Its limit is 127, the
    // largest positive signed byte.
    while (i + literal < count && literal < 127 && !(i + literal + 1 < count && same(i + literal, i + literal + 1)))
      ++literal;
    out.push_back(std::uint8_t(literal));
    out.insert(out.end(), units.begin() + std::ptrdiff_t(i * unitBytes),
               units.begin() + std::ptrdiff_t((i + literal) * unitBytes));
    i += literal;
  }
  // 0xFF reads back as -1, the end of the line. That is why a repeat needs at least 2 units: a run
  // of 1 would have this same code.
  out.push_back(0xFF);
}

std::vector<std::uint8_t> EncodeRle(std::int32_t depth, const Mov_Frame& frame, const ColourIndex* index) {
  std::vector<std::uint8_t> out(6, 0);  // chunk size, then a header of 0: every line
  if (depth == 1) {
    // Units are two bytes, sixteen pixels, so a row of 20 pixels takes 4 bytes.
    const std::size_t rowBytes = std::size_t((frame.width + 15) / 16) * 2;
    for (std::int32_t y = 0; y < frame.height; ++y) {
      const std::vector<std::uint8_t> row = PackedRow(1, frame.Row(y), frame.width, rowBytes, nullptr);
      // Pieces of 254 bytes are 127 units, the most one positive code can count. Depth 1 is
      // written as literals only.
      for (std::size_t at = 0; at < rowBytes; at += 254) {
        const std::size_t n = std::min<std::size_t>(254, rowBytes - at);
        // The top bit starts a new line, so only the first piece of a row has it; the others go on
        // in the same line with a skip of 0.
        out.push_back(at == 0 ? 0x80 : 0x00);
        out.push_back(std::uint8_t(n / 2));
        out.insert(out.end(), row.begin() + std::ptrdiff_t(at), row.begin() + std::ptrdiff_t(at + n));
      }
    }
    // A skip byte and a zero code, which end the loop in DecodeRle1.
    out.push_back(0);
    out.push_back(0);
  } else {
    const std::size_t unitBytes = std::size_t(UnitBytes(depth)), pixels = std::size_t(UnitPixels(depth));
    const std::size_t units = (std::size_t(frame.width) + pixels - 1) / pixels;
    for (std::int32_t y = 0; y < frame.height; ++y)
      EncodeRleRow(PackedRow(depth, frame.Row(y), frame.width, units * unitBytes, index), unitBytes, out);
    // A closing zero byte; DecodeRle stops by its count of lines and does not read it.
    out.push_back(0);
  }
  // Filled in last, once the length is known; the size includes these four bytes.
  Put32(out, 0, std::uint32_t(out.size()));
  return out;
}

std::vector<std::uint8_t> EncodeRaw(std::int32_t depth, const Mov_Frame& frame, const ColourIndex* index) {
  const std::size_t minimum = std::size_t(MinRowBytes(depth, frame.width));
  // A minimum of 9 bytes becomes (9 + 1) & ~1 = 10. DecodeRaw finds this length again by dividing
  // the sample's size by the height.
  const std::size_t stride = (minimum + 1) & ~std::size_t(1);  // rows of even length
  std::vector<std::uint8_t> out;
  out.reserve(stride * std::size_t(frame.height));
  for (std::int32_t y = 0; y < frame.height; ++y) {
    const std::vector<std::uint8_t> row = PackedRow(depth, frame.Row(y), frame.width, stride, index);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

}  // namespace

// The description must be the one the sample will be read with. Only JPEG uses quality, and there
// depth 40 is passed on as a flag, as depth 32 is for PNG. At depth 8 a pixel whose colour is not
// in the table raises Mov_FormatX.
std::vector<std::uint8_t> Mov_EncodeSample(const Mov_SampleDescription& d, const Mov_Frame& frame, int quality) {
  if (d.codec == kMov_Raw || d.codec == kMov_Rle) {
    if (d.depth == 8 && d.colours.size() != 256) throw Mov_FormatX();
    // Other depths get an empty index, which PackedRow does not consult.
    const ColourIndex index(d.depth == 8 ? d.colours : std::vector<std::uint32_t>{});
    return d.codec == kMov_Raw ? EncodeRaw(d.depth, frame, &index) : EncodeRle(d.depth, frame, &index);
  }
  if (d.codec == kMov_Jpeg) return Mov_EncodeJpeg(frame, quality, d.depth == 40);
  if (d.codec == kMov_Png) return Mov_EncodePng(frame, d.depth == 32);
  throw Mov_FormatX();
}

}  // namespace Atlas
