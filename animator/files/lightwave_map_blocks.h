#pragma once
// The settings blocks of a LightWave-style map FORM of an object file, as
// its pending import keeps them: the surface texture ('LWMP'), procedural
// ('LWSS') and reflection ('LWRM') blocks, with the values a block the
// reader makes holds, and their big-endian form.
#include <cstddef>
#include <cstdint>
#include <vector>

// The surface texture settings ('LWMP'), with the values a block made by
// the reader holds.
struct LightWaveSurfaceBlock {
  float size[3] = {1, 1, 1};
  float centre[3] = {};
  float falloff[3] = {};
  float velocity[3] = {};
  float bumpAmplitude = 0;
  std::uint8_t colour[4] = {255, 0, 0, 0};
  std::int32_t textureType = 0;  // 1 and 5 planar, 2 cylindrical, 3 spherical, 4 cubic
  std::uint32_t textureFlags = 0;  // bits 0-2 axis x, y, z; 3 world; 4 negative; 5 blending; 6 antialiasing; 7 option
  float value = 0;
  std::int32_t wrap[2] = {2, 2};  // width, height: 0 black, 1 clamp, 2 repeat, 3 mirror
  float opacity = 1;
  float wrapAmount[2] = {};
  std::int32_t sequenceFirst = 0;
  std::uint32_t sequenceFlags = 0;  // bit 0: loop
  std::int32_t sequenceLimit = 0;
};

// A procedural texture's parameters ('LWSS'): at most twenty pairs of a type
// (1 integer, 2 real) and a value word.
struct LightWaveProceduralBlock {
  static constexpr std::int32_t kMaxPairs = 20;
  std::uint32_t word = 1;
  std::int32_t count = 0;
  std::uint32_t types[kMaxPairs] = {};
  std::uint32_t values[kMaxPairs] = {};
};

// The reflection options ('LWRM').
struct LightWaveReflectionBlock {
  std::int32_t option = 3;
  float seamAngle = 0;
};

// The blocks in their big-endian stream form, and back: an empty form is no
// block; a short one keeps the defaults of the fields it lacks, and so does
// a real field that is not a finite number.
std::vector<std::uint8_t> LightWaveEncode(const LightWaveSurfaceBlock& block);
std::vector<std::uint8_t> LightWaveEncode(const LightWaveProceduralBlock& block);
std::vector<std::uint8_t> LightWaveEncode(const LightWaveReflectionBlock& block);
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveSurfaceBlock* out);
// The count is kept to 0..20, whatever the bytes say.
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveProceduralBlock* out);
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveReflectionBlock* out);

// The block sizes of the stream form.
inline constexpr std::size_t kLightWaveSurfaceBytes = 100;
inline constexpr std::size_t kLightWaveProceduralBytes = 168;
inline constexpr std::size_t kLightWaveReflectionBytes = 8;
