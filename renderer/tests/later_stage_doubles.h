#pragma once
// Stand-ins for services of render stages that are not built yet.  Each
// goes when its stage lands with the real function.
#include <functional>

struct GroupRec;

// The override reader: counts its calls and applies a test's changes to the
// group instead of reading the control stream.
struct OverrideReaderDouble {
  int calls = 0;
  std::function<void(GroupRec*)> apply;
};
extern OverrideReaderDouble gOverrideReader;

// The surface shading functions: CalcShade adds the diffuse colour times the
// opacity word to the sample's colour and, as the real one does, changes the
// block it is given (the opacity word halved, the diffuse colour cleared).
struct ShadingDouble {
  int calcShadeCalls = 0;
  int fogCalls = 0;
  int glowCalls = 0;
};
extern ShadingDouble gShading;
