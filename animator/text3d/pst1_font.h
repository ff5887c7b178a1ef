#pragma once
// A Type 1 font file (PFB or PFA) read by FreeType's Type 1 driver: its
// glyphs by character, its FontMatrix and FullName, and a glyph's contours
// of lines and cubics with its advance under the caller's transform.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "animator/text3d/glyph_outline.h"
#include "base/files/fs_locator.h"

namespace Glyphar {

// a, b, c, d, e, f: x' = a x + c y + e, y' = b x + d y + f.
using PST1_Transform = std::array<double, 6>;

class PST1_Font {
 public:
  // The file does not open as a Type 1 font, or its FontType is not 1.
  class ParseErrorX {};

  explicit PST1_Font(const Atlas::FS_Locator& file);
  ~PST1_Font();
  PST1_Font(const PST1_Font&) = delete;
  PST1_Font& operator=(const PST1_Font&) = delete;

  const std::string& FullName() const { return fullName_; }
  const PST1_Transform& FontMatrix() const { return fontMatrix_; }
  // The glyph a character draws: the font's glyph for the code point (by
  // its glyph names), else the glyph at a code below 256 in the font's own
  // encoding, else .notdef (0).
  std::uint32_t GlyphFor(std::uint32_t character) const;
  // The glyph's contours, every point through FontMatrix and then the
  // transform; advance is its advance through their linear parts.
  Fnt_GlyphOutline Outline(std::uint32_t glyph, const PST1_Transform& transform, Point& advance) const;
  // Ascender minus descender in text space (through FontMatrix's y scale).
  double LineHeight() const;

 private:
  void ReadFontMatrix(const Atlas::FS_Locator& file);
  struct Face;
  std::unique_ptr<Face> face_;
  std::string fullName_;
  PST1_Transform fontMatrix_{0.001, 0, 0, 0.001, 0, 0};
};

}  // namespace Glyphar
