#pragma once
// Where the current call stands in the simulated range.
class CVeltrixTag;

// True at the first stepped frame of the range (its first frame + 1 is the
// current call's frame): there a pinned vertex has no earlier host position
// to take a velocity from.
bool IsAtLastFrame(const CVeltrixTag& tag);
