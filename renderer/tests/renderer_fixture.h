#pragma once
// A clean renderer state for each test: error state cleared, a fresh memory
// budget, the file layer's home folder in a scratch folder.  Everything left
// on the general and temporary lists is released afterwards, and the render
// scene that pointed into them is cleared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

// Whether the status stage refreshed its free-memory item in the test's job
// record since the last call.
bool FreeMemoryInfoUpdated();

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Scratch folder and home folder, each ending with '/'.
  const std::string& Scratch() const { return scratch_; }
  const std::string& Home() const { return home_; }

  static void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
  static std::vector<std::uint8_t> ReadBytes(const std::string& path);
  static bool Exists(const std::string& path);

  static UEErrorRecord Error();
  // The recorded error's module tag and code, e.g. "BFIO 6".
  static std::string ErrorId();
  static std::string ErrorText();

 private:
  std::string scratch_;
  std::string home_;
};

// The lines of a text file a test plug-in wrote; none when it is missing.
std::vector<std::string> ReadLines(const std::string& path);

// Bytes of a big-endian test file, built up value by value.
class ByteWriter {
 public:
  ByteWriter& U8(std::uint8_t v);
  ByteWriter& BE16(std::uint16_t v);
  ByteWriter& BE32(std::uint32_t v);
  ByteWriter& BE64(std::uint64_t v);
  ByteWriter& F32(float v);
  ByteWriter& F64(double v);
  ByteWriter& Append(const std::vector<std::uint8_t>& bytes);
  ByteWriter& Text(const std::string& s);
  ByteWriter& Zeros(std::size_t n);
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};
