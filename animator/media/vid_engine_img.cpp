/*
 * Reads and writes TWDI image files with one engine class whose mode picks one of two paths. For
 * reading, the constructor parses the first frame, Open seeks to a frame, loads its colour block
 * and starts the run decoder, and the row calls decode stored rows in order into shared buffers
 * and copy them out. For writing, BeginWrite, WriteRows and EndWrite build one frame in a
 * replacement file; its header is written twice because the data size and row count are known only
 * at the end. Row calls of the other path do nothing. A program-wide flag changes how depth frames
 * are read and written.
 */
#include "animator/media/vid_engine_img.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "animator/media/vid_engine_reader.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "base/files/fs_safe_save.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

// A 16-bit version and a 32-bit frame count; the first frame header starts right behind them.
constexpr std::uint32_t kFileHeaderBytes = 6;
// Shared by all engines: when set, ReadRows hands out raw depth bits instead of greys, and new 24
// and 32 bit frames are written as z-depth.
bool zDepthMode = false;

std::int16_t Read16s(Atlas::Strm_Stream& s) { return std::int16_t(Atlas::Strm_Read16(s)); }

// Bytes of a unit of the frame's pixels (dynamic frames have none).
std::int32_t UnitBytes(const Vid_TWDIFrameHeader& h) {
  // The kind is tested before the bit counts, since a depth pixel is one 4-byte float whatever the
  // header says about colour bits.
  if (h.kind == Vid_TWDIFrameHeader::kZDepth) return 4;
  if (h.colourBits == 24) return h.alphaBits == 8 ? 4 : 3;
  if (h.colourBits == 16) return 2;
  // Indexed pixels are packed into bytes, so the run unit is one byte even at 1, 2 or 4 bits a
  // pixel.
  return 1;
}

bool IndexedBits(std::uint8_t bits) { return bits == 1 || bits == 2 || bits == 4 || bits == 8; }

// The frame kinds the engine decodes.
bool FrameDecodable(const Vid_TWDIFrameHeader& h) {
  switch (h.kind) {
    case Vid_TWDIFrameHeader::kFullColour:
      return h.colourBits == 16 || (h.colourBits == 24 && (h.alphaBits == 0 || h.alphaBits == 8));
    case Vid_TWDIFrameHeader::kIndexed:
      return IndexedBits(h.colourBits);
    case Vid_TWDIFrameHeader::kZDepth:
    case Vid_TWDIFrameHeader::kDynamic:
      return true;
    default:
      return false;
  }
}

std::uint8_t Saturated(float v) {
  // Written as a negated comparison so that NaN, which fails every comparison, also gives 0.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return std::uint8_t(v * 255.0f);
}

// The low 8 bits of the integer part, for values the file may make huge.
std::uint32_t LowByte(float v) {
  if (!std::isfinite(v)) return 0;
  // Converting a double beyond the 64-bit range to an integer is undefined, so the value is
  // bounded first. For example 382.5 becomes 382 and then 126, its low byte.
  const double clamped = std::clamp(double(v), -1e15, 1e15);
  return std::uint32_t(std::int64_t(clamped) & 0xFF);
}

// The fraction is cut off, not rounded: 0.5 gives 127, and only 1.0 or more gives 255.
std::uint8_t FloatToByte(float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); }

}  // namespace

// The read order is the file layout and adds up to kBytes: 4 for the time, 8 for the bounds, 2, 8
// for the stored region, 2, 4 for the data size, and 2 each for the last two fields.
void Vid_TWDIFrameHeader::Read(Atlas::Strm_Stream& s) {
  time = Atlas::Strm_ReadFloat(s);
  top = Read16s(s);
  left = Read16s(s);
  bottom = Read16s(s);
  right = Read16s(s);
  colourBits = Atlas::Strm_Read8(s);
  kind = Atlas::Strm_Read8(s);
  storedTop = Read16s(s);
  storedLeft = Read16s(s);
  storedBottom = Read16s(s);
  storedRight = Read16s(s);
  compression = Atlas::Strm_Read8(s);
  alphaBits = Atlas::Strm_Read8(s);
  dataSize = std::int32_t(Atlas::Strm_Read32(s));
  colourCount = Read16s(s);
  backgroundIndex = Read16s(s);
}

// Must mirror Read field for field, because FinishFrame writes the header a second time over the
// first and relies on an equal length.
void Vid_TWDIFrameHeader::Write(Atlas::Strm_Stream& s) const {
  Atlas::Strm_WriteFloat(s, time);
  for (std::int16_t v : {top, left, bottom, right}) Atlas::Strm_Write16(s, std::uint16_t(v));
  Atlas::Strm_Write8(s, colourBits);
  Atlas::Strm_Write8(s, kind);
  for (std::int16_t v : {storedTop, storedLeft, storedBottom, storedRight}) Atlas::Strm_Write16(s, std::uint16_t(v));
  Atlas::Strm_Write8(s, compression);
  Atlas::Strm_Write8(s, alphaBits);
  Atlas::Strm_Write32(s, std::uint32_t(dataSize));
  Atlas::Strm_Write16(s, std::uint16_t(colourCount));
  Atlas::Strm_Write16(s, std::uint16_t(backgroundIndex));
}

std::int64_t Vid_TWDIFrameHeader::FrameBytes() const {
  // Summed in 64 bits so a large data size cannot overflow. A frame with 256 colours and 1000 data
  // bytes takes 32 + 768 + 1000 = 1800 bytes.
  return std::int64_t(kBytes) + std::int64_t(colourCount) * 3 + dataSize;
}

Vid_CompressorIMG& Vid_CompressorIMG::Instance() {
  static Vid_CompressorIMG* instance = new Vid_CompressorIMG;  // lives until the program ends
  return *instance;
}

std::uint32_t Vid_Engine_InventoryIMG::EngineCode() const { return Atlas::MakeFourCC("TWDI"); }

bool Vid_Engine_InventoryIMG::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("TWDI");
}

bool Vid_Engine_InventoryIMG::ProbeFile(const Atlas::FS_Locator& file) {
  // Only the file header and the first frame header are looked at. A file too short or unreadable
  // that raises an exception counts as not being of this format.
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const std::int16_t version = Read16s(stream);
    const auto frames = std::int32_t(Atlas::Strm_Read32(stream));
    Vid_TWDIFrameHeader h;
    h.Read(stream);
    if (version < 1 || version > 5 || frames < 0) return false;
    if (h.top >= h.bottom || h.left >= h.right) return false;
    switch (h.kind) {
      case Vid_TWDIFrameHeader::kFullColour:
        return (h.colourBits == 16 || (h.colourBits == 24 && (h.alphaBits == 0 || h.alphaBits == 8))) &&
               h.backgroundIndex < h.colourCount;
      case Vid_TWDIFrameHeader::kIndexed:
        return h.alphaBits == 0 && IndexedBits(h.colourBits) && h.backgroundIndex < h.colourCount;
      case Vid_TWDIFrameHeader::kZDepth:
      case Vid_TWDIFrameHeader::kDynamic:  // the engine reads dynamic frames as well
        // Four 3-byte entries make the 12 bytes that ReadColourBlock takes as three floats: range
        // flag, minimum and maximum.
        return h.colourCount == 4;
      default:
        return false;
    }
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryIMG::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  return new Vid_EngineIMG(file, mode);
}

Vid_EngineIMG::Vid_EngineIMG(const Atlas::FS_Locator& file, std::int32_t mode) : mode_(mode), file_(file) {
  if (!Reading()) return;  // nothing is made until a frame is complete
  stream_ = std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead);
  version_ = Read16s(*stream_);
  frameCount_ = std::int32_t(Atlas::Strm_Read32(*stream_));
  first_.Read(*stream_);
  ReadColourBlock(first_, kFileHeaderBytes);
  current_ = first_;
  // The time step is taken from the first two frames alone and stays 0 for a single frame.
  if (frameCount_ > 1) {
    Atlas::Strm_PositionGuard back(*stream_);
    const std::int64_t second = std::int64_t(kFileHeaderBytes) + first_.FrameBytes();
    // The position is checked in 64 bits against the file size before it is narrowed for the seek.
    if (first_.colourCount < 0 || first_.dataSize < 0 || second > stream_->GetSize()) throw Vid_ParsingX();
    stream_->SetPosition(std::uint32_t(second));
    Vid_TWDIFrameHeader next;
    next.Read(*stream_);
    timeStep_ = next.time - first_.time;
  }
  // Must follow ReadColourBlock, which fills the table the background is looked up in.
  TakeBackground(first_);
}

Vid_EngineIMG::~Vid_EngineIMG() = default;

void Vid_EngineIMG::ReadColourBlock(const Vid_TWDIFrameHeader& h, std::uint32_t headerPosition) {
  if (h.colourCount < 0) throw Vid_ParsingX();
  const std::uint32_t blockStart = headerPosition + Vid_TWDIFrameHeader::kBytes;
  if (h.kind == Vid_TWDIFrameHeader::kZDepth || h.kind == Vid_TWDIFrameHeader::kDynamic) {
    // A block too short for the floats leaves the flag at 0, which makes Open measure a z-depth
    // frame's range itself.
    rangeFlag_ = rangeMin_ = rangeMax_ = 0.0f;
    if (h.colourCount >= 4) {
      rangeFlag_ = Atlas::Strm_ReadFloat(*stream_);
      rangeMin_ = Atlas::Strm_ReadFloat(*stream_);
      rangeMax_ = Atlas::Strm_ReadFloat(*stream_);
    }
    // An empty range would divide by zero, so its scale is 1; the range 10 to 20 gives 0.1.
    rangeScale_ = rangeMax_ != rangeMin_ ? 1.0f / (rangeMax_ - rangeMin_) : 1.0f;
  } else {
    // The table holds 256 entries; further entries are stepped over.
    const std::int32_t kept = std::min<std::int32_t>(h.colourCount, 256);
    for (std::int32_t i = 0; i < kept; ++i) {
      std::uint8_t rgb[3];
      stream_->Read(rgb, 3);
      // Table entries carry alpha 0; DecodeRow sets the alpha to 255 when it looks up a pixel.
      colours_[std::size_t(i)] = Vid_Word(0, rgb[0], rgb[1], rgb[2]);
    }
  }
  // The seek goes by the count in the header, not by what was read above, so the pixels are found
  // for any block length. With 300 entries, 256 are kept and the stream still moves 900 bytes past
  // the block start.
  stream_->SetPosition(blockStart + std::uint32_t(h.colourCount) * 3);
  pixelPosition_ = stream_->GetPosition();
}

void Vid_EngineIMG::TakeBackground(const Vid_TWDIFrameHeader& h) {
  // Depth and dynamic frames hold floats in the block, not colours. They and an index outside the
  // table get opaque black.
  const bool table = (h.kind == Vid_TWDIFrameHeader::kFullColour || h.kind == Vid_TWDIFrameHeader::kIndexed) &&
                     h.backgroundIndex >= 0 && h.backgroundIndex <= 255;
  const std::uint32_t word = table ? colours_[std::size_t(h.backgroundIndex)] : 0;
  background_ = {255, std::uint8_t(word >> 16), std::uint8_t(word >> 8), std::uint8_t(word)};
}

float Vid_EngineIMG::FrameTime() const { return Reading() ? timeStep_ : 0.0f; }
std::int32_t Vid_EngineIMG::Depth() const { return Reading() ? first_.colourBits + first_.alphaBits : 0; }
std::int32_t Vid_EngineIMG::AlphaDepth() const { return Reading() ? first_.alphaBits : 0; }
std::int32_t Vid_EngineIMG::FrameCount() const { return frameCount_; }

void Vid_EngineIMG::Bounds(FWRect& out) const {
  // When writing, the caller's rectangle is left untouched.
  if (Reading()) out = FWRect(first_.left, first_.top, first_.right, first_.bottom);
}

bool Vid_EngineIMG::IsDynamic() const { return Reading() && first_.kind == Vid_TWDIFrameHeader::kDynamic; }
std::uint32_t Vid_EngineIMG::FileTypeCode() const { return Atlas::MakeFourCC("IMAG"); }

void Vid_EngineIMG::FormatDescription(FWString& out) const {
  static const char* const kTexts[] = {
      "Tarnwell Image Full Color File Format", "Tarnwell Image Indexed Color File Format",
      "Tarnwell Z-Depth File Format", "Tarnwell Image Dynamic File Format"};
  // The kind is a raw byte from the file, so it is checked before it indexes the texts.
  out = first_.kind <= 3 ? kTexts[first_.kind] : "";
}

void Vid_EngineIMG::SetBackgroundColor(const float bgra[4]) {
  // Callers pass blue, green, red, alpha, while the member holds alpha first, hence the reversed
  // order here and in the getters.
  background_ = {FloatToByte(bgra[3]), FloatToByte(bgra[2]), FloatToByte(bgra[1]), FloatToByte(bgra[0])};
}

void Vid_EngineIMG::SetBackgroundColor(const std::uint8_t bgra[4]) {
  background_ = {bgra[3], bgra[2], bgra[1], bgra[0]};
}

void Vid_EngineIMG::GetBackgroundColor(float bgra[4]) const {
  for (int i = 0; i < 3; ++i) bgra[i] = float(background_[std::size_t(3 - i)]) / 255.0f;
  // The alpha handed back is 0 whatever was set.
  bgra[3] = 0.0f;
}

void Vid_EngineIMG::GetBackgroundColor(std::uint8_t bgra[4]) const {
  for (int i = 0; i < 3; ++i) bgra[i] = background_[std::size_t(3 - i)];
  bgra[3] = 0;
}

void Vid_EngineIMG::EnableOption() { zDepthMode = true; }
void Vid_EngineIMG::DisableOption() { zDepthMode = false; }
bool Vid_EngineIMG::ZDepthMode() { return zDepthMode; }

// Positions are recorded as frames are found, so a count in the header that
// the file does not hold costs nothing.
std::uint32_t Vid_EngineIMG::FramePosition(std::int32_t frame) {
  // Frames count from 1, and 0 or a negative number also means the first frame.
  if (frame <= 1) return kFileHeaderBytes;
  if (frameCount_ <= 1 || frame > frameCount_) throw Vid_ParsingX();
  Atlas::Strm_PositionGuard back(*stream_);
  const std::int64_t size = stream_->GetSize();
  if (positions_.empty()) positions_.push_back(kFileHeaderBytes);
  // positions_[k] is the header of frame k + 1. The walk resumes at the last one found, so asking
  // for frame 5 after frame 3 reads only two more headers.
  while (std::int32_t(positions_.size()) < frame) {
    stream_->SetPosition(positions_.back());
    Vid_TWDIFrameHeader h;
    h.Read(*stream_);
    // With both sizes at least 0 each step moves forward by 32 bytes or more; a negative one could
    // send the walk backwards or keep it from ending.
    if (h.colourCount < 0 || h.dataSize < 0) throw Vid_ParsingX();
    const std::int64_t next = std::int64_t(positions_.back()) + h.FrameBytes();
    // A whole header has to fit at the new position before it is recorded.
    if (next + Vid_TWDIFrameHeader::kBytes > size) throw Vid_ParsingX();
    positions_.push_back(std::uint32_t(next));
  }
  return positions_[std::size_t(frame) - 1];
}

std::int32_t Vid_EngineIMG::StoredWidth() const { return std::int32_t(current_.storedRight) - current_.storedLeft; }
std::int32_t Vid_EngineIMG::StoredHeight() const { return std::int32_t(current_.storedBottom) - current_.storedTop; }

void Vid_EngineIMG::Open(std::int32_t frame, std::int32_t /*width*/) {
  if (!Reading()) return;
  // Cleared first and set last, so an exception anywhere below leaves the engine unopened and the
  // row calls do nothing.
  opened_ = false;
  const std::uint32_t position = FramePosition(frame);
  stream_->SetPosition(position);
  current_.Read(*stream_);
  ReadColourBlock(current_, position);
  if (!FrameDecodable(current_)) throw Vid_ParsingX();
  // A stored region of no rows reads nothing; any other must be a size the
  // program handles before its rows are made.
  if (StoredWidth() < 0 || StoredHeight() < 0) throw Vid_ParsingX();
  if (StoredWidth() > 0 && StoredHeight() > 0) Vid_CheckImageSize(StoredWidth(), StoredHeight());
  words_.clear();
  floats_.clear();
  rowsDone_ = 0;
  TakeBackground(current_);
  // A flag other than 0 means the range stored in the colour block is used as it stands.
  if (current_.kind == Vid_TWDIFrameHeader::kZDepth && rangeFlag_ == 0.0f) ScanDepthRange();
  // Started after the scan, which runs the same decoder over the whole frame.
  decoder_.Start(*stream_, UnitBytes(current_), current_.compression);
  opened_ = true;
}

void Vid_EngineIMG::ScanDepthRange() {
  // The scan reads the pixels once ahead of the real decode, so the stream has to be back at their
  // start when Open goes on.
  Atlas::Strm_PositionGuard back(*stream_);
  decoder_.Start(*stream_, 4, current_.compression);
  bool found = false;
  const std::int64_t units = std::int64_t(StoredWidth()) * StoredHeight();
  for (std::int64_t i = 0; i < units; ++i) {
    const std::uint32_t bits = decoder_.Next();
    // These are the bits of positive infinity, used for pixels without a depth. Counting them
    // would stretch the range to infinity.
    if (bits == 0x7F800000u) continue;
    float z;
    std::memcpy(&z, &bits, 4);
    // The first depth sets both ends of the range. If there is none, the range from the colour
    // block stays.
    if (!found) {
      rangeMin_ = rangeMax_ = z;
      found = true;
    } else {
      rangeMin_ = std::min(rangeMin_, z);
      rangeMax_ = std::max(rangeMax_, z);
    }
  }
  rangeScale_ = rangeMax_ != rangeMin_ ? 1.0f / (rangeMax_ - rangeMin_) : 1.0f;
}

void Vid_EngineIMG::DecodeRow() {
  // Each call consumes the next row from the stream, so rows can only be decoded in order, and a
  // skipped row would still have to be decoded.
  const std::int32_t width = StoredWidth();
  const std::size_t w = std::size_t(width);
  words_.resize(w);
  if (current_.kind == Vid_TWDIFrameHeader::kDynamic) {
    floats_.resize(w * 4);
    for (auto& channel : channels_) channel.resize(w);
    // A row stores its four channels one after another, so all of them are read before the loop
    // below interleaves them by pixel.
    for (auto& channel : channels_) Vid_TWDIDecodeChannelRow(*stream_, channel.data(), width, scratch_);
    for (std::size_t x = 0; x < w; ++x)
      for (std::size_t c = 0; c < 4; ++c) floats_[x * 4 + c] = channels_[c][x];
    return;
  }
  if (current_.kind == Vid_TWDIFrameHeader::kZDepth) {
    floats_.resize(w * 4);
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint32_t bits = decoder_.Next();
      // The raw bits are kept as well, because z-depth mode hands them to the caller unchanged.
      words_[x] = bits;
      float* out = &floats_[x * 4];
      if (bits == 0x7F800000u) {
        // Alpha 0 marks the pixel as empty, and WordsFromFloats relies on it.
        std::fill_n(out, 4, 0.0f);
        continue;
      }
      float z;
      std::memcpy(&z, &bits, 4);
      // The smallest depth becomes 1 and the largest 0. With the range 10 to 20 and scale 0.1, a
      // depth of 15 gives 0.5.
      const float g = 1.0f - (z - rangeMin_) * rangeScale_;
      out[0] = 1.0f;
      out[1] = out[2] = out[3] = g;
    }
    return;
  }
  if (current_.kind == Vid_TWDIFrameHeader::kIndexed) {
    const std::int32_t bits = current_.colourBits;
    // Each row starts on a new byte, so the bit count is rounded up: 5 pixels of 4 bits take 20
    // bits, or 3 bytes.
    units_.resize((w * std::size_t(bits) + 7) / 8);
    for (auto& unit : units_) unit = std::uint8_t(decoder_.Next());
    const std::uint32_t mask = (1u << bits) - 1;
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t bit = x * std::size_t(bits);
      // The leftmost pixel sits in the high bits. At 4 bits, pixel 2 starts at bit 8 and shifts
      // byte 1 by 4, and pixel 3 starts at bit 12 and shifts it by 0. Widths of 1, 2, 4 and 8
      // never cross a byte.
      const std::uint32_t index = (units_[bit / 8] >> (8 - bits - bit % 8)) & mask;
      words_[x] = colours_[index] | 0xFF000000u;
    }
    return;
  }
  for (std::size_t x = 0; x < w; ++x) {
    const std::uint32_t unit = decoder_.Next();
    if (current_.colourBits == 16) {
      // Five bits a channel with the top bit ignored; scaling by 255 / 31 maps 31 to 255 and 16 to
      // 131.
      const std::uint32_t r = (unit >> 10) & 31, g = (unit >> 5) & 31, b = unit & 31;
      words_[x] = Vid_Word(255, r * 255 / 31, g * 255 / 31, b * 255 / 31);
    } else {
      words_[x] = unit;  // 3-byte units come with alpha 255
    }
  }
}

void Vid_EngineIMG::WordsFromFloats(std::uint32_t* out) const {
  const std::size_t w = std::size_t(StoredWidth());
  if (current_.kind == Vid_TWDIFrameHeader::kDynamic) {
    // Values outside 0..1 saturate instead of wrapping around.
    for (std::size_t x = 0; x < w; ++x) {
      const float* p = &floats_[x * 4];
      out[x] = Vid_Word(Saturated(p[0]), Saturated(p[1]), Saturated(p[2]), Saturated(p[3]));
    }
    return;
  }
  for (std::size_t x = 0; x < w; ++x) {
    const float* p = &floats_[x * 4];
    // Empty depth pixels become a fully transparent word, the others an opaque grey.
    if (p[0] == 0.0f) {
      out[x] = 0;
      continue;
    }
    const std::uint32_t v = LowByte(p[1] * 255.0f);
    out[x] = Vid_Word(255, v, v, v);
  }
}

void Vid_EngineIMG::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!Reading() || !opened_) return;
  // rowsDone_ carries over between calls, so a frame may be read in several batches.
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, StoredHeight());
  const std::size_t rowBytes = std::size_t(StoredWidth()) * 4;
  // A positive row step also limits the copy: a row of 100 pixels is 400 bytes, but with a step of
  // 256 only the first 64 pixels are copied. A step of 0 or less copies the full row.
  const std::size_t copy = rowStep > 0 ? std::min(rowBytes, std::size_t(rowStep)) : rowBytes;
  const bool zShown = current_.kind == Vid_TWDIFrameHeader::kZDepth && !zDepthMode;
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    DecodeRow();
    ++rowsDone_;
    // For these kinds words_ does not yet hold colours, so it is overwritten from the float row.
    if (current_.kind == Vid_TWDIFrameHeader::kDynamic || zShown) WordsFromFloats(words_.data());
    std::memcpy(rows, words_.data(), copy);
  }
}

void Vid_EngineIMG::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (!Reading() || !opened_) return;
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, StoredHeight());
  const std::int32_t width = StoredWidth();
  const std::size_t rowBytes = std::size_t(width) * 16;
  const std::size_t copy = rowStep > 0 ? std::min(rowBytes, std::size_t(rowStep)) : rowBytes;
  const bool floatsDirect = current_.kind == Vid_TWDIFrameHeader::kDynamic ||
                            (current_.kind == Vid_TWDIFrameHeader::kZDepth && !zDepthMode);
  // Words with alpha are widened with their own alpha, the rest with 1.0.
  const bool ownAlpha = current_.kind == Vid_TWDIFrameHeader::kZDepth ||
                        (current_.colourBits == 24 && current_.alphaBits == 8);
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    DecodeRow();
    ++rowsDone_;
    if (!floatsDirect) {
      floats_.resize(std::size_t(width) * 4);
      // The words are laid at the front of the float row, which has room for four floats a pixel,
      // and widened there in place.
      std::memcpy(floats_.data(), words_.data(), std::size_t(width) * 4);
      Vid_WidenRowToFloats(floats_.data(), width, ownAlpha ? -1.0f : 1.0f);
    }
    std::memcpy(rows, floats_.data(), copy);
  }
}

void Vid_EngineIMG::Close() {
  words_ = {};
  floats_ = {};
  units_ = {};
  for (auto& channel : channels_) channel = {};
  // Found frame positions and the stream stay, so a later Open can go on from them.
  opened_ = false;
}

void Vid_EngineIMG::SetPalette(std::int32_t count, const float* colours) {
  // The palette can be set only when writing. It goes into 8-bit frames begun afterwards, where
  // entry 255 gives way to the background.
  if (Reading() || !colours) return;
  const std::int32_t n = std::clamp(count, 0, 256);
  for (std::int32_t i = 0; i < n; ++i) {
    const float* c = colours + std::ptrdiff_t(i) * 4;
    colours_[std::size_t(i)] = Vid_Word(FloatToByte(c[3]), FloatToByte(c[2]), FloatToByte(c[1]), FloatToByte(c[0]));
  }
}

void Vid_EngineIMG::SetPalette(std::int32_t count, const std::uint32_t* colours) {
  if (Reading() || !colours) return;
  const std::int32_t n = std::clamp(count, 0, 256);
  std::copy_n(colours, n, colours_.begin());
}

void Vid_EngineIMG::SetPalette(std::int32_t count, const std::uint8_t* colours) {
  if (Reading() || !colours) return;
  const std::int32_t n = std::clamp(count, 0, 256);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::uint8_t* c = colours + std::ptrdiff_t(i) * 4;
    colours_[std::size_t(i)] = Vid_Word(c[3], c[2], c[1], c[0]);
  }
}

Atlas::Strm_Stream& Vid_EngineIMG::Out() { return save_->Stream(); }

// The file's new contents begin as the frames completed so far.
void Vid_EngineIMG::StartFile() {
  save_ = std::make_unique<Atlas::FS_SafeSave>(file_, Atlas::kStrmWrite);
  if (frameCount_ == 0) {
    // The frame count starts at 0 and is filled in by FinishFrame.
    Atlas::Strm_Write16(Out(), 5);
    Atlas::Strm_Write32(Out(), 0);
    return;
  }
  Atlas::Strm_FileStream written(file_, Atlas::kStrmRead);
  Atlas::Strm_CopyBytes(written, Out(), written.GetSize());
}

// A failed write drops the frame's new file: the file keeps the frames
// completed before, and the next frame starts again from them.
template <class Step>
void Vid_EngineIMG::Guarded(Step step) {
  try {
    step();
  } catch (...) {
    // frameCount_ needs no undoing, since it grows only after a commit.
    inFrame_ = false;
    save_.reset();
    throw;
  }
}

void Vid_EngineIMG::BeginWrite(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) {
  if (Reading()) return;
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) throw Vid_ExceptionX();
  Vid_CheckImageSize(width, height);
  inFrame_ = false;
  Guarded([&] { StartFrame(width, height, depth, frameTime); });
}

void Vid_EngineIMG::StartFrame(std::int32_t width, std::int32_t height, std::int32_t depth, float frameTime) {
  // FinishFrame drops the save object, so each frame begins a new replacement file holding the
  // earlier frames.
  if (!save_) StartFile();
  writingPosition_ = Out().GetSize();
  Out().SetPosition(writingPosition_);
  Vid_TWDIFrameHeader& h = writing_;
  h = Vid_TWDIFrameHeader();
  h.time = frameTime;
  h.bottom = std::int16_t(height);
  h.right = std::int16_t(width);
  // storedBottom stays 0 here and counts the rows as they arrive.
  h.storedRight = std::int16_t(width);
  h.compression = 1;
  writeDepth_ = depth;
  rowsAre24_ = depth == 24;
  const std::uint32_t background = Vid_Word(background_[0], background_[1], background_[2], background_[3]);
  std::vector<std::uint32_t> block;  // colour entries, red, green, blue of each
  if (depth == 1) {
    h.colourBits = 1;
    h.kind = Vid_TWDIFrameHeader::kIndexed;
    h.backgroundIndex = 1;
    // Index 0 is black and index 1 the background.
    block = {0, background};
  } else if (depth == 8) {
    h.colourBits = 8;
    h.kind = Vid_TWDIFrameHeader::kIndexed;
    h.backgroundIndex = 255;
    block.assign(colours_.begin(), colours_.end());
    block[255] = background;
  } else if (!zDepthMode) {
    h.colourBits = 24;
    h.alphaBits = 8;
    block = {background};
  } else {
    h.colourBits = 32;
    h.kind = Vid_TWDIFrameHeader::kZDepth;
    // ProbeFile accepts a z-depth frame only with four entries.
    block.assign(4, background);
  }
  h.colourCount = std::int16_t(block.size());
  // This first copy reserves the header's place; its data size and stored rows are still 0.
  h.Write(Out());
  for (std::uint32_t c : block) {
    const std::uint8_t rgb[3] = {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)};
    Out().Write(rgb, 3);
  }
  encoder_.Start(Out(), depth <= 8 ? 1 : 4, true);
  // Set only once everything above has succeeded, so WriteRows never adds to a half-started frame.
  inFrame_ = true;
}

void Vid_EngineIMG::WriteRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  if (Reading() || !inFrame_) return;
  Guarded([&] { PutRows(rows, count, rowStep); });
}

void Vid_EngineIMG::PutRows(const std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  Vid_TWDIFrameHeader& h = writing_;
  const std::int32_t n = Vid_RowsLeft(count, h.storedBottom, h.bottom);
  const std::int32_t width = h.right;
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    if (writeDepth_ <= 8) {
      // At depths 1 and 8 the caller's rows are packed bytes behind a word pointer. A 1-bit row of
      // 10 pixels takes 2 bytes.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(rows);
      const std::int32_t length = writeDepth_ == 1 ? (width + 7) / 8 : width;
      for (std::int32_t x = 0; x < length; ++x) encoder_.Put(bytes[x]);
    } else {
      // Rows of depth 24 get alpha 255 forced in, while those of depth 32 keep their top byte.
      for (std::int32_t x = 0; x < width; ++x) encoder_.Put(rowsAre24_ ? rows[x] | 0xFF000000u : rows[x]);
    }
    ++h.storedBottom;
  }
}

void Vid_EngineIMG::EndWrite() {
  if (Reading() || !inFrame_) return;
  Guarded([&] { FinishFrame(); });
}

void Vid_EngineIMG::FinishFrame() {
  inFrame_ = false;
  Vid_TWDIFrameHeader& h = writing_;
  // Missing rows are filled so the packets cover the frame; the stored
  // region still tells how many rows were written.
  const std::int64_t missing = std::int64_t(h.bottom) - h.storedBottom;
  const std::int64_t units = writeDepth_ == 1 ? (h.right + 7) / 8 : h.right;
  // The filler is index 0 or opaque black. With 60 of 100 rows written at 8 bits and width 50, 40
  // * 50 = 2000 units are added.
  for (std::int64_t i = 0; i < missing * units; ++i) encoder_.Put(writeDepth_ <= 8 ? 0u : 0xFF000000u);
  // Has to come before the byte count and end position are taken, so both cover the final packets.
  encoder_.Finish();
  h.dataSize = std::int32_t(encoder_.BytesWritten());
  const std::uint32_t end = Out().GetPosition();
  Out().SetPosition(0);
  Atlas::Strm_Write16(Out(), 5);
  Atlas::Strm_Write32(Out(), std::uint32_t(frameCount_ + 1));
  Out().SetPosition(writingPosition_);
  h.Write(Out());
  Out().SetPosition(end);
  // Until this point the file on disk still holds the earlier frames. The count is raised only
  // afterwards, so a failed commit leaves it matching the file.
  save_->Commit();
  save_.reset();
  ++frameCount_;
}

}  // namespace VideoImage
