#include "animator/interchange/shockwave/shockwave_texture_image.h"

#include <cstring>
#include <new>

#include "animator/interchange/shockwave/shockwave_engine_exception.h"

namespace {

constexpr std::uint64_t kMaxTextureBytes = 1ull << 30;

}  // namespace

std::uint32_t ShockWaveTargetSize(const ShockWaveSettings& settings) {
  switch (settings.textureSizeChoice) {
    case 0: return 128;
    case 1: return 256;
    case 2: return 512;
    case 3: return 1024;
    default: return std::uint32_t(std::max(settings.customTextureSize, 1));
  }
}

ShockWaveTextureSize ShockWaveTargetFor(std::uint32_t sourceWidth, std::uint32_t sourceHeight, std::uint32_t side) {
  ShockWaveTextureSize size{side, side};
  if (sourceWidth < side && sourceHeight < side) size = {sourceWidth, sourceHeight};
  // A custom size of 32768 would ask for 4 GiB in one piece.
  if (std::uint64_t(size.width) * size.height * 4 > kMaxTextureBytes) throw ShockWaveEngineX(U3D::kCodeOutOfMemory);
  return size;
}

std::vector<std::uint8_t> ShockWaveTexturePixels(const std::uint32_t* words, std::uint32_t width,
                                                 std::uint32_t height, std::size_t rowWords) {
  std::vector<std::uint8_t> rgba;
  try {
    rgba.resize(std::size_t(width) * height * 4);
  } catch (const std::bad_alloc&) {
    throw ShockWaveEngineX(U3D::kCodeOutOfMemory);
  }
  for (std::uint32_t r = 0; r < height; ++r) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(words + r * rowWords);
    std::uint8_t* to = &rgba[std::size_t(height - 1 - r) * width * 4];
    for (std::uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[2], to[1] = from[1], to[2] = from[0], to[3] = from[3];
    }
  }
  return rgba;
}

std::uint8_t ShockWaveGrey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  constexpr float kInverse = 1.0f / 255.0f;
  float sum = 0.299f * (float(r) * kInverse);
  sum = sum + 0.587f * (float(g) * kInverse);
  sum = sum + 0.114f * (float(b) * kInverse);
  return std::uint8_t(sum * 255.0f);
}

void ShockWaveApplyChannels(std::vector<std::uint8_t>& rgba, const ShockWaveChannelRule& rule) {
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    std::uint8_t* p = &rgba[i];
    if (rule.alphaMode == 2) {
      if (rule.invertAlpha) p[3] = std::uint8_t(255 - p[3]);
      p[0] = p[1] = p[2] = p[3];
      continue;
    }
    if (rule.invertColour)
      for (int c = 0; c < 3; ++c) p[c] = std::uint8_t(255 - p[c]);
    if (rule.grey) p[0] = p[1] = p[2] = ShockWaveGrey(p[0], p[1], p[2]);
    if (rule.alphaMode == 3 && rule.keepAlpha) {
      if (rule.invertAlpha) p[3] = std::uint8_t(255 - p[3]);
    } else {
      p[3] = 255;
    }
  }
}

void ShockWavePaintBorder(std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                          std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) return;
  const auto paint = [&](std::uint32_t x, std::uint32_t y) {
    std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
    p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
  };
  for (std::uint32_t x = 0; x < width; ++x) paint(x, 0), paint(x, height - 1);
  for (std::uint32_t y = 0; y < height; ++y) paint(0, y), paint(width - 1, y);
}
