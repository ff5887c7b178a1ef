#pragma once
// The image grains plug-in in the shared test host.  The test program
// defines the host API itself (streams, files, dialogs on the headless
// backend), with a scratch folder as the plug-in's home.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/grains/record/grains_params.h"
#include "plugins/grains/source/grains_state.h"
#include "plugins/kit/tests/host/plugin_test_host.h"

namespace grains_test {

namespace fs = std::filesystem;

using Vertex = plugin_test::MeshVertex;
using Face = plugin_test::MeshFace;
using plugin_test::ChildFace;
using plugin_test::ChildVertex;

// The shared test host on the grains plug-in, the home folder made empty
// first, the instance's blocks as the plug-in's records.
class GrainsHost : public plugin_test::PlugInTestHost {
 public:
  explicit GrainsHost(const char* plugin = TIDWELL_64_PLUGIN);

  ImageGrainsParams& P() { return *reinterpret_cast<ImageGrainsParams*>(data.data()); }
  ImageGrainsWork& W() { return *reinterpret_cast<ImageGrainsWork*>(second.data()); }
};

// The plug-in's home folder of the test (made empty for each test).
const fs::path& Home();

// A frame for the program's own image writer: pixels as alpha, red, green,
// blue words (depth 24 or 32), or bytes (depth 8).
struct ImageFrame {
  std::int32_t width, height, depth;
  std::vector<std::uint32_t> pixels;
};
ImageFrame Uniform(std::int32_t width, std::int32_t height, std::uint32_t argb, std::int32_t depth = 32);
// Writes the frames with the program's image engine into the home folder.
void WriteImage(const std::string& name, const std::vector<ImageFrame>& frames);

std::vector<std::uint8_t> ReadBytes(const fs::path& path);
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes);

// A frame made by hand: header fields and the coded data as given.
struct HandFrame {
  std::int16_t width, height;
  std::uint8_t bits = 24, runLength = 0, alphaBits = 0;
  std::vector<std::uint8_t> data;
  std::int64_t dataSize = -1;  // -1: the data's own size
};
std::vector<std::uint8_t> HandFile(const std::vector<HandFrame>& frames);

}  // namespace grains_test
