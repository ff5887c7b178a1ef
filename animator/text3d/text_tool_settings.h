#pragma once
// The 3-D text tool's settings record, its font choice, and the rules by
// which the tool reads its texts.  Texts are UTF-8 byte vectors without a
// terminator, the suite's text encoding; a character is one code point.
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"

namespace Glyphar {

using TextBytes = std::vector<std::uint8_t>;

// Red, green and blue, each 0..1.
struct RGBColor {
  float red = 0, green = 0, blue = 0;
  bool operator==(const RGBColor&) const = default;
};

struct FontChoice {
  TextBytes faceName;         // a system font; empty when a Type 1 file is chosen
  Atlas::FS_Locator fontFile;  // a Type 1 file; no components for a system font

  bool IsType1() const { return fontFile.Count() > 0; }
};

struct TextToolSettings {
  FontChoice font;
  TextBytes text;
  float bevelSize = 0;  // 0: no bevel; the sign chooses the side
  float bevelAngle = 45;
  bool backBevel = false;
  bool backBevelContinues = false;
  std::int32_t bevelSteps = 0;
  float depth = 30;
  float curveAngle = 10;
  float maxSegmentLength = 100;
  float smoothingAngle = 40;
  bool smooth = true;
  std::int32_t grouping = 0;  // 0 a group per part, 1 similar sides together, 2 a group per character
  RGBColor frontFaceColor{1, 0, 0};
  RGBColor backFaceColor{0, 1, 0};
  RGBColor extrusionColor{1, 1, 0};
  RGBColor frontBevelColor{0, 0, 1};
  RGBColor backBevelColor{1, 0, 1};
};

// The family of system text calls: 2, the wide family, on this platform.
std::int32_t TextPlatformMode();

// Bytes of the character at position: its UTF-8 sequence's length; a
// sequence cut by the end of the text counts the length its first byte
// announces (so it does not lie inside the text); any other byte that starts
// no valid sequence counts 1.  0 at or past the end.
std::uint32_t TextCharLength(const TextBytes& text, std::size_t position);
// The code point there; a byte that starts no valid sequence is read as the
// interface reads it (Windows-1252).  0 at or past the end.
std::uint32_t TextCharCode(const TextBytes& text, std::size_t position);
// The characters whose bytes lie wholly inside the text.
std::uint32_t TextCharCount(const TextBytes& text);
// Below 0 less, 0 equal, above 0 greater, in the user's collation; an empty
// operand always gives less, so nothing equals an empty text.
int TextCompare(const TextBytes& a, const TextBytes& b);
inline bool TextEqual(const TextBytes& a, const TextBytes& b) { return TextCompare(a, b) == 0; }
inline bool TextLess(const TextBytes& a, const TextBytes& b) { return TextCompare(a, b) < 0; }
// Appends the character's UTF-8 bytes.
void AppendCharText(std::uint32_t code, std::string& out);

}  // namespace Glyphar
