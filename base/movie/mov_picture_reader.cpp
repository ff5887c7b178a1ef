/*
 * Decodes a QuickDraw picture into an image of ARGB words. FWReadPicture reads the frame and
 * version, allocates the image and lets PictureReader walk the opcodes over one shared stream. Bit
 * maps and compressed images are drawn, clipped to the image; the other opcodes are stepped over
 * by the length of their data. That length must be exact, since the next opcode is read from
 * wherever the stream then stands. Errors travel as exceptions up to FWReadPicture, which answers
 * false and clears the image.
 */
#include "base/movie/mov_picture_reader.h"

#include <algorithm>
#include <vector>

#include "base/byte_order.h"
#include "base/files/fw_memory_stream.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_packbits.h"
#include "base/movie/mov_pixel_rows.h"

namespace {

// The defaults describe a plain one-bit bit map, which stores only the row bytes and bounds.
struct PixMapHeader {
  std::uint16_t rowBytes = 0;  // with the flag bits
  FWRect bounds;
  bool isPixMap = false;
  int packType = 0;
  int pixelSize = 1;
  int componentCount = 1;
  // The top two bits are flags: 0x8040 means a pixel map with rows of 64 bytes.
  int RowBytes() const { return rowBytes & 0x3FFF; }
};

// `withBaseAddress` is for records that begin with a 4-byte address, which has no use in a file.
// The remaining pixel map fields are present only when the top bit of the row bytes is set.
PixMapHeader ReadPixMapHeader(FWStream& s, bool withBaseAddress) {
  PixMapHeader h;
  if (withBaseAddress) s.Skip(4);
  h.rowBytes = s.ReadUInt16();
  s.ReadRect(h.bounds);
  if (h.rowBytes & 0x8000) {
    h.isPixMap = true;
    s.Skip(2);
    h.packType = s.ReadUInt16();
    s.Skip(14);
    h.pixelSize = s.ReadUInt16();
    h.componentCount = s.ReadUInt16();
    s.Skip(14);
    // Row buffers are sized by the pixel size: one no pixel map has would
    // make rows of gigabytes from a few bytes of data.
    if (!FWIsPixelSize(h.pixelSize)) throw FWReadFailedException();
    // Pack type 0 means the default for the depth: 4, by component planes, for 32 bits, and 3
    // otherwise.
    if (h.packType == 0) h.packType = h.pixelSize == 32 ? 4 : 3;
  }
  return h;
}

// The size word counts itself, so a size of 10 leaves 8 bytes to skip, and one below 2 cannot be
// right.
void SkipRegion(FWStream& s) {
  const std::uint16_t size = s.ReadUInt16();
  if (size < 2) throw FWReadFailedException();
  s.Skip(size - 2);
}

// One row, packed or not, in the form its pack type leaves it.
class RowReader {
 public:
  enum class Form { kPixels, kPlanes, kRGB };

  RowReader(const PixMapHeader& h, bool unpackedOpcode, std::uint8_t noAlpha = 255) : h_(h), noAlpha_(noAlpha) {
    const int width = std::max(h.bounds.Width(), 0);
    // Tested first because it overrides the pack type: rows under 8 bytes are stored unpacked even
    // under a packing opcode.
    if (unpackedOpcode || h.RowBytes() < 8 || h.packType == 1) {
      raw_ = true;
      form_ = Form::kPixels;
    } else if (h.isPixMap && h.packType == 2) {
      form_ = Form::kRGB;
    } else if (h.isPixMap && h.packType == 4) {
      form_ = Form::kPlanes;
    } else {
      form_ = Form::kPixels;
    }
    std::int64_t size = 0;
    switch (form_) {
      // The larger of the two sizes: a raw read fills RowBytes() bytes, while Pixel may reach the
      // full width even if the header declares shorter rows.
      case Form::kPixels: size = std::max<std::int64_t>(h.RowBytes(), FWRowBytesNeeded(width, h.pixelSize)); break;
      case Form::kPlanes: size = std::int64_t(width) * (h.componentCount == 4 ? 4 : 3); break;
      case Form::kRGB: size = std::int64_t(width) * 3; break;
    }
    row_.resize(std::size_t(size));
  }

  void Read(FWStream& s) {
    // Packed data may fill only part of the row; without this the rest would show pixels of the
    // row before.
    std::fill(row_.begin(), row_.end(), 0);
    if (raw_) {
      s.Read(row_.data(), std::uint32_t(h_.RowBytes()));
      return;
    }
    // The packed length takes two bytes when a row has more than 250 bytes, else one. Skip follows
    // the same rule, or the stream would lose its place.
    const std::uint32_t count = h_.RowBytes() > 250 ? s.ReadUInt16() : s.ReadUInt8();
    packed_.resize(count);
    s.Read(packed_.data(), count);
    if (form_ == Form::kRGB) {
      std::copy_n(packed_.begin(), std::min<std::size_t>(count, row_.size()), row_.begin());
      return;
    }
    // Pack type 3 at 16 bits repeats whole pixels, so its units are words; other rows are packed
    // by bytes.
    const int unit = (h_.isPixMap && h_.packType == 3 && h_.pixelSize == 16) ? 2 : 1;
    UnpackBits(packed_, row_, unit);
  }

  void Skip(FWStream& s) {
    if (raw_) s.Skip(h_.RowBytes());
    else s.Skip(h_.RowBytes() > 250 ? s.ReadUInt16() : s.ReadUInt8());
  }

  // Needs a row loaded by Read and x within the bounds' width; neither is checked here.
  std::uint32_t Pixel(int x, const FWColorTable* table) const {
    const int width = h_.bounds.Width();
    switch (form_) {
      case Form::kPlanes: {
        const bool four = h_.componentCount == 4;
        // The planes follow each other within the row. At width 10 with four components, pixel 3
        // has alpha at 3, red at 13, green at 23 and blue at 33; with three components red starts
        // at 0.
        const std::size_t base = four ? std::size_t(width) : 0;
        const std::uint8_t a = four ? row_[std::size_t(x)] : noAlpha_;
        return FWPackARGB(a, row_[base + std::size_t(x)], row_[base + std::size_t(width + x)],
                          row_[base + std::size_t(2 * width + x)]);
      }
      case Form::kRGB:
        return FWPackARGB(noAlpha_, row_[std::size_t(3 * x)], row_[std::size_t(3 * x + 1)],
                          row_[std::size_t(3 * x + 2)]);
      case Form::kPixels:
      default: {
        std::uint32_t p = FWRowPixel(row_.data(), x, h_.pixelSize, table);
        // Only 32-bit pixels with four components carry an alpha of their own; the others get the
        // caller's value.
        if (h_.pixelSize != 32 || h_.componentCount != 4) p = (p & 0x00FFFFFF) | std::uint32_t(noAlpha_) << 24;
        return p;
      }
    }
  }

 private:
  // A reference, so the header must outlive the row reader.
  const PixMapHeader& h_;
  std::uint8_t noAlpha_;
  bool raw_ = false;
  Form form_ = Form::kPixels;
  std::vector<std::uint8_t> row_;
  std::vector<std::uint8_t> packed_;
};

class PictureReader {
 public:
  PictureReader(FWStream& s, FWDecodedImage& image, std::uint8_t noAlpha)
      : s_(s), image_(image), noAlpha_(noAlpha) {}

  // Reads opcodes up to the end opcode.
  void Run() {
    for (;;) {
      const std::uint16_t op = s_.ReadUInt16();
      if (op == 0x00FF) return;
      Opcode(op);
      // Opcodes start at even positions, so data of odd length is followed by a pad byte.
      if (s_.GetPosition() & 1) s_.Skip(1);
    }
  }

 private:
  void Opcode(std::uint16_t op) {
    switch (op) {
      case 0x0090:
      case 0x0098:
      case 0x009A:
        BitsRect(op);
        return;
      case 0x0091:
      case 0x0099:
      case 0x009B:
        SkippedBitsRegion(op);
        return;
      case 0x0012:
      case 0x0013:
      case 0x0014:
        Pattern();
        return;
      case 0x8200:
        CompressedImage();
        return;
      default:
        SkipData(op);
    }
  }

  void BitsRect(std::uint16_t op) {
    const PixMapHeader h = ReadPixMapHeader(s_, op == 0x009A);
    FWColorTable table;
    // Only indexed pixel maps store a colour table here; opcode 0x009A has none.
    if (op != 0x009A && (h.rowBytes & 0x8000) && h.pixelSize <= 8) {
      s_.Skip(6);
      table.Read(s_, false);
    }
    FWRect source, destination;
    s_.ReadRect(source);
    s_.ReadRect(destination);
    const std::uint16_t mode = s_.ReadUInt16();
    RowReader rows(h, op == 0x0090, noAlpha_);
    const int height = std::max(h.bounds.Height(), 0);
    // Transfer modes other than 0 and 64 are not drawn, but their rows must still be stepped over
    // to reach the next opcode.
    if (mode != 0 && mode != 64) {
      for (int r = 0; r < height; ++r) rows.Skip(s_);
      return;
    }
    // Pixels are copied one to one from the destination's corner, without scaling, and cut at the
    // narrower of the two widths. A destination left of 20 in an image whose left is 15 starts at
    // column 5.
    const int width = std::min(h.bounds.Width(), destination.Width());
    const int left = destination.left - image_.rect.left, top = destination.top - image_.rect.top;
    for (int r = 0; r < height; ++r) {
      const int y = top + r;
      // Rows that land outside the image are only stepped over.
      if (r >= destination.Height() || y < 0 || y >= image_.Height()) {
        rows.Skip(s_);
        continue;
      }
      rows.Read(s_);
      for (int c = 0; c < width; ++c) {
        const int x = left + c;
        if (x >= 0 && x < image_.Width()) image_.At(x, y) = rows.Pixel(c, &table);
      }
    }
  }

  void SkippedBitsRegion(std::uint16_t op) {
    const PixMapHeader h = ReadPixMapHeader(s_, op == 0x009B);
    if (op != 0x009B && (h.rowBytes & 0x8000) && h.pixelSize <= 8) {
      s_.Skip(6);
      FWColorTable().Read(s_, false);
    }
    // The source and destination rectangles, 8 bytes each, and the 2-byte transfer mode.
    s_.Skip(18);
    // The mask region comes between the transfer mode and the rows.
    SkipRegion(s_);
    RowReader rows(h, op == 0x0091);
    // Packed rows carry their own lengths, so they can only be skipped one by one.
    for (int r = 0; r < h.bounds.Height(); ++r) rows.Skip(s_);
  }

  void Pattern() {
    const std::uint16_t type = s_.ReadUInt16();
    if (type == 2) {
      s_.Skip(14);
      return;
    }
    s_.Skip(8);
    const PixMapHeader h = ReadPixMapHeader(s_, true);
    s_.Skip(6);
    // The table stores its last index: 15 means 16 entries of 8 bytes, 128 in all.
    s_.Skip((std::int64_t(s_.ReadUInt16()) + 1) * 8);
    RowReader rows(h, false);
    for (int r = 0; r < h.bounds.Height(); ++r) rows.Skip(s_);
  }

  void SkipCounted(int before) {
    s_.Skip(before);
    s_.Skip(s_.ReadUInt8());
  }

  // Steps over the data of opcodes that are not drawn. The tests run from particular to general,
  // and an opcode up to 0x00FF that matches none of them has no data.
  void SkipData(std::uint16_t op) {
    auto in = [op](int lo, int hi) { return op >= lo && op <= hi; };
    if (op == 0x0001 || in(0x0070, 0x0077) || in(0x0080, 0x0087)) return SkipRegion(s_);
    if (op == 0x0002 || op == 0x0009 || op == 0x000A || op == 0x0010 || op == 0x0020 || op == 0x002E ||
        in(0x0030, 0x0037) || in(0x0040, 0x0047) || in(0x0050, 0x0057))
      return s_.Skip(8);
    if (op == 0x0003 || op == 0x0005 || op == 0x0008 || op == 0x000D || op == 0x0015 || op == 0x0016 ||
        op == 0x0023 || op == 0x00A0)
      return s_.Skip(2);
    if (op == 0x0004 || op == 0x0011) return s_.Skip(1);
    if (op == 0x0006 || op == 0x0007 || op == 0x000B || op == 0x000C || op == 0x000E || op == 0x000F ||
        op == 0x0021 || in(0x0068, 0x006F))
      return s_.Skip(4);
    if (op == 0x001A || op == 0x001B || op == 0x001D || op == 0x001F || op == 0x0022) return s_.Skip(6);
    if (op == 0x002D) return s_.Skip(10);
    if (in(0x0060, 0x0067)) return s_.Skip(12);
    if (op == 0x0028 || op == 0x002C) return SkipCounted(4);
    if (op == 0x0029 || op == 0x002A) return SkipCounted(1);
    if (op == 0x002B) return SkipCounted(2);
    if (op == 0x00A1) {
      s_.Skip(2);
      return s_.Skip(s_.ReadUInt16());
    }
    if (in(0x0024, 0x0027) || op == 0x002F || in(0x0092, 0x0097) || in(0x009C, 0x009F) || in(0x00A2, 0x00AF))
      return s_.Skip(s_.ReadUInt16());
    if (in(0x00D0, 0x00FE) || op > 0x80FF) return s_.Skip(s_.ReadUInt32());
    if (op == 0x0100 || op == 0x01FF || op == 0x02FF) return s_.Skip(2);
    if (op == 0x0200) return s_.Skip(4);
    // The high byte of the opcode gives the length in words: 0x0C00 >> 7 is 24 bytes. 0x01FF and
    // 0x02FF carry 2 bytes and would come out as 3 and 5, so they are tested before.
    if (op > 0x00FF) return s_.Skip(op >> 7);
  }

  // A compressed image: a 68-byte header (version, matrix, matte size and
  // rectangle, mode, source rectangle, accuracy, mask size), the matte and
  // mask when their sizes say so, an image description and the codec's
  // data.  Codecs the movie library does not decode are stepped over.
  void CompressedImage() {
    const std::uint32_t length = s_.ReadUInt32();
    // Checked before the buffer is allocated, so a false length cannot ask for gigabytes.
    if (std::int64_t(length) > s_.GetSize() - s_.GetPosition()) throw FWReadFailedException();
    std::vector<std::uint8_t> body(length);
    s_.Read(body.data(), length);
    constexpr std::uint64_t kHeader = 68, kDescription = 86;
    if (body.size() < kHeader) throw FWReadFailedException();
    const std::uint8_t* b = body.data();
    // Summed in 64 bits, because two 32-bit sizes from the file could wrap.
    const std::uint64_t at = kHeader + std::uint64_t(Atlas::LoadBE32(b + 38)) + Atlas::LoadBE32(b + 64);
    if (at > body.size() || body.size() - at < kDescription) throw FWReadFailedException();
    const std::uint8_t* d = b + at;
    const std::uint64_t idSize = Atlas::LoadBE32(d);
    const std::uint64_t dataSize = Atlas::LoadBE32(d + 44);
    // The order matters: the description must fit before its size is subtracted, or the unsigned
    // remainder would wrap.
    if (idSize < kDescription || idSize > body.size() - at || dataSize > body.size() - at - idSize)
      throw FWReadFailedException();
    Atlas::Mov_SampleDescription desc;
    desc.codec = Atlas::LoadBE32(d + 4);
    desc.width = Atlas::LoadBE16(d + 32);
    desc.height = Atlas::LoadBE16(d + 34);
    desc.depth = std::int16_t(Atlas::LoadBE16(d + 82));
    desc.colourTableId = std::int16_t(Atlas::LoadBE16(d + 84));
    if (desc.colourTableId == 0) {
      // The description's own colour table follows its 86 bytes.
      if (idSize < kDescription + 8) throw FWReadFailedException();
      const std::uint32_t first = Atlas::LoadBE32(d + 86), last = Atlas::LoadBE16(d + 92);
      if (first > 255 || last > 255 || last < first || (idSize - kDescription - 8) / 8 < last - first + 1)
        throw FWReadFailedException();
      // All 256 entries exist, opaque black where the table is silent, so any 8-bit index finds a
      // colour.
      desc.colours.assign(256, 0xFF000000u);
      for (std::uint32_t c = first; c <= last; ++c) {
        const std::uint8_t* e = d + kDescription + 8 + 8 * (c - first);
        // An entry is an index and three 16-bit components; the high byte of each is kept.
        desc.colours[c] = FWPackARGB(255, e[2], e[4], e[6]);
      }
    }
    if (desc.codec != Atlas::kMov_Raw && desc.codec != Atlas::kMov_Rle && desc.codec != Atlas::kMov_Jpeg &&
        desc.codec != Atlas::kMov_Png)
      return;
    if (!Atlas::Mov_CanDecode(desc)) return;
    Atlas::Mov_SizeLimits limits;
    limits.maxSide = FWDecodedImage::kMaxSide;
    limits.maxPixels = FWDecodedImage::kMaxPixels;
    if (!limits.Allows(desc.width, desc.height)) throw FWReadFailedException();
    Atlas::Mov_Frame frame;
    frame.Allocate(desc.width, desc.height);
    try {
      Atlas::Mov_DecodeSample(desc, d + idSize, std::size_t(dataSize), limits, frame);
    } catch (const Atlas::Mov_FormatX&) {
      // FWReadPicture catches only FWException, so the codec's error is turned into the one used
      // for bad data here.
      throw FWReadFailedException();
    }
    // The matrix's translation (16.16) places the image in the picture.
    const int left = std::int32_t(Atlas::LoadBE32(b + 2 + 24)) / 65536 - image_.rect.left;
    const int top = std::int32_t(Atlas::LoadBE32(b + 2 + 28)) / 65536 - image_.rect.top;
    // The decoded alpha is kept only at depth 32 and not for JPEG, which stores none.
    const bool alpha = desc.depth == 32 && desc.codec != Atlas::kMov_Jpeg;
    for (int y = 0; y < frame.height; ++y) {
      if (top + y < 0 || top + y >= image_.Height()) continue;
      for (int x = 0; x < frame.width; ++x) {
        if (left + x < 0 || left + x >= image_.Width()) continue;
        std::uint32_t p = frame.Row(y)[x];
        if (!alpha) p = (p & 0x00FFFFFF) | std::uint32_t(noAlpha_) << 24;
        image_.At(left + x, top + y) = p;
      }
    }
  }

  FWStream& s_;
  FWDecodedImage& image_;
  std::uint8_t noAlpha_;
};

}  // namespace

// Takes the frame from the header alone, past the 2-byte size, without looking at the opcodes.
// With fewer than 10 bytes `frame` stays untouched.
bool FWPictureFrame(std::span<const std::uint8_t> data, FWRect& frame) {
  if (data.size() < 10) return false;
  frame.top = std::int16_t(Atlas::LoadBE16(&data[2]));
  frame.left = std::int16_t(Atlas::LoadBE16(&data[4]));
  frame.bottom = std::int16_t(Atlas::LoadBE16(&data[6]));
  frame.right = std::int16_t(Atlas::LoadBE16(&data[8]));
  return true;
}

bool FWReadPicture(std::span<const std::uint8_t> data, FWDecodedImage& out, FWPictureAlpha missingAlpha) {
  out.Clear();
  try {
    FWMemoryStream s(FWStream::kReadOnly, FWStream::kBigEndian, data.data(), std::uint32_t(data.size()));
    s.Skip(2);
    FWRect frame;
    s.ReadRect(frame);
    out.rect = frame;
    // Only pictures that open with these two words are decoded. Others still answer true, with the
    // frame set but no pixels allocated, so callers must not take true to mean that there is an
    // image.
    if (s.ReadUInt16() != 0x0011 || s.ReadUInt16() != 0x02FF) return true;
    if (!out.Allocate(frame)) return false;
    PictureReader(s, out, missingAlpha == FWPictureAlpha::kOpaque ? 255 : 0).Run();
    return true;
  } catch (const FWException&) {
    // Rows drawn before the error are thrown away, so no half-drawn image is handed out.
    out.Clear();
    return false;
  }
}
