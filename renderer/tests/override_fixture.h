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
#include "record_bodies.h"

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
