#pragma once
// A reader of the suite's own image files written independently of the
// renderer's codecs: frames found by their lengths, pixels decoded from the
// own packet convention.
#include <cstdint>
#include <string>
#include <vector>

struct OwnImageFrame {
  std::int64_t offset = 0;  // of the frame header
  float time = 0;
  std::int16_t rect[4] = {0, 0, 0, 0};  // top, left, bottom, right
  std::uint8_t bits = 0, kind = 0, compression = 0, alphaBits = 0;
  std::uint32_t length = 0;
  std::uint16_t colours = 0, background = 0;
  std::vector<std::uint8_t> colourBlock;  // after the count and the background index
  // One value per stored unit: bytes (1 and 8 bits), 16-bit values, pixel
  // words (bytes alpha, red, green, blue in memory; alpha 255 for 24 bits)
  // or depth bits.
  std::vector<std::uint32_t> values;
  bool whole = false;  // its data lies inside the file and decodes to its rows
  int Width() const { return rect[3] - rect[1]; }
  int Height() const { return rect[2] - rect[0]; }
};

struct OwnImageFile {
  std::int16_t code = 0;
  std::uint32_t count = 0;
  std::vector<OwnImageFrame> frames;  // whole frames, then at most one torn one
  std::int64_t end = 0;               // where the last whole frame ends
  std::int64_t size = 0;
};

OwnImageFile ReadOwnImage(const std::vector<std::uint8_t>& bytes);
OwnImageFile ReadOwnImageFile(const std::string& path);

// A pixel word from its bytes, and its bytes.
std::uint32_t PixelWord(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b);
std::vector<std::uint8_t> PixelBytes(std::uint32_t word);
