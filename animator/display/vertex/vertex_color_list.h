#pragma once
// Per-vertex colours of display meshes and primitives: one four-byte entry
// per vertex, either red, green, blue, alpha (encoding 1) or a shared-exponent
// colour stored as r, g, b, e (encoding 2).
#include <cstdint>
#include <vector>

struct VertexColorList {
  std::vector<std::uint32_t> colours;  // four bytes each, in memory order
  std::int32_t encoding = 1;

  // Encoding 1: (alpha, red, green, blue) scaled to 0..1; encoding 2:
  // (1, red, green, blue) decoded; other encodings leave out unchanged.
  // An index outside the list throws std::out_of_range.
  void GetColor(std::int32_t index, float out[4]) const;
  // The reverse, for an entry that exists (else std::out_of_range):
  // encoding 1 stores each channel x 255 truncated, held to 0..255;
  // encoding 2 packs red, green and blue in the shared-exponent form
  // GetColor reads (alpha is not kept); other encodings store nothing.
  void SetColor(std::int32_t index, float alpha, float red, float green, float blue);
};

// Model files ('CVRT') and the plug-in callbacks carry a colour as alpha,
// red, green, blue; an entry holds red, green, blue, alpha.
std::uint32_t VertexColourFromARGB(const std::uint8_t argb[4]);
void VertexColourToARGB(std::uint32_t entry, std::uint8_t argb[4]);
