#pragma once
// The element's "SubSteps" animation channel, which carries the tag's
// substep count.  A host refusing a channel call is never reported: the
// count stays as the tag has it.
#include <cstdint>

class CVeltrixTag;

// 'ICHN': declares the channel with the current count; its id, or 0 when
// the host refuses.
void RegisterSubStepsChannel(CVeltrixTag& tag);
// 'LCHN': the channel's value at the current frame becomes the count; the
// tag is stored either way.
void LoadSubStepsChannel(CVeltrixTag& tag);
// Sends the tag's substep count to its channel for the current frame.
void StoreSubStepsChannel(CVeltrixTag& tag);

// The count the engine runs with: the stored one within 1 to 8192 (the
// engine's own refinement stop), so no frame divides by zero or runs for
// hours.
inline constexpr std::int32_t kMaxSubSteps = 8192;
std::int32_t EngineSubSteps(const CVeltrixTag& tag);
