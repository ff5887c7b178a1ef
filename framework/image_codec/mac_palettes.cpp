/*
 * Builds the two icon colour tables once, on first use, and hands out references to them. The icon
 * decoder looks entries up by index and the encoder searches for the nearest one, so the order of
 * entries is part of the stored format.
 */
#include "framework/image_codec/mac_palettes.h"

#include "base/movie/mov_decoded_image.h"

const std::array<std::uint32_t, 256>& FWIconPalette256() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    constexpr std::uint8_t cube[6] = {255, 204, 153, 102, 51, 0};
    constexpr std::uint8_t ramp[10] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    int i = 0;
    // Blue varies fastest: entry 36 * r + 6 * g + b. The limit of 215 leaves out the cube's last
    // colour, black, which is placed at 255.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b)
          if (i < 215) t[std::size_t(i++)] = FWPackARGB(255, cube[r], cube[g], cube[b]);
    // Four ramps of ten fill entries 215 to 254.
    for (int k = 0; k < 10; ++k) {
      t[std::size_t(215 + k)] = FWPackARGB(255, ramp[k], 0, 0);
      t[std::size_t(225 + k)] = FWPackARGB(255, 0, ramp[k], 0);
      t[std::size_t(235 + k)] = FWPackARGB(255, 0, 0, ramp[k]);
      t[std::size_t(245 + k)] = FWPackARGB(255, ramp[k], ramp[k], ramp[k]);
    }
    t[255] = FWPackARGB(255, 0, 0, 0);
    return t;
  }();
  return table;
}

const std::array<std::uint32_t, 16>& FWIconPalette16() {
  static const std::array<std::uint32_t, 16> table{
      0xFF000000, 0xFFFCF305, 0xFFFF6402, 0xFFDD0806, 0xFFF20884, 0xFF460041, 0xFF0000D4, 0xFF02ABEA,
      0xFF1FB714, 0xFF006411, 0xFF562C05, 0xFF90713A, 0xFFC0C0C0, 0xFF808080, 0xFF404040, 0xFF000000};
  return table;
}
