#pragma once
// A host for a model plug-in in tests: loads the built module, answers its
// callbacks as the program does, checks every block's size and reference
// value, records each block, numbers the vertices it is given as told and
// keeps the generated mesh.  It defines no host API function, so a test
// program that defines those itself can link it.
#include <cstdint>
#include <map>
#include <vector>

#include "plugins/abi/plugin_records.h"

namespace plugin_test {

struct RecordedCall {
  std::uint32_t code;
  std::vector<unsigned char> block;
};

struct MeshVertex {
  std::int32_t number;  // as the host answered
  double position[3], normal[3], positionAgain[3], texture[3];
  std::uint32_t colour;  // the block's four bytes as one word
};
struct MeshFace {
  int count;
  std::int32_t index[4];  // as sent
  std::uint32_t colour;
};
// The first child group's mesh, which 'GETG' 1, 'GETV' and 'GETF' answer.
struct ChildVertex {
  double position[3], normal[3];
  std::uint8_t colour[4];
};
struct ChildFace {
  std::int16_t count;
  std::int32_t index[4];
  std::uint8_t colour[4];
};

class PlugInTestHost {
 public:
  explicit PlugInTestHost(const char* plugin);
  virtual ~PlugInTestHost();
  PlugInTestHost(const PlugInTestHost&) = delete;
  PlugInTestHost& operator=(const PlugInTestHost&) = delete;

  // The plug-in's entry with a record of the given size (a whole record of
  // type T, its header filled from the instance).
  std::int32_t Call(std::uint32_t selector, void* record, std::uint32_t size);
  template <class T>
  std::int32_t Call(std::uint32_t selector, T& record, std::uint32_t size = sizeof(T)) {
    FillHeader(&record);
    return Call(selector, &record, size);
  }
  void FillHeader(void* record);
  std::int32_t Init();
  // 'SETM' for the frame (at 30 a second) with identity matrices unless given.
  std::int32_t SetModel(std::int32_t frame = 0, const double (*matrices)[16] = nullptr);
  // 'GENM' with the group count; the mesh is cleared first.
  std::int32_t Generate(std::int32_t groups = 0, std::uint32_t flags = 0);

  // Instance blocks, owned here like the program's.
  std::vector<unsigned char> data, second;
  bool dataPresent = false, secondPresent = false;
  // Answers.
  std::uint32_t hostKind = kHostKindAnimator;
  // Vertex numbers the host answers: step, 2 step, 3 step ...
  std::int32_t vertexStep = 1;
  // Refuse the n-th (1-based) call of a code with the answer; n 0: every one.
  struct Refusal {
    std::uint32_t code;
    int nth;
    std::int32_t answer;
  };
  std::vector<Refusal> refusals;
  // What 'GCHN' answers for each handle; 'SCHN' stores here.
  std::map<std::int32_t, std::vector<unsigned char>> channelValues;
  // The starting value each 'ACHN' declared (8 bytes), by tag.
  std::map<std::int32_t, std::vector<unsigned char>> declaredValues;
  // The first child group; 'GETG' 1 finds none while childMissing.
  bool childMissing = true;
  std::vector<ChildVertex> childVertices;
  std::vector<ChildFace> childFaces;

  // Large meshes: 'ADDV' and 'ADDF' are checked and counted, not kept.
  bool countGeometryOnly = false;
  std::int32_t countedVertices = 0;

  std::vector<RecordedCall> calls;
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
  std::uint32_t groupFlags = 0;
  int groups = 0;
  std::int64_t liveBlocks = 0;

  // The generated vertex a face corner names, or -1.
  int VertexOf(std::int32_t number) const;
  int Count(std::uint32_t code) const;
  std::vector<std::uint32_t> Codes() const;
  void ClearRecords();

  std::int32_t Answer(std::uint32_t code, std::uint32_t size, void* block);

 protected:
  // A host of a scene of its own answers further codes here, after the
  // block was recorded and the refusals applied; false leaves the code to
  // the shared answers.
  virtual bool AnswerMore(std::uint32_t code, void* block, std::int32_t& answer);

 private:
  std::int32_t AnswerMemory(std::uint32_t code, void* block);
  std::int32_t AnswerChild(std::uint32_t code, void* block);

  void* library_ = nullptr;
  PlugInEntryProc main_ = nullptr;
  std::map<std::uint32_t, int> seen_;
  std::vector<void*> blocks_;
};

}  // namespace plugin_test
