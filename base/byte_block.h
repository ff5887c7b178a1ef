#pragma once
// A length and a copy of that many bytes, owned: names and settings blocks
// kept from files until the record they belong to is complete.
#include <cstdint>
#include <memory>

namespace Atlas {

class ByteBlock {
 public:
  ByteBlock() = default;
  // Copies `length` bytes; no bytes or a length not above 0 make an empty block.
  ByteBlock(const void* bytes, std::int32_t length);
  ByteBlock(const ByteBlock& other);
  ByteBlock& operator=(const ByteBlock& other);
  ByteBlock(ByteBlock&& other) noexcept;
  ByteBlock& operator=(ByteBlock&& other) noexcept;
  ~ByteBlock() = default;

  std::int32_t Length() const { return length_; }
  const std::uint8_t* Bytes() const { return bytes_.get(); }
  bool IsEmpty() const { return length_ == 0; }
  // The same length and the same bytes; an empty block matches nothing.
  bool Matches(const void* bytes, std::int32_t length) const;

 private:
  std::int32_t length_ = 0;
  std::unique_ptr<std::uint8_t[]> bytes_;
};

// Copies the block's bytes to `destination` and answers their number; an
// empty block or no destination writes nothing and answers 0.
std::int32_t ByteBlockCopyOut(const ByteBlock& block, void* destination);

}  // namespace Atlas
