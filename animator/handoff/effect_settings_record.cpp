/*
 * Lays the effect settings out in a zeroed local buffer, with each number stored little-endian at
 * its own offset, and then sends the whole buffer to the stream behind its byte count.
 */
#include "animator/handoff/effect_settings_record.h"

#include <bit>
#include <cstring>

#include "animator/handoff/control_words.h"
#include "base/byte_order.h"

namespace {

constexpr std::uint32_t kTextField = 260;

void PutText(std::uint8_t* at, const std::string& text, const char* what) {
  // A text of exactly 260 bytes is refused too, so that at least one zero byte ends the field. A
  // NUL inside the text would end it early for a reader that stops there.
  if (text.size() >= kTextField || text.find('\0') != std::string::npos)
    throw ControlFileRangeX(std::string("The effect settings' ") + what + " does not fit the control file.");
  std::memcpy(at, text.data(), text.size());
}

}  // namespace

void EncodeEFXSettings(const EffectRenderBlock& r, std::uint8_t (&out)[kEFXSettingsSize]) {
  // The gaps between the fields, such as bytes 0 to 3, 543 and 576 to 591, and the rest of each
  // text field rely on this clearing: nothing below writes them.
  std::memset(out, 0, sizeof out);
  Atlas::StoreLE32(out + 4, std::uint32_t(r.standard576));
  PutText(out + 8, r.outputPath, "output path");
  PutText(out + 268, r.optionText, "option text");
  Atlas::StoreLE32(out + 528, std::uint32_t(r.frameCount));
  Atlas::StoreLE32(out + 532, std::uint32_t(r.height));
  Atlas::StoreLE32(out + 536, std::uint32_t(r.width));
  out[540] = r.optionSwitch;
  out[541] = r.modeAbove8;
  out[542] = r.modeBelow9OrSwitch;
  for (int i = 0; i < 3; ++i) Atlas::StoreLE32(out + 544 + 4 * i, std::uint32_t(r.sources[i]));
  Atlas::StoreLE64(out + 560, std::bit_cast<std::uint64_t>(r.scale1));
  Atlas::StoreLE64(out + 568, std::bit_cast<std::uint64_t>(r.scale2));
  Atlas::StoreLE64(out + 592, std::bit_cast<std::uint64_t>(r.amount));
  Atlas::StoreLE32(out + 608, std::uint32_t(r.mode));
  std::memcpy(out + 614, r.modeFlags, sizeof r.modeFlags);
  Atlas::StoreLE16(out + 624, std::uint16_t(r.standardLow));
}

void WriteEFXSettingsBlock(Atlas::Strm_Stream& stream, const EffectRenderBlock& record) {
  std::uint8_t bytes[kEFXSettingsSize];
  EncodeEFXSettings(record, bytes);
  Atlas::Strm_Write32(stream, kEFXSettingsSize);
  stream.Write(bytes, kEFXSettingsSize);
}
