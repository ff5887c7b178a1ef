#pragma once
// A host for the image grains plug-in in tests: loads the built module,
// answers its callbacks as the program does, checks every block's size,
// numbers the vertices it is given as told, and keeps the generated mesh.
// The test program defines the host API itself (streams, files, dialogs
// on the headless backend), with a scratch folder as the plug-in's home.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "plugins/abi/plugin_records.h"
#include "plugins/grains/record/grains_params.h"
#include "plugins/grains/source/grains_state.h"

namespace grains_test {

namespace fs = std::filesystem;

struct Vertex {
  std::int32_t number;
  double position[3], normal[3], positionAgain[3], texture[3];
  std::uint8_t colour[4];
};
struct Face {
  int count;
  std::int32_t index[4];  // as sent
  std::uint8_t colour[4];
};
struct ChildVertex {
  double position[3], normal[3];
  std::uint8_t colour[4];
};
struct ChildFace {
  std::int16_t count;
  std::int32_t index[4];
  std::uint8_t colour[4];
};

class GrainsHost {
 public:
  explicit GrainsHost(const char* plugin = TIDWELL_64_PLUGIN);
  ~GrainsHost();

  std::int32_t Call(std::uint32_t selector, void* record, std::uint32_t size);
  template <class T>
  std::int32_t Call(std::uint32_t selector, T& record, std::uint32_t size = sizeof(T)) {
    FillHeader(&record);
    return Call(selector, &record, size);
  }
  void FillHeader(void* record);
  std::int32_t Init();
  // 'SETM' for the frame with identity matrices unless given.
  std::int32_t SetModel(std::int32_t frame, const double (*matrices)[16] = nullptr);
  // 'GENM' with the group count; the mesh is cleared first.
  std::int32_t Generate(std::int32_t groups = 0, std::uint32_t flags = 0);
  // Settings with the image file's name, then 'SETM' for the frame.
  ImageGrainsParams& P() { return *reinterpret_cast<ImageGrainsParams*>(data.data()); }
  ImageGrainsWork& W() { return *reinterpret_cast<ImageGrainsWork*>(second.data()); }

  std::vector<unsigned char> data, second;
  bool dataPresent = false, secondPresent = false;
  // Vertex numbers the host answers: step, 2 step, 3 step ...
  std::int32_t vertexStep = 1;
  // Refuse the n-th (1-based) call of a code with the answer; n 0: every one.
  struct Refusal {
    std::uint32_t code;
    int nth;
    std::int32_t answer;
  };
  std::vector<Refusal> refusals;
  // The first child group 'GETG' 1 answers; none when childMissing.
  bool childMissing = true;
  std::vector<ChildVertex> childVertices;
  std::vector<ChildFace> childFaces;

  std::vector<std::uint32_t> codes;
  std::vector<Vertex> vertices;
  std::vector<Face> faces;
  // The generated vertex a face corner names, or -1.
  int VertexOf(std::int32_t number) const;
  int Count(std::uint32_t code) const;
  void ClearRecords() { codes.clear(); }

  std::int32_t Answer(std::uint32_t code, std::uint32_t size, void* block);

 private:
  void* library_ = nullptr;
  PlugInEntryProc main_ = nullptr;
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
