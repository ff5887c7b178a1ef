/*
 * Recolours one 32-bit texel at a time while a texture's pixels are prepared, steered by four
 * public fields. The colour bytes are rewritten first, because grey may be taken from the original
 * alpha, and the alpha byte last. GetSettings folds the same fields into one word that becomes
 * part of the texture's variant key, so a changed field reaches prepared texels after
 * TriD_Texture::UpdateVariantKey.
 */
#include "animator/views/TriD/trid_texel_filter.h"

#include <cstring>

namespace {

// Byte positions of red, green, blue and alpha in each kind.
struct Layout {
  int r, g, b, a;
};
constexpr Layout kLayouts[2] = {{0, 1, 2, 3}, {1, 2, 3, 0}};

void Grey(std::uint8_t* bytes, const Layout& at, std::uint8_t v) { bytes[at.r] = bytes[at.g] = bytes[at.b] = v; }

}  // namespace

std::uint32_t TexelFilter::Filter(int kind, std::uint32_t texel) {
  if (kind != 0 && kind != 1) return texel;
  const Layout& at = kLayouts[kind];
  std::uint8_t bytes[4];
  std::memcpy(bytes, &texel, 4);
  std::uint8_t& alpha = bytes[at.a];
  if (colourMode == 0) {
    Grey(bytes, at, invertAlpha ? std::uint8_t(255 - alpha) : alpha);
    alpha = 255;
  } else if (colourMode == 1) {
    if (invertColour) bytes[at.r] = 255 - bytes[at.r], bytes[at.g] = 255 - bytes[at.g], bytes[at.b] = 255 - bytes[at.b];
  } else {
    // Each partial sum in single precision, as the displays have always
    // shown it (mid grey inverted is 126, not 127).
    const float k = 1.0f / 255.0f;
    float y = 0.299f * float(bytes[at.r]) * k;
    y = y + 0.587f * float(bytes[at.g]) * k;
    y = y + 0.114f * float(bytes[at.b]) * k;
    if (invertColour) y = 1.0f - y;
    // The int cast truncates, so a product just below a whole number drops to the byte beneath it.
    Grey(bytes, at, std::uint8_t(int(y * 255.0f)));
  }
  if (alphaMode == 0)
    alpha = 255;
  else if (alphaMode == 1 && invertAlpha)
    alpha = 255 - alpha;
  std::memcpy(&texel, bytes, 4);
  return texel;
}

// The default fields give 1 for the alpha mode plus 1 << 8 for the colour mode, 257 in all.
std::uint32_t TexelFilter::GetSettingsWord() const {
  std::uint32_t word = 0;
  word |= std::uint32_t(alphaMode) & 0x7fu;
  if (invertAlpha) word |= 1u << 7;
  word |= (std::uint32_t(colourMode) & 0x7fu) << 8;
  if (invertColour) word |= 1u << 15;
  return word;
}

void TexelFilter::SetSettings(std::uint32_t word) {
  colourMode = std::int32_t((word >> 8) & 0x7fu);
  alphaMode = std::int32_t(word & 0x7fu);
  invertColour = (word >> 15) & 1u;
  invertAlpha = (word >> 7) & 1u;
}

// A double holds any 32-bit word exactly, so different words never compare equal as settings.
Engine3D::TriD_FilterSettings TexelFilter::GetSettings() { return {{0, double(GetSettingsWord())}}; }
