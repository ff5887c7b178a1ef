#pragma once
// A host for the shapes plug-in in tests: loads the built module, answers
// its callbacks as the program does, checks every block's size, records
// each block, and collects the generated mesh.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/abi/plugin_records.h"

struct RecordedCall {
  std::uint32_t code;
  std::vector<unsigned char> block;
};

struct MeshVertex {
  double position[3], normal[3], positionAgain[3], texture[3];
  std::uint32_t colour;
};
struct MeshFace {
  int count;
  std::int32_t index[4];
  std::uint32_t colour;
};

class RecordingHost {
 public:
  explicit RecordingHost(const char* plugin = nullptr);
  ~RecordingHost();

  // The plug-in's entry with a record of the given size (a whole record of
  // type T, its header filled from the instance).
  std::int32_t Call(std::uint32_t selector, void* record, std::uint32_t size);
  template <class T>
  std::int32_t Call(std::uint32_t selector, T& record, std::uint32_t size = sizeof(T)) {
    FillHeader(&record);
    return Call(selector, &record, size);
  }
  void FillHeader(void* record);
  // The usual start of an instance: 'INIT', 'SETM' with identity matrices.
  std::int32_t Start();
  std::int32_t Generate(std::uint32_t flags = 0);

  // Instance blocks, owned here like the program's.
  std::vector<unsigned char> data, second;
  bool dataPresent = false, secondPresent = false;
  // Answers.
  std::uint32_t hostKind = kHostKindAnimator;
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

  // Large meshes: 'ADDV' and 'ADDF' are checked and counted, not kept.
  bool countGeometryOnly = false;
  std::int32_t countedVertices = 0;

  std::vector<RecordedCall> calls;
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
  std::uint32_t groupFlags = 0;
  int groups = 0;
  std::int64_t liveBlocks = 0;

  int Count(std::uint32_t code) const;
  std::vector<std::uint32_t> Codes() const;
  void ClearRecords();

  std::int32_t Answer(std::uint32_t code, std::uint32_t size, void* block);

 private:
  void* library_ = nullptr;
  PlugInEntryProc main_ = nullptr;
  std::map<std::uint32_t, int> seen_;
  std::vector<void*> blocks_;
};
