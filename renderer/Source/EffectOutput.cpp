#include "renderer/Source/EffectOutput.h"

// No effect output component exists on this platform: starting one fails,
// so no field is ever handed over and there is nothing to end.
std::int32_t InitializeEffect(const unsigned char*, std::uint32_t) { return 0; }

std::int32_t ProcessField(const void*) { return 0; }

void EffectDone() {}

void AbortEffect() {}
