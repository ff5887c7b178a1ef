#include "animator/media/vid_engine_hdr.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_image_limits.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"

namespace VideoImage {

namespace {

constexpr int kCR = '\r', kLF = '\n';

const std::array<float, 256>& ExponentTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int e = 1; e < 256; ++e) t[std::size_t(e)] = float(std::ldexp(0.00392156862745098, e - 128));
    return t;
  }();
  return table;
}

bool WordChar(int c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '/' || c == '=' || c == '?';
}

bool Blank(int c) { return c <= 32 || c == 127; }

std::uint32_t Word(const std::uint8_t* p) {
  auto byte = [](float v) { return std::uint32_t(Vid_ClampFloat(v, 1.0f) * 255.0f); };
  return 0xFF000000u | byte(Vid_RGBEChannel(p[0], p[3])) << 16 | byte(Vid_RGBEChannel(p[1], p[3])) << 8 |
         byte(Vid_RGBEChannel(p[2], p[3]));
}

}  // namespace

float Vid_RGBEChannel(std::uint8_t m, std::uint8_t e) { return (float(m) + 0.5f) * ExponentTable()[e]; }

std::uint32_t Vid_Engine_InventoryHDR::EngineCode() const { return Atlas::MakeFourCC("HDR "); }

bool Vid_Engine_InventoryHDR::AcceptsFileType(std::uint32_t fileType) const {
  return fileType == Atlas::MakeFourCC("HDR ") || fileType == Atlas::MakeFourCC("PIC ") ||
         fileType == Atlas::MakeFourCC("TEXT");
}

bool Vid_Engine_InventoryHDR::ProbeFile(const Atlas::FS_Locator& file) {
  try {
    Atlas::Strm_FileStream stream(file, Atlas::kStrmRead);
    char magic[10];
    stream.Read(magic, 10);
    return std::memcmp(magic, "#?RADIANCE", 10) == 0;
  } catch (...) {
    return false;
  }
}

Vid_Engine* Vid_Engine_InventoryHDR::CreateEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_RefuseWriting(mode);
  return new Vid_EngineHDR(file);
}

bool Vid_CacheHDR::Allocate(std::int32_t width, std::int32_t height) {
  Empty();
  try {
    pixels_.assign(std::size_t(width) * std::size_t(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bounds_ = FWRect(0, 0, width, height);
  return true;
}

void Vid_CacheHDR::Empty() {
  pixels_ = {};
  bounds_ = FWRect();
}

void Vid_CacheHDR::PixelsFloat(std::int32_t x, std::int32_t y, std::int32_t count, float* out) const {
  const std::uint8_t* p = pixels_.data() + (std::size_t(y) * std::size_t(bounds_.Width()) + std::size_t(x)) * 4;
  for (std::int32_t i = 0; i < count; ++i, p += 4, out += 4) {
    out[0] = 1.0f;
    for (int c = 0; c < 3; ++c) out[c + 1] = Vid_RGBEChannel(p[c], p[3]);
  }
}

Vid_EngineHDR::Vid_EngineHDR(const Atlas::FS_Locator& file)
    : stream_(std::make_unique<Atlas::Strm_FileStream>(file, Atlas::kStrmRead)) {
  ReadHeader();
  ReadResolution();
  pixels_ = stream_->GetPosition() - (pushed_ >= 0 ? 1 : 0);
  pushed_ = -1;
  Vid_CheckImageSize(width_, height_);
  if (width_ >= 8 && width_ <= 0x7FFF && Atlas::Strm_BytesLeft(*stream_) >= 4) {
    std::uint8_t start[4];
    stream_->SetPosition(pixels_);
    stream_->Read(start, 4);
    newStyle_ = start[0] == 2 && start[1] == 2;
    // A scan-line length other than the picture's width is no picture.
    if (newStyle_ && start[2] * 256 + start[3] != width_) throw Vid_ParsingX();
  }
}

Vid_EngineHDR::~Vid_EngineHDR() = default;

int Vid_EngineHDR::Get() {
  if (pushed_ >= 0) {
    const int c = pushed_;
    pushed_ = -1;
    return c;
  }
  return Atlas::Strm_Read8(*stream_);
}

bool Vid_EngineHDR::LineEnd(int c) {
  if (c != kCR && c != kLF) return false;
  if (lineEnd_ == 0) {
    const int next = Atlas::Strm_BytesLeft(*stream_) > 0 || pushed_ >= 0 ? Get() : -1;
    lineEnd_ = c;
    if ((c == kCR && next == kLF) || (c == kLF && next == kCR)) {
      lineEndSecond_ = next;
    } else if (next >= 0) {
      Unget(next);
    }
    return true;
  }
  if (c != lineEnd_) return false;  // the other character under a one-character convention
  if (lineEndSecond_ && (Atlas::Strm_BytesLeft(*stream_) > 0 || pushed_ >= 0)) {
    const int next = Get();
    if (next != lineEndSecond_) Unget(next);
  }
  return true;
}

void Vid_EngineHDR::ReadHeader() {
  for (;;) {
    int c = Get();
    while (Blank(c) && !LineEnd(c)) c = Get();
    if (c == kCR || c == kLF) return;  // an empty line (consumed by LineEnd)
    if (!WordChar(c)) {
      Unget(c);
      return;
    }
    std::string word;
    for (; WordChar(c); c = Get()) word.push_back(char(c));
    if (word == "FORMAT=") {
      while ((c == ' ' || c == '\t')) c = Get();
      std::string value;
      for (; c > 32 && c != 127; c = Get()) value.push_back(char(c));
      format_ = value == "32-bit_rle_rgbe" ? kRGB : value == "32-bit_rle_xyze" ? kXYZ : kUnknown;
    }
    while (!LineEnd(c)) c = Get();
  }
}

void Vid_EngineHDR::ReadResolution() {
  std::string tokens[4];
  int c = Get();
  for (std::string& token : tokens) {
    while (c == ' ' || c == '\t') c = Get();
    for (; c > 32 && c != 127; c = Get()) {
      if (token.size() > 12) throw Vid_ParsingX();
      token.push_back(char(c));
    }
  }
  while (!LineEnd(c)) {
    if (!Blank(c)) throw Vid_ParsingX();
    c = Get();
  }
  auto axis = [](const std::string& t) { return t.size() == 2 && (t[0] == '+' || t[0] == '-') ? t[1] : '\0'; };
  auto number = [](const std::string& t) {
    if (t.empty() || t.size() > 9) throw Vid_ParsingX();
    std::int32_t v = 0;
    for (char d : t) {
      if (d < '0' || d > '9') throw Vid_ParsingX();
      v = v * 10 + (d - '0');
    }
    return v;
  };
  const char first = axis(tokens[0]), second = axis(tokens[2]);
  if (!((first == 'Y' && second == 'X') || (first == 'X' && second == 'Y'))) throw Vid_ParsingX();
  height_ = number(tokens[1]);
  width_ = number(tokens[3]);
}

void Vid_EngineHDR::DescribeDepth(DepthDescription& out) const {
  out.total = "32 HDRI";
  out.colour = "32 HDRI";
  out.alpha = "0";
}

std::uint32_t Vid_EngineHDR::FileTypeCode() const { return Atlas::MakeFourCC("HDR "); }

void Vid_EngineHDR::FormatDescription(FWString& out) const {
  switch (format_) {
    case kRGB:
      out = "Radiance RGB Format as spectral radiance energy (red/green/blue)";
      break;
    case kXYZ:
      out = "Radiance CIE Format as luminance (lumens/steradian/sq.meter)";
      break;
    default:
      out = "Radiance Picture Format with unknown radiance values";
  }
}

void Vid_EngineHDR::Open(std::int32_t /*frame*/, std::int32_t width) {
  stream_->SetPosition(pixels_);
  std::memset(previous_, 0, 4);
  rowsDone_ = 0;
  rowWidth_ = std::clamp(width, 0, width_);
}

void Vid_EngineHDR::DecodeLine(std::uint8_t* out) {
  if (newStyle_) {
    DecodeNewStyle(out);
  } else {
    DecodeFlat(out);
  }
}

void Vid_EngineHDR::DecodeFlat(std::uint8_t* out) {
  Atlas::Strm_Stream& s = *stream_;
  const std::int64_t n = width_;
  std::int64_t i = 0;
  std::int32_t shift = 0;
  while (i < n) {
    std::uint8_t p[4];
    s.Read(p, 4);
    if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
      // Each further run code counts in units 256 times larger; the count
      // is cut at the line's end.
      const std::int64_t count = shift >= 40 ? n : std::min(std::int64_t(p[3]) << shift, n);
      const std::int64_t runs = std::min(count, n - i);
      for (std::int64_t r = 0; r < runs; ++r, ++i) std::memcpy(out + i * 4, previous_, 4);
      shift += 8;
    } else {
      std::memcpy(out + i * 4, p, 4);
      std::memcpy(previous_, p, 4);
      shift = 0;
      ++i;
    }
  }
}

void Vid_EngineHDR::DecodeNewStyle(std::uint8_t* out) {
  Atlas::Strm_Stream& s = *stream_;
  std::uint8_t start[4];
  s.Read(start, 4);
  const std::int32_t n = width_;
  std::uint8_t literal[128];
  for (int component = 0; component < 4; ++component) {
    for (std::int32_t i = 0; i < n;) {
      const std::uint8_t c = Atlas::Strm_Read8(s);
      if (c == 0) throw Vid_ParsingX();  // a count that never advances
      if (c <= 128) {
        s.Read(literal, c);
        const std::int32_t take = std::min<std::int32_t>(c, n - i);
        for (std::int32_t k = 0; k < take; ++k, ++i) out[std::size_t(i) * 4 + std::size_t(component)] = literal[k];
      } else {
        const std::uint8_t v = Atlas::Strm_Read8(s);
        const std::int32_t take = std::min<std::int32_t>(c - 128, n - i);
        for (std::int32_t k = 0; k < take; ++k, ++i) out[std::size_t(i) * 4 + std::size_t(component)] = v;
      }
    }
  }
}

void Vid_EngineHDR::ReadRows(std::uint32_t* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, height_);
  if (n > 0) line_.resize(std::size_t(width_) * 4);
  for (std::int32_t r = 0; r < n; ++r, ++rowsDone_, rows = Vid_NextRow(rows, rowStep)) {
    DecodeLine(line_.data());
    for (std::int32_t x = 0; x < rowWidth_; ++x) rows[x] = Word(&line_[std::size_t(x) * 4]);
  }
}

void Vid_EngineHDR::ReadRowsFloat(float* rows, std::int32_t count, std::ptrdiff_t rowStep) {
  const std::int32_t n = Vid_RowsLeft(count, rowsDone_, height_);
  if (n > 0) line_.resize(std::size_t(width_) * 4);
  for (std::int32_t r = 0; r < n; ++r, ++rowsDone_, rows = Vid_NextRow(rows, rowStep)) {
    DecodeLine(line_.data());
    for (std::int32_t x = 0; x < rowWidth_; ++x) {
      const std::uint8_t* p = &line_[std::size_t(x) * 4];
      float* out = rows + std::size_t(x) * 4;
      out[0] = 0.0f;
      for (int c = 0; c < 3; ++c) out[c + 1] = Vid_RGBEChannel(p[c], p[3]);
    }
  }
}

void Vid_EngineHDR::Close() { line_ = {}; }

Vid_Cache* Vid_EngineHDR::CacheImage(Vid_Cache* reuse, std::int32_t /*frame*/) {
  auto* given = dynamic_cast<Vid_CacheHDR*>(reuse);
  std::unique_ptr<Vid_CacheHDR> made;
  Vid_CacheHDR* cache = given;
  if (!cache) {
    made = std::make_unique<Vid_CacheHDR>();
    cache = made.get();
  }
  try {
    if (!cache->Allocate(width_, height_)) return nullptr;
    stream_->SetPosition(pixels_);
    std::memset(previous_, 0, 4);
    for (std::int32_t y = 0; y < height_; ++y) DecodeLine(cache->Row(y));
  } catch (...) {
    cache->Empty();
    return nullptr;
  }
  made.release();
  return cache;
}

}  // namespace VideoImage
