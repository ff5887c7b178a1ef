#pragma once
// The ray stage of shading.  Built so far: the start of a sample's ray state.
struct ShaderVarsRec;

// Starts the ray state of a camera sample: both ray differentials zeroed
// with the frame's recursion limit, both volume lists empty with entry 0 the
// outside medium at the frame's default refraction index.
void BuildOriginVolumeList(ShaderVarsRec* sample);
