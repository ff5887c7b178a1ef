#pragma once
// The effect-settings block of a control file's header extension: a 632-byte
// record with little-endian fields at fixed offsets, as the renderer reads it
// (renderer/Source/ControlHeader.cpp) and hands it to the effect output.
// It is encoded field by field, never copied from memory.  The effect
// settings fill it (EffectSettingsWriteRender).
#include <cstdint>
#include <string>

#include "base/files/strm_stream.h"

struct EffectRenderBlock {
  std::int32_t standard576 = 0;  // 1 for the two 576-line video standards
  std::string outputPath;        // effect output file; at most 259 bytes
  std::string optionText;        // "|T%d ... *"; at most 259 bytes
  std::int32_t frameCount = 0;
  std::int32_t height = 0;       // 576 or 486
  std::int32_t width = 0;        // 720
  std::uint8_t optionSwitch = 0;
  std::uint8_t modeAbove8 = 0;
  std::uint8_t modeBelow9OrSwitch = 0;
  std::int32_t sources[3] = {-1, -1, -1};  // program, preview, aux; -1 none
  double scale1 = 1.0;
  double scale2 = 1.0;
  double amount = 0;
  std::int32_t mode = 0;         // 0 to 11
  std::uint8_t modeFlags[9] = {};  // offsets 614 to 622
  std::int16_t standardLow = 0;  // the low half of standard576
};

constexpr std::uint32_t kEFXSettingsSize = 632;

// The 632 bytes of the record; a text too long for its field raises
// ControlFileRangeX (a cut path would name another file).
void EncodeEFXSettings(const EffectRenderBlock& record, std::uint8_t (&out)[kEFXSettingsSize]);
// The block: the byte count 632 (big-endian) and the record.
void WriteEFXSettingsBlock(Atlas::Strm_Stream& stream, const EffectRenderBlock& record);
