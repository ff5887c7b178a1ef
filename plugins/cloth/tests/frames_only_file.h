#pragma once
// A baked frame file of the given frame numbers and no meshes: 'HEAD', then
// one 'FRAM' per frame holding only its 'FTIM' (big-endian, as stored).
#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> FramesOnlyFile(const std::vector<std::int32_t>& frames) {
  std::vector<std::uint8_t> out;
  const auto u32 = [&](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
  };
  const auto id = [&](const char* text) { out.insert(out.end(), text, text + 4); };
  id("HEAD"), u32(20), u32(0), u32(0x00010000);
  u32(0x3FA11111), u32(0x11111111);  // 1/30 of a second
  u32(1);
  for (std::int32_t frame : frames) {
    id("FRAM"), u32(28), id("HEAD");
    id("FTIM"), u32(16), id("FRAM"), u32(std::uint32_t(frame)), u32(0), u32(0);
  }
  return out;
}
