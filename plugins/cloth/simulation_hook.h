#pragma once
// The run as the host's evaluations drive it: each 'GENM' during playback
// advances the simulation one frame, from the first frame of the range to
// the last; otherwise the stored frames are shown.
#include <cstdint>

class CVeltrixTag;

inline constexpr std::int32_t kErrorWindowId = 9000;
inline constexpr std::int32_t kRunFolderNotMade = -3004, kRunRangeTooSmall = -3005, kRunNothingToDo = -3006,
                              kRunFrameSkipped = -3008;

// Called for every evaluation of the plug-in's element.
std::int32_t EvaluateRun(CVeltrixTag& tag);
// An edit between two frames (another mode of evaluation, the settings
// opened) ends a run in progress without a message: the run's objects and
// meshes would no longer be the scene's.
void InterruptRun(CVeltrixTag& tag);
// Releases the run's objects and meshes and ends it with its state.
void FinishRun(CVeltrixTag& tag);
// Hides the progress window, records the outcome (an error other than -2
// stays as the run state and shows in the error window) and answers code.
std::int32_t EndRun(CVeltrixTag& tag, std::int32_t code);
