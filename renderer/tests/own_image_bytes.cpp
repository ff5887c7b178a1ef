/*
 * Builds images in the renderer's own format in memory for tests: two functions fill in a frame's
 * rectangle and raw pixels, and OwnImageBytes serialises any number of frames behind a 6-byte file
 * header.
 */
#include "own_image_bytes.h"

#include "renderer_fixture.h"

std::vector<std::uint8_t> OwnImageBytes(const std::vector<OwnFrame>& frames, std::uint16_t version) {
  ByteWriter w;
  w.BE16(version).BE32(static_cast<std::uint32_t>(frames.size()));
  for (const OwnFrame& f : frames) {
    w.BE32(0).Zeros(8).U8(f.bits).U8(f.bits <= 8 ? 1 : 0);
    w.BE16(std::uint16_t(f.top)).BE16(std::uint16_t(f.left)).BE16(std::uint16_t(f.bottom)).BE16(std::uint16_t(f.right));
    w.U8(f.compression).U8(f.alphaBits).BE32(static_cast<std::uint32_t>(f.data.size()));
    // The colour count is written as the caller set it, not derived from the palette, so the
    // caller has to keep the two in step.
    w.BE16(f.colours).BE16(f.background);
    for (std::uint8_t b : f.palette) w.U8(b);
    for (std::uint8_t b : f.data) w.U8(b);
  }
  return w.Bytes();
}

OwnFrame RGBFrame(std::int16_t w, std::int16_t h, std::uint8_t tag) {
  OwnFrame f;
  f.bottom = h;
  f.right = w;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      f.data.push_back(tag);
      f.data.push_back(std::uint8_t(x));
      f.data.push_back(std::uint8_t(y));
    }
  return f;
}

OwnFrame ARGBFrame(std::int16_t w, std::int16_t h,
                   const std::function<std::array<std::uint8_t, 4>(int x, int y)>& texel) {
  OwnFrame f;
  f.alphaBits = 8;
  f.bottom = h;
  f.right = w;
  for (int row = 0; row < h; ++row)  // stored from the top
    for (int x = 0; x < w; ++x) {
      // Texel rows count from the bottom: with h = 4, stored row 0 asks for y = 3.
      const std::array<std::uint8_t, 4> p = texel(x, h - 1 - row);
      f.data.insert(f.data.end(), p.begin(), p.end());
    }
  return f;
}
