#pragma once
// The ray stage of shading.  Built so far: the volume lists of a sample.
#include <cstdint>

struct GroupRec;
struct ShaderVarsRec;
struct VolumeList;

// Starts the ray state of a camera sample: both ray differentials zeroed
// with the frame's recursion limit, both volume lists empty with entry 0 the
// outside medium at the frame's default refraction index.
void BuildOriginVolumeList(ShaderVarsRec* sample);
// The list beyond the sample's surface: the origin list with the sample's
// group toggled.
void BuildSurfaceVolumeList(ShaderVarsRec* sample);
// Toggles a group in a volume list: removed when listed (1), else appended
// with its refraction index (0); a full list first drops its outermost group.
std::int32_t AddVolume(VolumeList* list, GroupRec* group);
// Copies the count and entries 0 to count.
void CopyVolume(VolumeList* target, const VolumeList* source);
