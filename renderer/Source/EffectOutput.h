#pragma once
// The link to the effect output component, which takes the rendered fields
// in place of image files.  This platform has no such component: starting it
// fails, and the header reading reports that as it does any failed start.
#include <cstdint>

// Starts the component with the effect-settings block; 0 when it failed.
std::int32_t InitializeEffect(const unsigned char* settings, std::uint32_t size);
// Hands one field record to the component; 0 when there is none.
std::int32_t ProcessField(const void* field);
void EffectDone();
void AbortEffect();
