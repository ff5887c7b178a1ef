/*
 * Translates film formats between resource source text and a fixed-size big-endian record. The
 * encoder takes its keywords in one set order, and the decoder writes them in that same order. The
 * decoder declines a record that its text could not reproduce byte for byte.
 */
#include "animator/handoff/film_formats/cine_encoder.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "animator/handoff/film_formats/cine_record.h"
#include "base/byte_order.h"

namespace {

using Atlas::ResourceSourceCursor;

constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

std::vector<std::uint8_t> EncodeCine(ResourceSourceCursor& body) {
  // Starting from zeros pads the name up to byte 31 and gives the optional last two numbers their
  // value when they are left out.
  std::vector<std::uint8_t> bytes(kCineRecordSize, 0);
  body.Expect("name");
  const std::string name = body.TakeString();
  if (name.size() > std::size_t(kCineNameMax))
    body.Fail("a film format name holds at most 31 bytes, this one " + std::to_string(name.size()));
  bytes[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  body.Expect("width");
  // The range is checked before the cast, so no value is cut to 32 bits.
  Atlas::StoreBE32(&bytes[32], std::uint32_t(std::int32_t(body.TakeInteger(1, kMax))));
  body.Expect("height");
  Atlas::StoreBE32(&bytes[36], std::uint32_t(std::int32_t(body.TakeInteger(1, kMax))));
  // The last two numbers come as a pair: "third" without "fourth" is an error.
  if (!body.AtEnd()) {
    body.Expect("third");
    Atlas::StoreBE32(&bytes[40], std::uint32_t(std::int32_t(body.TakeInteger(kMin, kMax))));
    body.Expect("fourth");
    Atlas::StoreBE32(&bytes[44], std::uint32_t(std::int32_t(body.TakeInteger(kMin, kMax))));
  }
  body.ExpectEnd();
  return bytes;
}

std::optional<std::string> DecodeCine(std::span<const std::uint8_t> bytes) {
  // The size is tested first, because an empty record has no length byte to look at.
  if (bytes.size() != kCineRecordSize || bytes[0] > kCineNameMax) return std::nullopt;
  for (std::size_t i = 1 + bytes[0]; i < 32; ++i)
    if (bytes[i] != 0) return std::nullopt;  // would not come back the same
  CineRecord r;
  ReadCineRecord(bytes, &r);
  // The encoder takes no width or height below 1, so text for such a record could not be read
  // back.
  if (r.first < 1 || r.second < 1) return std::nullopt;
  std::string text = "name " + Atlas::QuoteResourceString(CineRecordName(r)) + " width " + std::to_string(r.first) +
                     " height " + std::to_string(r.second);
  // Both are written even if one is 0, as the encoder demands the pair: 5 and 0 give "third 5
  // fourth 0".
  if (r.third != 0 || r.fourth != 0) text += " third " + std::to_string(r.third) + " fourth " + std::to_string(r.fourth);
  return text + "\n";
}

}  // namespace

void RegisterCineEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("Cine"), EncodeCine, DecodeCine});
}
