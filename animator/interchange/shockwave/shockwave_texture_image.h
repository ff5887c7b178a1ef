#pragma once
// A texture map's image as a texture of the export: the target size, the
// pixels from the loaded buffer (rows bottom-up, R G B A), the alpha modes,
// and the border in the owner's colour.
#include <cstdint>
#include <vector>

#include "animator/files/shockwave_settings.h"

// The side of the square target of the settings' size choice.
std::uint32_t ShockWaveTargetSize(const ShockWaveSettings& settings);

struct ShockWaveTextureSize {
  std::uint32_t width = 0, height = 0;
};
// s x s, except a source narrower and lower than s keeps its size: small
// images are never enlarged.  A target of more than 2^30 bytes raises
// code 2 ("Out of memory") before anything is allocated.
ShockWaveTextureSize ShockWaveTargetFor(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side);

// Pixels of the buffer (32-bit words, `rowWords` apart, top row first) as
// the texture's RGBA rows from the bottom up: bytes (b0, b1, b2, b3) of a
// word in memory become (b2, b1, b0, b3).
std::vector<std::uint8_t> ShockWaveTexturePixels(const std::uint32_t* words, std::uint32_t width,
                                                 std::uint32_t height, std::size_t rowWords);

// The bits of the map's flag words the channel rules read.
struct ShockWaveChannelRule {
  std::int32_t alphaMode = 1;  // 1 colour, 2 alpha as grey, 3 colour with its alpha
  bool invertColour = false;
  bool invertAlpha = false;
  bool grey = false;
  bool keepAlpha = false;
};
void ShockWaveApplyChannels(std::vector<std::uint8_t>& rgba, const ShockWaveChannelRule& rule);
// The integer part of the weighted sum, its partial sums in single precision.
std::uint8_t ShockWaveGrey(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The first and last rows and columns in (r, g, b), opaque.
void ShockWavePaintBorder(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                          std::uint8_t r, std::uint8_t g, std::uint8_t b);
