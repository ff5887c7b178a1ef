#pragma once
// Map pictures in the renderer's own image format, as bytes.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// One frame of an own-format image.
struct OwnFrame {
  std::uint8_t bits = 24;
  std::uint8_t alphaBits = 0;
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<std::uint8_t> palette;  // red, green, blue per colour
  std::uint16_t colours = 0;
  std::uint16_t background = 0;
  std::uint8_t compression = 0;
  std::vector<std::uint8_t> data;  // pixel data as stored
};

std::vector<std::uint8_t> OwnImageBytes(const std::vector<OwnFrame>& frames, std::uint16_t version = 5);
// A 24-bit frame of w x h pixels whose red is the frame's tag, green x and blue y.
OwnFrame RGBFrame(std::int16_t w, std::int16_t h, std::uint8_t tag);
// A 32-bit frame of w x h pixels with an alpha channel; texel(x, y) gives
// alpha, red, green, blue of the map's texel (x, y), rows counting upward
// from the picture's bottom as the map reads them.
OwnFrame ARGBFrame(std::int16_t w, std::int16_t h,
                   const std::function<std::array<std::uint8_t, 4>(int x, int y)>& texel);
