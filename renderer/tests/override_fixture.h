#pragma once
// A control stream of group records for the tests of the override reader,
// the map set-up and the group set-up: the records after the header and the
// file-name table, and a frame-data block that by-reference bodies point into
// (held in memory, or left in the file).
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "geometry_fixture.h"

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

class OverrideTest : public GeometryTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // Opens the control stream on `records` (then an end marker when asked),
  // with the frame-data block and the file-name table of `files` (paths).
  void Open(const ByteWriter& records, bool endMarker = true);
  // Places a body in the frame-data block; the negative length word that
  // refers to it.
  std::int32_t Shared(const std::vector<std::uint8_t>& body);
  // Places bytes (a length word of one's own first) in the block.
  std::int32_t SharedRaw(const std::vector<std::uint8_t>& bytes);
  // Closes the stream of an earlier Open, for a test that opens another.
  void Close();
  // A file for the table; its index.
  std::int32_t File(const std::string& name, const std::vector<std::uint8_t>& bytes = {1});

  bool frameDataInMemory_ = true;
  ByteWriter frameData_;
  std::vector<std::string> files_;
};
