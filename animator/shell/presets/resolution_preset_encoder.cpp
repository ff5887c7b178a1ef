/*
 * Translates resolution presets between their source text and the fixed-size binary resource,
 * registered as an encoder and decoder pair. Both sides share one layout: a length byte, 31 name
 * bytes, then width, height and aspect as big-endian 16-bit numbers at 32, 34 and 36.
 */
#include "animator/shell/presets/resolution_preset_encoder.h"

#include "animator/shell/presets/resolution_presets.h"
#include "base/byte_order.h"

namespace {

using Atlas::ResourceSourceCursor;

// The fields must come in this fixed order. The buffer starts zeroed, so the unused name bytes are
// 0, as DecodePreset demands.
std::vector<std::uint8_t> EncodePreset(ResourceSourceCursor& body) {
  std::vector<std::uint8_t> bytes(kResolutionPresetSize, 0);
  body.Expect("name");
  const std::string name = body.TakeString();
  if (name.size() > 31) body.Fail("a preset name holds at most 31 bytes, this one " + std::to_string(name.size()));
  bytes[0] = std::uint8_t(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  body.Expect("width");
  Atlas::StoreBE16(&bytes[32], std::uint16_t(body.TakeInteger(1, 32767)));
  body.Expect("height");
  Atlas::StoreBE16(&bytes[34], std::uint16_t(body.TakeInteger(1, 32767)));
  body.Expect("aspect");
  Atlas::StoreBE16(&bytes[36], std::uint16_t(body.TakeInteger(1, 32767)));
  body.ExpectEnd();
  return bytes;
}

// Answers nothing for data the encoder would refuse or write differently. For "HD 1080" the length
// is 7, so bytes 8 to 31 must be zero.
std::optional<std::string> DecodePreset(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != kResolutionPresetSize || bytes[0] > 31) return std::nullopt;
  for (std::size_t i = 1 + bytes[0]; i < 32; ++i)
    if (bytes[i] != 0) return std::nullopt;  // would not come back the same
  // Read as signed, so a stored value above 32767 turns negative and is refused below.
  const std::int16_t aspect = std::int16_t(Atlas::LoadBE16(&bytes[36]));
  const std::uint16_t width = Atlas::LoadBE16(&bytes[32]), height = Atlas::LoadBE16(&bytes[34]);
  if (aspect < 1 || width < 1 || width > 32767 || height < 1 || height > 32767) return std::nullopt;
  const std::string_view name(reinterpret_cast<const char*>(&bytes[1]), bytes[0]);
  return "name " + Atlas::QuoteResourceString(name) + " width " + std::to_string(width) + " height " +
         std::to_string(height) + " aspect " + std::to_string(aspect) + "\n";
}

}  // namespace

void RegisterResolutionPresetEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("RSOL"), EncodePreset, DecodePreset});
}
