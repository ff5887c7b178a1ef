#pragma once
// Maps an object file gives in the terms of the LightWave object format:
// the settings blocks its FORMs carry, and their conversion into the map's
// own image or shader, role, projection, placement, sizes and animation
// once the image and the owner's size are known.
#include <cstdint>
#include <vector>

#include "animator/materials/maps/map_import_caches.h"
#include "animator/scene/map_record.h"

struct MapImportFolders;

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
// block; a short one keeps the defaults of the fields it lacks.
std::vector<std::uint8_t> LightWaveEncode(const LightWaveSurfaceBlock& block);
std::vector<std::uint8_t> LightWaveEncode(const LightWaveProceduralBlock& block);
std::vector<std::uint8_t> LightWaveEncode(const LightWaveReflectionBlock& block);
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveSurfaceBlock* out);
// The count is kept to 0..20, whatever the bytes say.
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveProceduralBlock* out);
bool LightWaveDecode(const std::vector<std::uint8_t>& bytes, LightWaveReflectionBlock* out);

// The conversion; true when completed (the caller then drops the step).
// A missing image or shader leaves the step pending.
bool MapImportApplyLightWave(MapRecord& map, LightWavePathCache& paths, ImageMergeCache& merges,
                             const MapImportFolders& folders, const double ownerCentre[3],
                             const double ownerExtents[3], double ownerRadius);
