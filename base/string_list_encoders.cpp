/*
 * Converts string lists and number tables between their source text and big-endian resource bytes.
 * Each encoder leaves room for the count, appends items until the body ends, then fills the count
 * in. Each decoder gives no text unless the stored count and the lengths account for every byte,
 * because leftover bytes would be lost in the text.
 */
#include "base/string_list_encoders.h"

#include <cstdint>
#include <limits>

#include "base/byte_order.h"

namespace {

using Atlas::ResourceSourceCursor;

std::vector<std::uint8_t> EncodeStringList(ResourceSourceCursor& body) {
  std::vector<std::uint8_t> bytes(2);
  std::size_t count = 0;
  while (!body.AtEnd()) {
    const std::string text = body.TakeString();
    // The length is stored in one byte, where 256 would become 0.
    if (text.size() > 255) body.Fail("a list string holds at most 255 bytes, this one " + std::to_string(text.size()));
    // The count is read back as a signed 16-bit number, where 32768 would be negative.
    if (++count > 32767) body.Fail("a string list holds at most 32767 strings");
    bytes.push_back(std::uint8_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
  Atlas::StoreBE16(bytes.data(), std::uint16_t(count));
  return bytes;
}

// The list "AB", "C" is 00 02 02 41 42 01 43: pos goes from 2 to 5 to 7, the size, so it is
// accepted.
std::optional<std::string> DecodeStringList(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const int count = std::int16_t(Atlas::LoadBE16(bytes.data()));
  if (count < 0) return std::nullopt;
  std::string text;
  std::size_t pos = 2;
  for (int i = 1; i <= count; ++i) {
    // The first test guarantees a length byte at pos, so the subtraction in the second cannot wrap
    // below zero.
    if (pos >= bytes.size() || bytes[pos] > bytes.size() - pos - 1) return std::nullopt;
    const std::string_view s(reinterpret_cast<const char*>(&bytes[pos + 1]), bytes[pos]);
    text += Atlas::QuoteResourceString(s) + "  # " + std::to_string(i) + "\n";
    pos += 1 + std::size_t(bytes[pos]);
  }
  if (pos != bytes.size()) return std::nullopt;
  return text;
}

std::vector<std::uint8_t> EncodeTable(ResourceSourceCursor& body) {
  // The range spans signed and unsigned 32-bit numbers: -1 and 4294967295 store the same four
  // bytes, and decoding prints -1.
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  std::vector<std::uint8_t> bytes(8);
  body.Expect("default");
  Atlas::StoreBE32(bytes.data(), std::uint32_t(body.TakeInteger(kMin, kMax)));
  body.Expect("entries");
  std::uint32_t count = 0;
  while (!body.AtEnd()) {
    std::uint8_t entry[4];
    Atlas::StoreBE32(entry, std::uint32_t(body.TakeInteger(kMin, kMax)));
    bytes.insert(bytes.end(), entry, entry + 4);
    ++count;
  }
  Atlas::StoreBE32(bytes.data() + 4, count);
  return bytes;
}

std::optional<std::string> DecodeTable(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const std::uint32_t count = Atlas::LoadBE32(bytes.data() + 4);
  // Divides the size instead of multiplying the count, which could overflow 32 bits. A 20-byte
  // table must state 3 entries.
  if ((bytes.size() - 8) / 4 != count || (bytes.size() - 8) % 4 != 0) return std::nullopt;
  std::string text = "default " + std::to_string(std::int32_t(Atlas::LoadBE32(bytes.data()))) + "\nentries";
  for (std::uint32_t i = 0; i < count; ++i) {
    // Starts a new line before every eighth entry, counting from the first.
    text += (i % 8 == 0) ? "\n   " : "";
    text += " " + std::to_string(std::int32_t(Atlas::LoadBE32(bytes.data() + 8 + 4 * i)));
  }
  return text + "\n";
}

}  // namespace

void RegisterStringListEncoders(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("STR#"), EncodeStringList, DecodeStringList});
  registry.Register({Atlas::MakeFourCC("TABL"), EncodeTable, DecodeTable});
}
