/*
 * Draws the characters 0 to 255 of a framework font into an off-screen image and turns them into
 * OpenGL bitmap display lists, one set upright and one turned for vertical text. The drawing is
 * done once and its bits are kept; the lists exist only while the use count is above zero. Text
 * comes in as UTF-8 and is reduced to codes from 0 to 255, which index the advances and, added to
 * a list base, name the lists.
 */
#include "animator/views/TriD/GL/trid_gl_font.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>

#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"

namespace Engine3D {

namespace {

FWFontSpec InterfaceFont() {
  FWFontSpec spec;
  spec.family = -1;
  return spec;
}

// Two bytes are enough for codes up to 0x7FF, and Build asks for no more than 255. For 0xE9 the
// bytes are 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
std::string Utf8Of(int code) {
  std::string s;
  if (code < 0x80) {
    s.push_back(char(code));
  } else {
    s.push_back(char(0xC0 | (code >> 6)));
    s.push_back(char(0x80 | (code & 0x3F)));
  }
  return s;
}

}  // namespace

TriD_GLBitmapFont& TriD_GLBitmapFont::Get() {
  static TriD_GLBitmapFont font;
  return font;
}

// Each value returned lies in 0 to 255, which is what lets Width index advances_ unchecked. Null
// text or a length of 0 or less gives an empty list.
std::vector<int> TriD_GLBitmapFont::Codes(const char* text, int length) {
  std::vector<int> codes;
  if (!text || length <= 0) return codes;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; i < length;) {
    const unsigned char c = p[i];
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) {
      codes.push_back('?');
      ++i;
      continue;
    }
    // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
    // For C3 A9 that gives 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t value = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      // The length test comes first, so a sequence cut off at the end is rejected without reading
      // past the text.
      if (i + k >= length || (p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      value = value << 6 | (p[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8:
    // their first byte is a "?" and decoding goes on after it.
    static constexpr std::uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (ok && (value < kLeast[extra] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)) ok = false;
    if (!ok) {
      codes.push_back('?');
      ++i;
      continue;
    }
    // A valid character above 0xFF becomes a single "?" and its whole sequence is skipped: E2 82
    // AC gives one, while the cut-off E2 82 gives two.
    codes.push_back(value <= 0xFF ? int(value) : '?');
    i += extra + 1;
  }
  return codes;
}

int TriD_GLBitmapFont::Width(const char* text, int length) {
  Build();
  int width = 0;
  for (int code : Codes(text, length)) width += advances_[code];
  return width;
}

void TriD_GLBitmapFont::Build() {
  if (built_) return;
  // Set before the work, so the body runs only once, even if the image can't be made.
  built_ = true;
  const FWFontSpec font = InterfaceFont();
  FWGetFontMetrics(font, ascent_, descent_, leading_);
  for (int code = 0; code < 256; ++code) {
    const std::string s = Utf8Of(code);
    advances_[code] = std::max(0, int(FWGetTextWidth(font, s.data(), std::int32_t(s.size()))));
    cellWidth_ = std::max(cellWidth_, advances_[code]);
  }
  cellHeight_ = std::max(1, ascent_ + descent_);
  const int W = std::max(1, cellWidth_), H = cellHeight_;
  ImageBuffer image(FWRect(0, 0, W + 8, H + 8), 32);
  if (!image.HasPixels()) return;
  FWDrawContext* context = image.GetDrawContext();
  for (int code = 0; code < 256; ++code) {
    const std::string s = Utf8Of(code);
    context->SetFont(font);
    context->SetForeColor(kFWBlack);
    context->SetBackColor(kFWWhite);
    // All characters share one image, so the one before has to be wiped or its ink would be packed
    // into this one.
    context->EraseRect(nullptr);
    context->MoveTo(0, std::int16_t(ascent_));
    context->DrawString(s);
    // Ignores the top byte and accepts pure black only; a grey edge pixel does not count as ink.
    auto ink = [&](int x, int y) { return (image.Row32(y)[x] & 0xFFFFFFu) == 0; };
    // Horizontal: W x H, rows bottom first, padded to 32 bits.
    const int rowBytes = (W + 31) / 32 * 4;
    auto& h = horizontalBits_[code];
    h.assign(std::size_t(rowBytes) * H, 0);
    // OpenGL reads bitmaps from the bottom row up, hence the flip. The leftmost pixel is the
    // highest bit: x = 10 sets 0x20 in byte 1.
    for (int row = 0; row < H; ++row)
      for (int x = 0; x < W; ++x)
        if (ink(x, H - 1 - row)) h[std::size_t(row) * rowBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    // Turned: H x W; bitmap row i is image column i read from the top.
    const int turnedBytes = (H + 31) / 32 * 4;
    auto& v = verticalBits_[code];
    v.assign(std::size_t(turnedBytes) * W, 0);
    for (int column = 0; column < W; ++column)
      for (int y = 0; y < H; ++y)
        if (ink(column, y)) v[std::size_t(column) * turnedBytes + y / 8] |= std::uint8_t(0x80 >> (y % 8));
  }
}

void TriD_GLBitmapFont::Acquire() {
  Build();
  // Only the first user compiles the lists. The count rises even if that fails, so each Acquire
  // needs its own Release.
  if (uses_++ > 0) return;
  const GLuint first = glGenLists(256), second = glGenLists(256);
  if (!first || !second) {
    if (first) glDeleteLists(first, 256);
    if (second) glDeleteLists(second, 256);
    return;
  }
  horizontal_ = first, vertical_ = second;
  // glBitmap unpacks its data by these settings while a list is compiled, so they must be set
  // first and match the 4-byte row padding used in Build.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  const int W = std::max(1, cellWidth_), H = cellHeight_;
  for (int code = 0; code < 256; ++code) {
    glNewList(first + GLuint(code), GL_COMPILE);
    // The origin puts the baseline on the raster position. With ascent 12 and descent 4, H is 16
    // and image row 12 becomes bitmap row 16 - 1 - 12 = 3, which is descent_ - 1.
    glBitmap(W, H, 0.0f, float(descent_ - 1), float(advances_[code]), 0.0f, horizontalBits_[code].data());
    glEndList();
    glNewList(second + GLuint(code), GL_COMPILE);
    // Width and height swap, the baseline is now column ascent_, and the advance goes upwards.
    glBitmap(H, W, float(ascent_), 0.0f, 0.0f, float(advances_[code]), verticalBits_[code].data());
    glEndList();
  }
}

void TriD_GLBitmapFont::Release() {
  if (uses_ <= 0) return;
  if (--uses_ > 0) return;
  if (horizontal_) glDeleteLists(horizontal_, 256);
  if (vertical_) glDeleteLists(vertical_, 256);
  // Zeroed so that deleted names are not used again; a later Acquire compiles new lists from the
  // bits still kept.
  horizontal_ = vertical_ = 0;
}

}  // namespace Engine3D
