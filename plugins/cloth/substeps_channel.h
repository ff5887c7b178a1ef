#pragma once
// The element's "SubSteps" animation channel, which carries the tag's
// substep count.
class CVeltrixTag;

// Sends the tag's substep count to its channel for the current frame.
// Weak until the channel's code is in: the settings command skips it then.
__attribute__((weak)) void StoreSubStepsChannel(CVeltrixTag& tag);
