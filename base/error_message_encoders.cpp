/*
 * Turns the source text of the error tables into resource bytes and back. Each encoder takes its
 * items off the cursor in order and appends them in binary form; the matching decoder checks sizes
 * and counts, then prints the same items as source. The range and code tables share one pair of
 * functions, told apart by the word before each record and the number of codes. The layouts must
 * stay those that LoadErrorMessageTables reads.
 */
#include "base/error_message_encoders.h"

#include <cstdint>
#include <limits>

#include "base/byte_order.h"
#include "base/error_messages.h"

namespace {

using Atlas::ResourceSourceCursor;
using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t kCodeMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kCodeMax = std::numeric_limits<std::int32_t>::max();

std::string TakeText(ResourceSourceCursor& body) {
  const std::string text = body.TakeString();
  if (text.size() > std::size_t(Atlas::kErrorTextMaxLength))
    body.Fail("an error text holds at most 63 bytes, this one " + std::to_string(text.size()));
  return text;
}

// The cast keeps the two's complement bits: -49 is stored as FF FF FF CF, and DecodeTable's cast
// to int32 gives -49 again.
void AppendWord(Bytes& bytes, std::int64_t value) {
  std::uint8_t word[4];
  Atlas::StoreBE32(word, std::uint32_t(value));
  bytes.insert(bytes.end(), word, word + 4);
}

// A length byte and the text, padded with zeros to the 64-byte field.
void AppendTextField(Bytes& bytes, const std::string& text) {
  bytes.push_back(std::uint8_t(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  // The extra 1 is the length byte: a text of 3 bytes takes 1 + 3 bytes and 60 zeros.
  bytes.resize(bytes.size() + Atlas::kErrorTextFieldSize - 1 - text.size(), 0);
}

// The field's text quoted, or no value when it is not what the encoder writes.
std::optional<std::string> QuotedField(std::span<const std::uint8_t> field) {
  // The empty test must come first, as field[0] and field.size() - 1 both need at least one byte.
  if (field.empty() || field[0] > Atlas::kErrorTextMaxLength || field[0] > field.size() - 1) return std::nullopt;
  return Atlas::QuoteResourceString(std::string_view(reinterpret_cast<const char*>(field.data() + 1), field[0]));
}

Bytes EncodeGeneral(ResourceSourceCursor& body) {
  const std::string text = TakeText(body);
  body.ExpectEnd();
  Bytes bytes{std::uint8_t(text.size())};
  bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

std::optional<std::string> DecodeGeneral(std::span<const std::uint8_t> bytes) {
  const auto text = QuotedField(bytes);
  if (!text || bytes.size() != std::size_t(bytes[0]) + 1) return std::nullopt;
  return *text + "\n";
}

// A table: a 32-bit count, then records of `codes` 32-bit codes and a text
// field, each record in the source as `word code... "text"`.
Bytes EncodeTable(ResourceSourceCursor& body, const char* word, int codes) {
  // Room for the count, which is known only after the last record and is filled in below.
  Bytes bytes(4);
  std::uint32_t count = 0;
  while (!body.AtEnd()) {
    body.Expect(word);
    std::int64_t values[2];
    for (int i = 0; i < codes; ++i) values[i] = body.TakeInteger(kCodeMin, kCodeMax);
    // A lookup tests lowest <= code <= highest, so a reversed range would never match.
    if (codes == 2 && values[0] > values[1]) body.Fail("a range is given lowest code first");
    for (int i = 0; i < codes; ++i) AppendWord(bytes, values[i]);
    AppendTextField(bytes, TakeText(body));
    ++count;
  }
  Atlas::StoreBE32(bytes.data(), count);
  return bytes;
}

std::optional<std::string> DecodeTable(std::span<const std::uint8_t> bytes, const char* word, int codes) {
  const std::size_t record = 4 * std::size_t(codes) + Atlas::kErrorTextFieldSize;
  // The first test keeps the subtractions after it from wrapping. Two ranges make 4 + 2 * 72 = 148
  // bytes, and the stored count must then be 2.
  if (bytes.size() < 4 || (bytes.size() - 4) % record != 0 || Atlas::LoadBE32(bytes.data()) != (bytes.size() - 4) / record)
    return std::nullopt;
  std::string text;
  for (std::size_t at = 4; at < bytes.size(); at += record) {
    text += word;
    for (int i = 0; i < codes; ++i) text += " " + std::to_string(std::int32_t(Atlas::LoadBE32(&bytes[at + 4 * i])));
    const auto quoted = QuotedField(bytes.subspan(at + 4 * std::size_t(codes), Atlas::kErrorTextFieldSize));
    if (!quoted) return std::nullopt;
    text += " " + *quoted + "\n";
  }
  return text;
}

}  // namespace

void RegisterErrorMessageEncoders(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::kGeneralErrorTextType, EncodeGeneral, DecodeGeneral});
  registry.Register({Atlas::kErrorRangeTableType, [](ResourceSourceCursor& body) { return EncodeTable(body, "range", 2); },
                     [](std::span<const std::uint8_t> bytes) { return DecodeTable(bytes, "range", 2); }});
  registry.Register({Atlas::kErrorCodeTableType, [](ResourceSourceCursor& body) { return EncodeTable(body, "code", 1); },
                     [](std::span<const std::uint8_t> bytes) { return DecodeTable(bytes, "code", 1); }});
}
