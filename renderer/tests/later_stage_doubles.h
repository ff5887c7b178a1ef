#pragma once
// Stand-ins for services of render stages that are not built yet.  Each
// goes when its stage lands with the real function.
#include <cstdint>
#include <functional>
#include <vector>

struct GroupRec;
struct UFFileRec;

// Shader instances: ShaderSetup appends a kind-4 attachment holding the words
// the group set-up reads, taken from `next`, and keeps what it was given;
// GetShaderGroupWords answers from the attachment.
struct ShaderDoubleWords {
  std::uint32_t channel = 2;
  std::uint32_t status = 0;
  std::uint32_t flags = 0;
  std::uint32_t modifyMask = 0;
};
struct ShaderSetupCall {
  GroupRec* group;
  std::uint32_t dataLength;
  std::vector<unsigned char> data;
  std::vector<unsigned char> relocation;  // the table's bytes, empty for none
  float extent[3];
  std::uint32_t blend;
};
struct ShaderDouble {
  ShaderDoubleWords next;
  std::vector<ShaderSetupCall> calls;
};
extern ShaderDouble gShaders;


// Samples of the background's image layers taken.
extern int gSampledLayers;
