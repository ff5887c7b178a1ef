#pragma once
// An in-process host for the cloth plug-in: it answers the callbacks the
// shell makes over a scene of one plug-in element and its child groups,
// keeps each instance's data block, counts host memory and records what
// the plug-in adds.  The host-API functions the plug-in calls are defined
// here too (so the kit binds to them), counting resource-file opens.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugins/abi/plugin_records.h"

struct TestVertex {
  double position[3] = {};
  double normal[3] = {};
  double blur[3] = {};
  double texture[3] = {};
  std::uint8_t colour[4] = {255, 255, 255, 255};
};
struct TestFace {
  std::int16_t count = 3;
  std::int32_t index[4] = {};
  std::uint8_t colour[4] = {255, 10, 20, 30};
};
struct TestGroup {
  PlugInObjectId id = 0;
  std::uint32_t flags = 0;
  std::vector<TestVertex> vertices;
  std::vector<TestFace> faces;
  std::vector<std::vector<std::uint8_t>> weightMaps;
};
struct TestObject {
  PlugInObjectId id = 0;
  std::uint32_t kind = 0;
  std::string name;
  PlugInObjectId parent = 0;
  std::uint32_t flags = 0;
};

struct TestHost {
  TestHost();
  ~TestHost();

  // The scene: the plug-in element's own group (GETG 0) and its children.
  PlugInObjectId ownGroup = 1000;
  std::vector<TestGroup> children;
  std::vector<TestObject> objects;  // 'UOBJ'
  std::map<PlugInObjectId, std::array<double, 16>> objectTransforms;  // 'TOBJ'; others refused
  std::uint32_t kind = kHostKindAnimator;
  bool refuseAloc = false;
  bool refuseMmal = false;  // 'MMAL' answers -108
  std::int32_t refuseMmalAt = 0;  // the 'MMAL' number from which on every one answers -108 (0: none)
  std::int32_t failUobjAt = 0;  // the 'UOBJ' number that fails (0: none)
  // Run when the plug-in sends 'RSET': code that needs an open call.
  std::function<void()> onReset;
  // Answers of the test's own, before the host's: the callback's result.
  std::map<std::uint32_t, std::function<std::int32_t(void* block)>> answers;

  // What the plug-in did.
  std::map<std::uint32_t, int> calls;
  std::vector<HostAddVertexBlock> addedVertices;
  std::vector<HostAddFaceBlock> addedFaces;
  std::int64_t allocatedBytes = 0, largestAllocation = 0;
  int allocations = 0, frees = 0;
  int liveBlocks() const { return int(live.size()); }

  // One plug-in instance: its refcon and data block.
  struct Instance {
    std::vector<std::uint8_t> data;
    bool hasData = false;
  };
  Instance& NewInstance();
  // Calls Main with a record of the selector's type for the instance.
  std::int32_t Call(Instance& instance, std::uint32_t selector);
  std::int32_t CallRecord(Instance& instance, std::uint32_t selector, void* record, std::uint32_t size);

  static TestHost* current;
  std::map<void*, std::int64_t> live;
  std::vector<Instance*> instances;
  std::vector<void*> instanceBlocks;  // host-owned copies handed to the plug-in
};

// Runs f inside an open call of a fresh instance (its 'INTF', at 'RSET').
void RunInCall(TestHost& host, const std::function<void()>& f);

// Resource-file opens through the host API (TW_OpenResourceFile).
int TestResourceOpens();

// The files the plug-in opens as host streams, by name (one folder), the
// streams open now, and the bytes writes may still move (negative: no
// limit; a write past it fails and moves nothing).
std::map<std::string, std::vector<std::uint8_t>>& TestFiles();
int TestOpenStreams();
// Directory references made and not yet destroyed.
int TestLiveDirectories();
void SetTestFileWriteBudget(std::int64_t bytes);

// Fixtures.
TestGroup CubeGroup(PlugInObjectId id);    // 24 vertices, 4 per face, flat normals, UVs
TestGroup GridGroup(PlugInObjectId id, int n);  // n x n vertices, weight maps 1 and 2
TestGroup MixedGroup(PlugInObjectId id);   // a point, a line, a triangle, a quad
