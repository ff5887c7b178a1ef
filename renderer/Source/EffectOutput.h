#pragma once
// The link to the effect-output receiver, which takes the rendered fields
// for an outside effects program: the library "EffectOutput.so" of the
// renderer's plug-in folder ("TW Shaders" in the renderer folder, else
// beside the program), loaded for the job and closed at its end.  Without
// one, starting fails and the header reading reports that as it does any
// failed start.
#include <cstdint>

// Loads the receiver and starts it with the effect-settings block; 0 when
// there is none, it lacks an entry, or it refused (it is closed again).
std::int32_t InitializeEffect(const unsigned char* settings, std::uint32_t size);
// Hands one field record to the receiver and answers its result; 0 when
// there is none.  A receiver that lets an exception out has failed the
// field: reported as 'CTRL' 15, the abort flag set.
std::int32_t ProcessField(const void* field);
// Hands one row of live channels over, the same way.
std::int32_t ProcessEffectRow(const void* channels);
// Whether a receiver is started.
bool EffectReceiverStarted();
// End the receiver (done, or abort) and close it.
void EffectDone();
void AbortEffect();
