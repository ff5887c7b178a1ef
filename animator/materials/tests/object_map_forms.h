#pragma once
// The map FORMs of the object files the import tests write: a map with an
// import chunk after its own, and LightWave-style textures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animator/files/lightwave_map_blocks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/map_record.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace object_map_forms {

using object_file_test::Build;
using object_file_test::Bytes;
using object_file_test::Chunk;
using object_file_test::Form;

// A texture map FORM naming the image (a shader map's library), with the
// import chunk after the map's own chunks.
inline Bytes MapForm(std::int16_t projection, const std::string& image, Atlas::FourCC step, const Bytes& body) {
  MapRecord* map = MapRecordCreate(nullptr, 1, projection, 5, 3, nullptr);
  map->imageFile.SetSource(Atlas::FS_Locator(image.c_str()), false);
  if (projection == kProjectionShaderMap) map->imageFile.SetKind(Atlas::MakeFourCC("shlb"));
  Atlas::Strm_MemoryStream s;
  WriteMapRecord(s, ObjectMapFormType(1), *map);
  MapRecordFree(map);
  Bytes bytes(s.Data(), s.Data() + s.Size());
  Bytes chunk = Build([&](Atlas::Strm_Stream& c) { Chunk(c, step, body); });
  bytes.insert(bytes.end(), chunk.begin(), chunk.end());
  const std::uint32_t size = std::uint32_t(bytes.size() - 8);  // the FORM's size word, big-endian
  for (int i = 0; i < 4; ++i) bytes[std::size_t(4 + i)] = std::uint8_t(size >> (24 - 8 * i));
  return bytes;
}

inline Bytes Doubles(std::initializer_list<double> values) {
  return Build([&](Atlas::Strm_Stream& s) {
    for (double v : values) Atlas::Strm_WriteDouble(s, v);
  });
}

inline Bytes Name(const std::string& text) {
  Bytes b(text.begin(), text.end());
  b.push_back(0);
  return b;
}

// A LightWave-style texture FORM: its surface block, a procedural block when
// given, the image (or procedural) name under the image chunk and the alpha
// image's name.
inline Bytes LightWaveForm(Atlas::FourCC type, const LightWaveSurfaceBlock& surface, const std::string& image,
                           Atlas::FourCC imageChunk, const std::string& alpha = {},
                           const LightWaveProceduralBlock* procedural = nullptr) {
  return Build([&](Atlas::Strm_Stream& s) {
    Form(s, type, [&] {
      Chunk(s, Atlas::MakeFourCC("LWMP"), LightWaveEncode(surface));
      if (procedural) Chunk(s, Atlas::MakeFourCC("LWSS"), LightWaveEncode(*procedural));
      Chunk(s, imageChunk, Name(image));
      if (!alpha.empty()) Chunk(s, Atlas::MakeFourCC("LWNA"), Name(alpha));
    });
  });
}

// A procedural texture's one real parameter.
inline LightWaveProceduralBlock OneRealParameter(float value) {
  LightWaveProceduralBlock procedural;
  procedural.count = 1;
  procedural.types[0] = 2;
  std::memcpy(&procedural.values[0], &value, 4);
  return procedural;
}

// The fixtures' colour texture: planar on the y axis, sizes (2, 4, 6); on
// an image 100 wide and 50 high it becomes a flat map of sizes per pixel,
// turned to face the axis.
inline LightWaveSurfaceBlock PlanarOnTheYAxis() {
  LightWaveSurfaceBlock planar;
  planar.textureType = 1;
  planar.textureFlags = 1u << 1;
  planar.size[0] = 2, planar.size[1] = 4, planar.size[2] = 6;
  return planar;
}
inline void ExpectPlanarOnTheYAxisOf100By50(const MapRecord& colour) {
  EXPECT_EQ(colour.projection, 1);
  EXPECT_DOUBLE_EQ(colour.params.doubles[0], 2.0 / 100);
  EXPECT_DOUBLE_EQ(colour.params.doubles[1], 6.0 / 50);
  EXPECT_DOUBLE_EQ(colour.params.doubles[2], 4.0 / 100);
  EXPECT_EQ(colour.rotation[0], -90);
}

}  // namespace object_map_forms
