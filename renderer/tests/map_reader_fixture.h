#pragma once
// Tests of the map picture readers: fixture files, file records released
// after the test, and the pixels that independent decoders give.
#include <cstdint>
#include <string>
#include <vector>

#include "renderer_fixture.h"

struct ImfRgba;

using ByteVector = std::vector<std::uint8_t>;

// A decoded picture: width x height pixels of `channels` bytes.
struct DecodedPicture {
  std::int32_t width = 0, height = 0, channels = 0;
  ByteVector pixels;
};

class MapReaderTest : public RendererTest {
 protected:
  void TearDown() override;

  static std::string Fixture(const std::string& name);
  // A file record of the path, released after the test.
  UFFileRec* File(const std::string& path);
  // Writes the bytes into the home folder under that name; its path.
  std::string Write(const std::string& name, const ByteVector& bytes);
  static ByteVector FixtureBytes(const std::string& name);

  static bool HaveTool(const std::string& name);
  // The standard output of a shell command; empty when it failed.
  static ByteVector ToolOutput(const std::string& command);
  // ImageMagick's reading of the file as 8-bit RGBA.
  static DecodedPicture ConvertRGBA(const std::string& path);
  // A binary PGM or PPM as netpbm and djpeg write them, in 8-bit levels.
  static DecodedPicture ParsePNM(const ByteVector& bytes);

 private:
  std::vector<UFFileRec*> files_;
};

// The JPEG with its frame header (Huffman or arithmetic codes) saying width x height.
ByteVector JPEGClaimingSize(ByteVector jpeg, int width, int height);
// Sample c of pixel (x, y) of a width x height test picture: ramps across,
// down and along the diagonal.
std::uint8_t JPEGPatternSample(int x, int y, int c, int width, int height);
// The test picture coded by libjpeg with arithmetic codes at the highest
// quality, grey (1 component) or RGB (3), sequential or progressive.
ByteVector ArithmeticJPEG(int width, int height, int components, bool progressive);

// Half RGBA pixels of a test picture: pixel (x, y) of the data window has
// red x + 1, green y + 1, blue 0.5 and alpha (x + y) / 8.
std::vector<ImfRgba> EXRPattern(int w, int h);
// Writes the pattern through OpenEXR's writer, with the data window at (x0,
// y0) and ZIP compression unless another is given.
bool WriteEXR(const std::string& path, int w, int h, int x0, int y0, bool alpha, int compression = -1);
