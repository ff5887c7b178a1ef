#pragma once
// Stand-ins for services of render stages that are not built yet.  Each
// goes when its stage lands with the real function.
#include <cstdint>
#include <vector>

struct GroupRec;

// The surface shading functions: CalcShade adds the diffuse colour times the
// opacity word to the sample's colour and, as the real one does, changes the
// block it is given (the opacity word halved, the diffuse colour cleared).
struct ShadingDouble {
  int calcShadeCalls = 0;
  int fogCalls = 0;
  int glowCalls = 0;
};
extern ShadingDouble gShading;

// The camera's frame number.
extern std::int32_t gCameraFrameNumber;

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

// The FACT reader's facet entries and the plug-in vertex blur: BreakFacet
// appends the template as it stands with `corners` vertices; PointBlurFacet
// turns a point into a streak whose second corner is a new coordinate, a
// copy of the first with x moved by 1; BlurPluginVertex counts its calls.
struct FacetEntryDouble {
  int breakCalls = 0;
  int streaks = 0;
  int blurCalls = 0;
};
extern FacetEntryDouble gFacetEntries;
