/*
 * Converts the layout settings between source text and 36 big-endian bytes, and registers both
 * directions under one resource type. Decoded text encodes back to the same bytes.
 */
#include "animator/channels/layout_settings_encoder/layout_settings_encoder.h"

#include "base/byte_order.h"

namespace {

constexpr int kWords = 9;

std::vector<std::uint8_t> EncodeLayoutSettings(Atlas::ResourceSourceCursor& body) {
  body.Expect("words");
  std::vector<std::uint8_t> bytes(4 * kWords);
  // The signed range lets -1 through, stored as four FF bytes.
  for (int i = 0; i < kWords; ++i)
    Atlas::StoreBE32(&bytes[std::size_t(4 * i)], std::uint32_t(std::int32_t(body.TakeInteger(-2147483648LL, 2147483647LL))));
  body.ExpectEnd();
  return bytes;
}

std::optional<std::string> DecodeLayoutSettings(std::span<const std::uint8_t> bytes) {
  // Only exactly 36 bytes have a text form.
  if (bytes.size() != 4 * kWords) return std::nullopt;
  std::string text = "words";
  for (int i = 0; i < kWords; ++i) text += " " + std::to_string(std::int32_t(Atlas::LoadBE32(&bytes[std::size_t(4 * i)])));
  return text + "\n";
}

}  // namespace

void RegisterLayoutSettingsEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("ALYT"), EncodeLayoutSettings, DecodeLayoutSettings});
}
