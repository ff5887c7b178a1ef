#pragma once
// Bodies of the control file's group and map records, as the tests write
// them: big-endian values, 'GIMN', 'GBMN', 'TMMN' and 'TMAP' bodies and the
// inline record around a body.
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/Source/RenderScene.h"
#include "renderer_fixture.h"

// Big-endian writers of the values the records hold.
ByteWriter& Double(ByteWriter& w, double v);
ByteWriter& Real(ByteWriter& w, float v);
// A counted-string field of 32 bytes.
ByteWriter& Name(ByteWriter& w, const std::string& s);

// Bodies of the short records (doubles and floats): 'GIMN' with a matrix,
// info flags and the six extents; 'GBMN' with its flags word and matrix.
std::vector<std::uint8_t> GIMNBody(const Matrix4& m, std::uint32_t infoFlags, const float extents[6] = nullptr);
std::vector<std::uint8_t> GBMNBody(std::uint32_t flags, float parameter, const Matrix4& m);

// A 'TMMN' body: the fields the map set-up reads.
struct MapFields {
  std::uint16_t flags = 0x0804;  // new-style mode word, interpolated
  std::uint16_t mode = 2;        // channel 2
  std::int16_t projection = 0;
  Matrix4 matrix = kIdentityMatrix4;
  std::int16_t rect[4] = {0, 0, 100, 200};  // top, left, bottom, right
  float centre[3] = {0, 0, 0};
  float scale[3] = {1, 1, 1};
  std::int32_t fileIndex = 0;
  float value = 1;
  std::int32_t frameIndex = 1;
  float minBlur = 1;
  std::uint16_t blurSamples = 0;
};
std::vector<std::uint8_t> TMMNBody(const MapFields& f);
// The full 'TMAP' body (988 bytes, extended reals).
std::vector<std::uint8_t> TMAPBody(const MapFields& f);

// An inline record: tag, length word, body.
void Inline(ByteWriter& w, const char (&tag)[5], const std::vector<std::uint8_t>& body);
