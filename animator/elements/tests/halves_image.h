#pragma once
// A 128 x 64 PNG, red on its left half and blue on its right: a stage's
// image whose lights on either side must take different colours.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/image_codec/png_file.h"

inline bool WriteRedBlueHalvesPng(const std::filesystem::path& path, std::string& error) {
  constexpr int kWidth = 128, kHeight = 64;
  std::vector<std::uint8_t> bgra(std::size_t(kWidth) * kHeight * 4);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = &bgra[(std::size_t(y) * kWidth + std::size_t(x)) * 4];
      const bool red = x < kWidth / 2;
      p[0] = red ? 0 : 255, p[1] = 0, p[2] = red ? 255 : 0, p[3] = 255;
    }
  return FWWritePngBGRA(path, bgra.data(), kWidth, kHeight, kWidth * 4, error);
}
