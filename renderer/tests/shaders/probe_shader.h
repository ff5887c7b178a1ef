#pragma once
// The test shader's parameter data and the record of what it saw, shared by
// the shader library and the tests.  The parameter data is native-order
// memory; the probe pointer, when not null, is the test's own record.
#include <atomic>
#include <cstdint>

#include "plugins/abi/plugin_records.h"

// What the shader does in TWShaderShade besides returning its results.
enum ProbeMode : std::uint32_t {
  kProbePlain = 0,
  kProbeCastRay = 1,       // returns the colour of a ray cast from its point
  kProbeMeet = 2,          // waits (up to a time-out) for a second thread inside the call
  kProbeGraph = 3,         // returns the grey of its custom graph at 0.25, through the host's TW_GraphDataRequest
  kProbeDirection = 4,     // returns its point (a sky direction) as its colour
  kProbeVertex = 5,        // reads a vertex through the model callback: grey by its distance from the eye
  kProbeLights = 6,        // returns the diffuse light of the lights at its point, through the host's light loop
  kProbeHighlight = 7,     // adds as its second colour the light of the lights giving it highlights, by their cosine
};

struct ProbeRecord {
  std::atomic<std::int32_t> informationCalls{0};
  std::atomic<std::int32_t> initializeCalls{0};
  std::atomic<std::int32_t> finishCalls{0};
  std::atomic<std::int32_t> shadeCalls{0};
  std::atomic<std::int32_t> hostInfoCalls{0};
  std::atomic<std::int32_t> fillCalls{0};
  void* fillConnection = nullptr;
  float* fillSurface = nullptr;
  std::atomic<std::int32_t> inside{0};
  std::atomic<std::int32_t> mostInside{0};
  std::atomic<bool> met{false};
  // Of the last call (meaningful on one thread).
  std::uint32_t flags = 0;
  std::uint32_t needs = 0;
  float point[3] = {0, 0, 0};
  float neighbourX[3] = {0, 0, 0};
  float footprint[3] = {0, 0, 0};
  float scalarOnEntry = 0;
  void* sample = nullptr;
  std::int32_t hostVersion = 0;
  ShaderHostInformation host{};
  std::int32_t dataSize = 0;
  void* pluginData = nullptr;
  float rayColour[3] = {0, 0, 0};
  double rayDistance = -1;
  // Of kProbeVertex: the callback's answers and the vertex's position.
  std::int32_t vertexResult = 1;
  double vertexPosition[3] = {0, 0, 0};
};

struct ProbeParameters {
  std::uint32_t needs = 0;
  std::uint32_t flags = 0;
  std::int32_t initializeResult = 0;
  std::uint32_t mode = kProbePlain;
  float scalar = 0;
  float colour[3] = {0, 0, 0};
  float added[3] = {0, 0, 0};
  float added2[3] = {0, 0, 0};
  float added3[3] = {0, 0, 0};
  float coverage = 0;
  float mapColour[3] = {0, 0, 0};
  float bump[3] = {0, 0, 0};
  float displacement[3] = {0, 0, 0};
  float rayDirection[3] = {0, 0, -1};  // of kProbeCastRay, from the point
  std::uint32_t customSlot = 0;        // of kProbeGraph: where the data holds its graph (widened slot)
  // Of kProbeVertex: the vertex (0 the first corner of the facet being
  // shaded, n the group's vertex n), the distance shaded white, and where the
  // sample (opaque to real shaders) holds its group and facet pointers.
  std::uint32_t vertexNumber = 0;
  float whiteDistance = 1;
  std::uint32_t sampleGroupOffset = 0;
  std::uint32_t sampleFacetOffset = 0;
  ProbeRecord* probe = nullptr;
  void* custom = nullptr;              // the graph, taken from the slot by TWShaderInitialize
};
