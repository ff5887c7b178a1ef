#include "animator/interchange/u3d/u3d_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/platform_text.h"

namespace U3D {

namespace {

void Put32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
}

// The file declares its strings UTF-8: bytes that start no character (a
// name from an old project) are replaced, and a text past the U16 count is
// cut on a character boundary.
void PutString(Bytes& out, const std::string& raw) {
  const std::string text = FWUtf16ToUtf8(FWUtf8ToUtf16(raw));
  const auto n = std::uint16_t(FWWholeCharsWithin(text.data(), std::uint32_t(text.size()), 0xFFFF));
  out.push_back(std::uint8_t(n));
  out.push_back(std::uint8_t(n >> 8));
  out.insert(out.end(), text.begin(), text.begin() + n);
}

void PadTo4(Bytes& out, std::size_t from) {
  while ((out.size() - from) % 4) out.push_back(0);
}

}  // namespace

void Block::U16(std::uint16_t v) {
  data_.push_back(std::uint8_t(v));
  data_.push_back(std::uint8_t(v >> 8));
}

void Block::U32(std::uint32_t v) { U32s(&v, 1); }

void Block::U32s(const std::uint32_t* v, std::size_t n) {
  if (n == 0) return;  // an empty array may have no storage at all
  const std::size_t at = data_.size();
  data_.resize(at + 4 * n);
  std::uint8_t* out = data_.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, v, 4 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i)
      for (int b = 0; b < 4; ++b) out[4 * i + b] = std::uint8_t(v[i] >> (8 * b));
  }
}

void Block::F32s(const float* v, std::size_t n) {
  static_assert(sizeof(float) == 4);
  if (n == 0) return;
  if constexpr (std::endian::native == std::endian::little) {
    const std::size_t at = data_.size();
    data_.resize(at + 4 * n);
    std::memcpy(data_.data() + at, v, 4 * n);
  } else {
    for (std::size_t i = 0; i < n; ++i) F32(v[i]);
  }
}

void Block::U64(std::uint64_t v) {
  U32(std::uint32_t(v));
  U32(std::uint32_t(v >> 32));
}

void Block::F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }

void Block::String(const std::string& text) { PutString(data_, text); }

void Block::Pad() { PadTo4(data_, 0); }

Bytes Block::Finish() const {
  Bytes out;
  AppendTo(out);
  return out;
}

void Block::AppendTo(Bytes& out) const {
  Bytes meta;
  if (!meta_.empty()) {
    Put32(meta, std::uint32_t(meta_.size()));
    for (const auto& [key, value] : meta_) {
      Put32(meta, 0);  // a string value
      PutString(meta, key);
      PutString(meta, value);
    }
  }
  const std::size_t start = out.size();
  // Grown geometrically: a reserve of just this block's bytes would move the
  // whole file once per block, quadratic in the number of blocks.
  const std::size_t needed = start + 12 + data_.size() + meta.size() + 6;
  if (needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
  Put32(out, type_);
  Put32(out, std::uint32_t(data_.size()));
  Put32(out, std::uint32_t(meta.size()));
  out.insert(out.end(), data_.begin(), data_.end());
  PadTo4(out, start);
  const std::size_t metaStart = out.size();
  out.insert(out.end(), meta.begin(), meta.end());
  PadTo4(out, metaStart);
}

}  // namespace U3D
