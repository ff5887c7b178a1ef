/*
 * Plays movies stored as a row of records of varying size, each holding one run-length coded
 * picture. The constructor reads the header and palette, Open walks the records to the requested
 * frame and decodes it into frame_, and the row reads copy from there, going down from row_. A
 * change picture only codes what differs from the picture before it, so Open remembers which frame
 * the buffer holds and where the next record starts, and goes on from there when it can.
 */
#include "animator/media/vid_engine_fst.h"

#include <algorithm>
#include <cstring>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

constexpr std::uint32_t kRecordHeaderBytes = 24;

bool ColourBitsKnown(std::uint8_t bits) {
  switch (bits) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: case 40:
      return true;
    default:
      return false;
  }
}

// Each five-bit part is multiplied by 8, so the largest value 31 becomes 248; the top bit is
// ignored.
std::uint32_t Pixel16(std::uint16_t v) { return Vid_Word(255, ((v >> 10) & 31) * 8, ((v >> 5) & 31) * 8, (v & 31) * 8); }

// The frame being decoded, filled from its top-left pixel row by row.  A
// code that would pass the row's end or the frame's last row raises before
// it writes anything.
class Canvas {
 public:
  Canvas(std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height)
      : pixels_(pixels), width_(width), height_(height) {}
  bool Done() const { return y_ >= height_; }
  // The count must fit in the rest of the row: with width 10 and x_ at 8, 2 passes and 3 raises. A
  // full row does not wrap by itself; the data has to end it.
  void Need(std::int64_t count) const {
    if (Done() || count > width_ - x_) throw Vid_ParsingX();
  }
  // Checks nothing, so the caller first passes the whole run to Need.
  void Put(std::uint32_t pixel) { pixels_[std::size_t(y_) * std::size_t(width_) + std::size_t(x_++)] = pixel; }
  void Skip(std::int64_t count) {
    Need(count);
    x_ += std::int32_t(count);
  }
  void EndRow() {
    ++y_;
    x_ = 0;
  }

 private:
  std::vector<std::uint32_t>& pixels_;
  std::int32_t width_, height_;
  std::int32_t x_ = 0, y_ = 0;
};

}  // namespace

Vid_CompressorFST& Vid_CompressorFST::Instance() {
  static Vid_CompressorFST* instance = new Vid_CompressorFST;  // lives until the program ends
  return *instance;
}

std::uint32_t Vid_Engine_InventoryFST::EngineCode() const { return Atlas::MakeFourCC("TWDF"); }

bool Vid_Engine_InventoryFST::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("TWDF") || fileType == Atlas::MakeFourCC("APPL");
}

// Judges only the fixed part of the header; a failed read counts as a foreign file. A frame count
// of -1 is accepted because it marks the longer header.
bool Vid_Engine_InventoryFST::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const auto frames = std::int32_t(Atlas::Strm_Read32(stream));
    const std::uint8_t bits = Atlas::Strm_Read8(stream);
    Atlas::Strm_Read8(stream);
    const std::uint16_t width = Atlas::Strm_Read16(stream);
    const std::uint16_t height = Atlas::Strm_Read16(stream);
    const std::uint16_t colours = Atlas::Strm_Read16(stream);
    return frames >= -1 && ColourBitsKnown(bits) && !(width & 0x8000) && !(height & 0x8000) && colours <= 256;
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryFST::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_RefuseWriting(mode);
  return new Vid_EngineFST(file);
}

Vid_EngineFST::Vid_EngineFST(const Atlas::FS_Locator& file)
    : stream_(std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead)) {
  Atlas::Strm_Stream& s = *stream_;
  frameCount_ = std::int32_t(Atlas::Strm_Read32(s));
  colourBits_ = Atlas::Strm_Read8(s);
  kind_ = Atlas::Strm_Read8(s);
  width_ = Atlas::Strm_Read16(s) & 0x7FFF;
  height_ = Atlas::Strm_Read16(s) & 0x7FFF;
  colourCount_ = std::min<std::int32_t>(Atlas::Strm_Read16(s), 256);
  // The longer header: the real frame count and the background's palette index come before the
  // palette and must be read here, or the palette entries would be read from the wrong place.
  if (frameCount_ == -1) {
    frameCount_ = std::int32_t(Atlas::Strm_Read32(s));
    backgroundIndex_ = std::int16_t(Atlas::Strm_Read16(s));
  }
  for (std::int32_t i = 0; i < colourCount_; ++i) {
    std::uint16_t entry[4];
    for (auto& v : entry) v = Atlas::Strm_Read16(s);
    // The first of the four words is read but not used, and the colour parts keep their high
    // bytes: 0x8000 becomes 128.
    colours_[std::size_t(i)] = Vid_Word(255, entry[1] >> 8, entry[2] >> 8, entry[3] >> 8);
  }
  firstRecord_ = s.GetPosition();
}

Vid_EngineFST::~Vid_EngineFST() = default;

std::int32_t Vid_EngineFST::Depth() const {
  static const std::int32_t kDepths[] = {16, 8, 16, 8, 24, 24};
  return kind_ <= 5 ? kDepths[kind_] : 0;
}

std::int32_t Vid_EngineFST::FrameCount() const { return std::max(frameCount_, 0); }

void Vid_EngineFST::Bounds(FWRect& out) const { out = FWRect(0, 0, width_, height_); }

std::uint32_t Vid_EngineFST::FileTypeCode() const { return Atlas::MakeFourCC("FAST"); }

void Vid_EngineFST::FormatDescription(FWString& out) const {
  static const char* const kTexts[] = {
      "Tarnwell Fastload Format (16 bit frame)", "Tarnwell Fastload Format (8 bit frame)",
      "Tarnwell Fastload Format (16 bit delta)", "Tarnwell Fastload Format (8 bit delta)",
      "Tarnwell Fastload Format (32 bit frame)", "Tarnwell Fastload Format (32 bit delta)"};
  out = kind_ <= 5 ? kTexts[kind_] : "Tarnwell Fastload Format (unknown compression)";
}

// Files with the old header name no background entry: they have black.
std::uint32_t Vid_EngineFST::BackgroundWord() const {
  return backgroundIndex_ >= 0 && backgroundIndex_ < colourCount_ ? colours_[std::size_t(backgroundIndex_)] : 0;
}

void Vid_EngineFST::GetBackgroundColor(float bgra[4]) const {
  const std::uint32_t w = BackgroundWord();
  bgra[0] = float(w & 0xFF) / 255.0f;
  bgra[1] = float((w >> 8) & 0xFF) / 255.0f;
  bgra[2] = float((w >> 16) & 0xFF) / 255.0f;
  bgra[3] = 0.0f;
}

void Vid_EngineFST::GetBackgroundColor(std::uint8_t bgra[4]) const {
  const std::uint32_t w = BackgroundWord();
  bgra[0] = std::uint8_t(w);
  bgra[1] = std::uint8_t(w >> 8);
  bgra[2] = std::uint8_t(w >> 16);
  bgra[3] = 0;
}

void Vid_EngineFST::Open(std::int32_t frame, std::int32_t width) {
  rowWidth_ = std::clamp(width, 0, width_);
  row_ = 0;
  Vid_CheckImageSize(width_, height_);
  // Made once and kept between calls, since a change picture leaves pixels of the frame before it
  // standing.
  if (frame_.empty()) frame_.assign(std::size_t(width_) * std::size_t(height_), 0u);
  if (frameCount_ <= 0 || kind_ > 5) return;
  const std::int32_t k = std::max(frame, 1);
  if (k > frameCount_) throw Vid_ParsingX();
  if (k == frameHeld_) return;
  Atlas::Strm_Stream& s = *stream_;
  const std::int64_t fileSize = s.GetSize();
  std::int32_t at = 0;
  std::uint32_t position = firstRecord_;
  // A change movie can only go forward from the held frame. Holding 5, a request for 8 decodes 6,
  // 7 and 8, while one for 3 starts at the first record and decodes 1, 2 and 3. The other kinds
  // walk from the first record and decode just the requested picture.
  if (IsChangeKind() && frameHeld_ != 0 && frameHeld_ < k) {
    at = frameHeld_;
    position = afterHeld_;
  }
  // Records are stepped over by their sizes; the frame buffer is not
  // cleared, so a change movie's first frame codes every pixel.
  frameHeld_ = 0;
  while (at < k) {
    s.SetPosition(position);
    const auto size = std::int32_t(Atlas::Strm_Read32(s));
    if (size < std::int32_t(kRecordHeaderBytes) || position + std::int64_t(size) > fileSize) throw Vid_ParsingX();
    ++at;
    if (at == k || IsChangeKind()) {
      s.SetPosition(position + kRecordHeaderBytes);
      DecodePicture();
    }
    position += std::uint32_t(size);
  }
  // Set only when decoding succeeded. A raise in the loop leaves it 0, so the next Open does not
  // build on a half-decoded buffer.
  frameHeld_ = k;
  afterHeld_ = position;
}

void Vid_EngineFST::DecodePicture() {
  switch (kind_) {
    case 0: return Decode16(false);
    case 2: return Decode16(true);
    case 1: return Decode8(false);
    case 3: return Decode8(true);
    case 4: return Decode24(false);
    case 5: return Decode24(true);
    default: return;
  }
}

// One word steers each step. In a full frame 0 ends the row, a set top bit announces literal pairs
// of pixels, and other words repeat one pair. In a change picture 0x8000 ends the row, words below
// 0x4000 skip, 0x4000 to 0x7FFF announce literal pairs, and those above 0x8000 repeat.
void Vid_EngineFST::Decode16(bool changes) {
  Atlas::Strm_Stream& s = *stream_;
  Canvas canvas(frame_, width_, height_);
  while (!canvas.Done()) {
    const std::uint16_t word = Atlas::Strm_Read16(s);
    if (word == (changes ? 0x8000 : 0)) {
      canvas.EndRow();
    } else if (changes && word < 0x4000) {
      // The skip counts bytes, two a pixel: 8 passes over 4 pixels.
      canvas.Skip(word / 2);
    } else if (changes ? (word & 0x8000) == 0 : (word & 0x8000) != 0) {
      // 0x8002 in a full frame and 0x4002 in a change picture both mean 3 pairs, so 6 pixels
      // follow.
      const std::int64_t pairs = std::int64_t(word & (changes ? 0x3FFF : 0x7FFF)) + 1;
      canvas.Need(pairs * 2);
      for (std::int64_t i = 0; i < pairs * 2; ++i) canvas.Put(Pixel16(Atlas::Strm_Read16(s)));
    } else {
      const std::int64_t repeats = std::int64_t(word & 0x7FFF) + 1;
      canvas.Need(repeats * 2);
      const std::uint32_t a = Pixel16(Atlas::Strm_Read16(s)), b = Pixel16(Atlas::Strm_Read16(s));
      for (std::int64_t i = 0; i < repeats; ++i) {
        canvas.Put(a);
        canvas.Put(b);
      }
    }
  }
}

// The scheme of Decode16 in bytes: four codes share a control word, lowest byte first, and their
// data follows it in that order. Runs count groups of four palette indices, so 130 in a full frame
// and 66 in a change picture both bring 3 groups, 12 pixels.
void Vid_EngineFST::Decode8(bool changes) {
  Atlas::Strm_Stream& s = *stream_;
  Canvas canvas(frame_, width_, height_);
  auto putGroup = [&](const std::uint8_t group[4]) {
    for (int i = 0; i < 4; ++i) canvas.Put(colours_[group[i]]);
  };
  while (!canvas.Done()) {
    const std::uint32_t control = Atlas::Strm_Read32(s);
    for (int shift = 0; shift < 32 && !canvas.Done(); shift += 8) {
      const std::uint8_t op = std::uint8_t(control >> shift);
      std::uint8_t group[4];
      if (op == (changes ? 128 : 0)) {
        canvas.EndRow();
      } else if (changes && op < 64) {
        canvas.Skip(std::int64_t(op) * 4);
      } else if (changes ? op < 128 : op >= 128) {
        const std::int64_t groups = std::int64_t(op & (changes ? 63 : 127)) + 1;
        canvas.Need(groups * 4);
        for (std::int64_t g = 0; g < groups; ++g) {
          s.Read(group, 4);
          putGroup(group);
        }
      } else {
        const std::int64_t repeats = std::int64_t(op & 127) + 1;
        canvas.Need(repeats * 4);
        s.Read(group, 4);
        for (std::int64_t r = 0; r < repeats; ++r) putGroup(group);
      }
    }
  }
}

void Vid_EngineFST::Decode24(bool changes) {
  Atlas::Strm_Stream& s = *stream_;
  Canvas canvas(frame_, width_, height_);
  while (!canvas.Done()) {
    std::uint8_t code[4];
    s.Read(code, 4);
    const std::uint32_t colour = Vid_Word(255, code[1], code[2], code[3]);
    // Four zero bytes end the row, so a single black pixel has to be coded as 128, 0, 0, 0 instead
    // of as a repeat of one.
    if (code[0] == 0 && (colour & 0xFFFFFF) == 0) {
      canvas.EndRow();
    } else if (changes && code[0] == 0) {
      // The 24-bit value counts bytes, four a pixel: 40 skips 10 pixels.
      canvas.Skip(std::int64_t(colour & 0xFFFFFF) / 4);
    } else if (code[0] >= 128) {
      // The code's own colour is the first pixel: 130 means that one and 2 more, each with an
      // unused first byte.
      const std::int64_t more = code[0] - 128;
      canvas.Need(more + 1);
      canvas.Put(colour);
      for (std::int64_t i = 0; i < more; ++i) {
        s.Read(code, 4);
        canvas.Put(Vid_Word(255, code[1], code[2], code[3]));
      }
    } else {
      const std::int64_t repeats = std::int64_t(code[0]) + 1;
      canvas.Need(repeats);
      for (std::int64_t i = 0; i < repeats; ++i) canvas.Put(colour);
    }
  }
}

void Vid_EngineFST::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, row_, height_);
  for (std::int32_t i = 0; i < n; ++i, ++row_, rows = Vid_NextRow(rows, rowStep)) {
    if (frame_.empty()) {
      std::fill_n(rows, rowWidth_, 0u);
    } else {
      std::copy_n(frame_.data() + std::size_t(row_) * std::size_t(width_), rowWidth_, rows);
    }
  }
}

void Vid_EngineFST::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, row_, height_);
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    // ReadRows puts the words at the start of the float row, where they are then widened in place;
    // it also advances row_, which is why this loop does not.
    ReadRows(reinterpret_cast<std::uint32_t*>(rows), 1, 0);
    Vid_WidenRowToFloats(rows, rowWidth_, 0.0f);
  }
}

}  // namespace VideoImage
