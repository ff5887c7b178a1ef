#pragma once
// One block of a U3D file being put together: little-endian fields into
// its data and its metadata, then the whole block (type, sizes, data and
// metadata each padded to four bytes with zeros).
#include <cstdint>
#include <string>
#include <vector>

#include "animator/interchange/u3d/u3d_scene.h"

namespace U3D {

using Bytes = std::vector<std::uint8_t>;

class Block {
 public:
  explicit Block(std::uint32_t type) : type_(type) {}

  void U8(std::uint8_t v) { data_.push_back(v); }
  void U16(std::uint16_t v);
  void U32(std::uint32_t v);
  void U64(std::uint64_t v);
  void F32(float v);
  void F32s(const float* v, std::size_t n);
  void U32s(const std::uint32_t* v, std::size_t n);
  void Reserve(std::size_t n) { data_.reserve(data_.size() + n); }
  // A U16 byte count and the UTF-8 bytes (bytes that start no character
  // replaced, a text past 65535 bytes cut on a character boundary).
  void String(const std::string& text);
  void Raw(const std::uint8_t* bytes, std::size_t n) { data_.insert(data_.end(), bytes, bytes + n); }
  void Raw(const Bytes& bytes) { Raw(bytes.data(), bytes.size()); }
  // Zeros up to a multiple of four of the data written so far.
  void Pad();
  void Meta(const Metadata& pairs) { meta_.insert(meta_.end(), pairs.begin(), pairs.end()); }
  void Meta(const std::string& key, const std::string& value) { meta_.emplace_back(key, value); }

  std::uint32_t Type() const { return type_; }
  // The complete block, or appended to out.
  Bytes Finish() const;
  void AppendTo(Bytes& out) const;

 private:
  std::uint32_t type_;
  Bytes data_;
  Metadata meta_;
};

}  // namespace U3D
