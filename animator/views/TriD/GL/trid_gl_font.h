#pragma once
// The process-wide bitmap font of the OpenGL engines: the 256 glyphs of the
// interface font (code points U+0000 to U+00FF) as bitmaps in two ranges of
// display lists, horizontal and turned.
#include <cstdint>
#include <vector>

namespace Engine3D {

class TriD_GLBitmapFont {
 public:
  static TriD_GLBitmapFont& Get();
  // An engine with a port starts using the font (lists made on the current
  // context at the first use) or stops (lists deleted at the last).
  void Acquire();
  void Release();
  bool HasLists() const { return horizontal_ != 0; }
  int HorizontalBase() const { return int(horizontal_); }
  int VerticalBase() const { return int(vertical_); }
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int Leading() const { return leading_; }
  int Advance(int code) const { return advances_[std::size_t(code & 0xFF)]; }
  // The codes drawn for UTF-8 text: U+0000 to U+00FF as themselves, any
  // other character (or a broken sequence) as '?'.
  static std::vector<int> Codes(const char* text, int length);
  // The sum of the advances of what is drawn.
  int Width(const char* text, int length);

 private:
  void Build();
  bool built_ = false;
  int uses_ = 0;
  unsigned horizontal_ = 0, vertical_ = 0;
  int ascent_ = 0, descent_ = 0, leading_ = 0, cellWidth_ = 0, cellHeight_ = 0;
  int advances_[256] = {};
  std::vector<std::uint8_t> horizontalBits_[256], verticalBits_[256];
};

}  // namespace Engine3D
