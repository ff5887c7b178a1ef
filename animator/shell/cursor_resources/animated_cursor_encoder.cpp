/*
 * Converts 'acur' resources between source text and big-endian bytes and registers the two
 * directions as one entry, the decoder giving no text for bytes the source form cannot express.
 */
#include "animator/shell/cursor_resources/animated_cursor_encoder.h"

#include <string>

#include "base/byte_order.h"

namespace {

std::vector<std::uint8_t> EncodeAnimatedCursor(Atlas::ResourceSourceCursor& body) {
  body.Expect("interval");
  const auto interval = std::uint16_t(body.TakeInteger(0, 65535));
  body.Expect("frames");
  std::vector<std::uint16_t> frames;
  while (!body.AtEnd()) frames.push_back(std::uint16_t(body.TakeInteger(-32768, 32767)));
  if (frames.empty()) body.Fail("an animated cursor has at least one frame");
  // The zero fill leaves the lower half of each frame word at 0, which the decoder insists on. Two
  // frames take 12 bytes.
  std::vector<std::uint8_t> bytes(4 + 4 * frames.size(), 0);
  Atlas::StoreBE16(&bytes[0], std::uint16_t(frames.size()));
  Atlas::StoreBE16(&bytes[2], interval);
  for (std::size_t i = 0; i < frames.size(); ++i) Atlas::StoreBE16(&bytes[4 + 4 * i], frames[i]);
  return bytes;
}

std::optional<std::string> DecodeAnimatedCursor(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4) return std::nullopt;
  const std::size_t count = Atlas::LoadBE16(&bytes[0]);
  // The length must match the count exactly, 16 bytes for 3 frames, so cut or trailing data is
  // turned down.
  if (count == 0 || bytes.size() != 4 + 4 * count) return std::nullopt;
  std::string text = "interval " + std::to_string(Atlas::LoadBE16(&bytes[2])) + "\nframes";
  for (std::size_t i = 0; i < count; ++i) {
    // The lower half of each word is not part of the source form.
    if (Atlas::LoadBE16(&bytes[4 + 4 * i + 2]) != 0) return std::nullopt;
    // Printed as signed, within the range the encoder accepts: 0xFFFF becomes -1.
    text += " " + std::to_string(std::int16_t(Atlas::LoadBE16(&bytes[4 + 4 * i])));
  }
  return text + "\n";
}

}  // namespace

void RegisterAnimatedCursorEncoder(Atlas::ResourceEncoderRegistry& registry) {
  registry.Register({Atlas::MakeFourCC("acur"), EncodeAnimatedCursor, DecodeAnimatedCursor});
}
