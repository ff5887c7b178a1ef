/*
 * Splits UTF-8 byte vectors into characters, and compares and builds texts through the platform's
 * text calls. Counting walks from one sequence length to the next, and reading a code point
 * decodes the bytes at one position; both allow for invalid bytes and for a text that ends within
 * a sequence.
 */
#include "animator/text3d/text_tool_settings.h"

#include <string_view>

#include "base/platform_text.h"
#include "framework/draw/fonts.h"

namespace Glyphar {

namespace {

const char* Bytes(const TextBytes& text, std::size_t position) {
  return reinterpret_cast<const char*>(text.data()) + position;
}

// The length a lead byte announces; 1 for any other byte.
std::uint32_t AnnouncedLength(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

}  // namespace

std::int32_t TextPlatformMode() { return 2; }

std::uint32_t TextCharLength(const TextBytes& text, std::size_t position) {
  if (position >= text.size()) return 0;
  const auto available = std::uint32_t(text.size() - position);
  const std::uint32_t n = FWCharLength(Bytes(text, position), available);
  if (n > 1) return n;
  // E2 82 at the end announces 3 with 2 bytes left, and since 82 is a continuation byte the result
  // is 3. E2 41 gives 1, because 41 starts a character of its own.
  const std::uint32_t announced = AnnouncedLength(text[position]);
  if (announced <= available) return 1;
  // A sequence the end cuts: every byte up to the end continues it.
  for (std::size_t i = position + 1; i < text.size(); ++i)
    if ((text[i] & 0xC0) != 0x80) return 1;
  return announced;
}

std::uint32_t TextCharCode(const TextBytes& text, std::size_t position) {
  if (position >= text.size()) return 0;
  const std::uint32_t n = FWCharLength(Bytes(text, position), std::uint32_t(text.size() - position));
  const std::u32string c = FWTextCharacters(std::string_view(Bytes(text, position), n));
  return c.empty() ? 0 : std::uint32_t(c[0]);
}

std::uint32_t TextCharCount(const TextBytes& text) {
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t n = TextCharLength(text, i);
    // Only a sequence cut by the end reaches past it, so nothing is left to count after the break.
    if (i + n > text.size()) break;
    ++count;
    i += n;
  }
  return count;
}

int TextCompare(const TextBytes& a, const TextBytes& b) {
  if (a.empty() || b.empty()) return -1;
  return FWCollate(Bytes(a, 0), std::uint32_t(a.size()), Bytes(b, 0), std::uint32_t(b.size()));
}

void AppendCharText(std::uint32_t code, std::string& out) {
  std::u16string wide;
  if (code >= 0x10000 && code <= 0x10FFFF) {
    // U+1F600 leaves F600 here, whose upper ten bits give D83D and lower ten DE00.
    const std::uint32_t v = code - 0x10000;
    wide = {char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF))};
  } else {
    wide = {char16_t(code <= 0xFFFF ? code : 0xFFFD)};
  }
  out += FWUtf16ToUtf8(wide);
}

}  // namespace Glyphar
