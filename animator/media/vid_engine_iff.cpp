#include "animator/media/vid_engine_iff.h"

#include <algorithm>
#include <cstring>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

constexpr std::uint32_t kFORM = Atlas::MakeFourCC("FORM");
constexpr std::uint32_t kILBM = Atlas::MakeFourCC("ILBM");

}  // namespace

std::uint32_t Vid_Engine_InventoryIFF::EngineCode() const { return Atlas::MakeFourCC("IFF "); }

bool Vid_Engine_InventoryIFF::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("IFF ") || fileType == kILBM || fileType == Atlas::MakeFourCC("TEXT");
}

bool Vid_Engine_InventoryIFF::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    const std::uint32_t form = Atlas::Strm_Read32(stream);
    Atlas::Strm_Read32(stream);
    return form == kFORM && Atlas::Strm_Read32(stream) == kILBM;
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryIFF::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_RefuseWriting(mode);
  return new Vid_EngineIFF(file);
}

Vid_EngineIFF::Vid_EngineIFF(const Atlas::FS_Locator& file)
    : stream_(std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead)) {
  Atlas::Strm_Stream& s = *stream_;
  if (Atlas::Strm_Read32(s) != kFORM) throw Vid_ParsingX();
  const std::int64_t formEnd = std::int64_t(Atlas::Strm_Read32(s)) + 8;
  if (Atlas::Strm_Read32(s) != kILBM) throw Vid_ParsingX();
  const std::int64_t fileEnd = s.GetSize();
  bool header = false;
  bool body = false;
  std::int64_t at = s.GetPosition();
  while (formEnd - at >= 8 && at + 8 <= fileEnd) {
    s.SetPosition(std::uint32_t(at));
    const std::uint32_t id = Atlas::Strm_Read32(s);
    const std::uint32_t size = Atlas::Strm_Read32(s);
    const std::int64_t data = at + 8;
    if (id == Atlas::MakeFourCC("BMHD")) {
      if (size < 20) throw Vid_ParsingX();
      width_ = Atlas::Strm_Read16(s);
      height_ = Atlas::Strm_Read16(s);
      Atlas::Strm_Read32(s);  // origin
      planes_ = Atlas::Strm_Read8(s);
      masking_ = Atlas::Strm_Read8(s);
      compression_ = Atlas::Strm_Read8(s);
      header = true;
    } else if (id == Atlas::MakeFourCC("CMAP")) {
      // Indices are taken mod 256: further entries are never used.
      const std::int64_t entries = std::min<std::int64_t>({size / 3, 256, (fileEnd - data) / 3});
      colourMap_.clear();
      for (std::int64_t i = 0; i < entries; ++i) {
        std::uint8_t rgb[3];
        s.Read(rgb, 3);
        colourMap_.push_back(Vid_Word(255, rgb[0], rgb[1], rgb[2]));
      }
    } else if (id == Atlas::MakeFourCC("BODY")) {
      body_ = std::uint32_t(data);
      body = true;
    }
    // Every chunk is padded to an even length.
    at = data + std::int64_t(size) + (size & 1);
  }
  if (!header || !body) throw Vid_ParsingX();
  if (planes_ < 1 || planes_ > 32) throw Vid_ParsingX();
  if (planes_ == 24 && masking_ > 8) throw Vid_ParsingX();
  if (planes_ != 24) masking_ = 0;
  Vid_CheckImageSize(width_, height_);
  planesPerRow_ = planes_ + masking_;
  // Alpha of 1 to 7 planes spreads over 0..255; none is opaque.
  alphaTable_.fill(255);
  if (masking_ >= 1 && masking_ <= 7) {
    const std::uint32_t top = (1u << masking_) - 1;
    for (std::uint32_t v = 0; v <= top; ++v) alphaTable_[v] = std::uint8_t(v * 255 / top);
  }
  row_.assign(std::size_t(width_), 0u);
  planeRow_.assign(std::size_t((width_ + 15) / 16 * 2), 0);
}

Vid_EngineIFF::~Vid_EngineIFF() = default;

std::uint32_t Vid_EngineIFF::FileTypeCode() const { return Atlas::MakeFourCC("IFF "); }

void Vid_EngineIFF::Open(std::int32_t /*frame*/, std::int32_t width) {
  rowWidth_ = std::clamp(width, 0, width_);
  stream_->SetPosition(body_);
  pending_ = 0;
  rowsDone_ = 0;
}

std::uint8_t Vid_EngineIFF::NextByte() {
  Atlas::Strm_Stream& s = *stream_;
  if (compression_ == 0) return Atlas::Strm_Read8(s);
  while (pending_ == 0) {
    const std::uint8_t b = Atlas::Strm_Read8(s);
    if (b == 128) continue;  // a no-operation in ByteRun1
    repeating_ = b > 128;
    pending_ = repeating_ ? 257 - b : b + 1;
    if (repeating_) repeated_ = Atlas::Strm_Read8(s);
  }
  --pending_;
  return repeating_ ? repeated_ : Atlas::Strm_Read8(s);
}

void Vid_EngineIFF::DecodeRow() {
  const std::size_t width = std::size_t(width_);
  for (std::int32_t plane = 0; plane < planesPerRow_; ++plane) {
    for (auto& byte : planeRow_) byte = NextByte();
    // Plane j is bit j of the index, or of red, green, blue and alpha in turn.
    const std::uint32_t bit = planes_ == 24 ? std::uint32_t(1) << ((plane < 24 ? 16 - (plane / 8) * 8 : 24) + plane % 8)
                                            : std::uint32_t(1) << plane;
    for (std::size_t x = 0; x < width; ++x) {
      if (plane == 0) row_[x] = 0;
      if (planeRow_[x / 8] & (0x80 >> (x % 8))) row_[x] |= bit;
    }
  }
  for (std::size_t x = 0; x < width; ++x) {
    std::uint32_t& p = row_[x];
    if (planes_ != 24) {
      const std::uint32_t index = p & 0xFF;
      // An index the colour map does not hold shows opaque black.
      p = index < colourMap_.size() ? colourMap_[index] : 0xFF000000u;
    } else if (masking_ != 8) {
      p = (p & 0x00FFFFFFu) | std::uint32_t(alphaTable_[p >> 24]) << 24;
    }
  }
}

void Vid_EngineIFF::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, height_);
  const std::uint32_t forced = AlphaDepth() == 0 ? 0xFF000000u : 0;
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    DecodeRow();
    ++rowsDone_;
    for (std::int32_t x = 0; x < rowWidth_; ++x) rows[x] = row_[std::size_t(x)] | forced;
  }
}

void Vid_EngineIFF::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, height_);
  for (std::int32_t i = 0; i < n; ++i, rows = Vid_NextRow(rows, rowStep)) {
    ReadRows(reinterpret_cast<std::uint32_t*>(rows), 1, 0);
    Vid_WidenRowToFloats(rows, rowWidth_, 0.0f);
  }
}

}  // namespace VideoImage
