#pragma once
class FWView;

// Frames the view's frame and the frame grown by 1 and by 2 with the
// exclusive-or pen on its window: a second call takes the frames away.
void FWToggleDropFrame(FWView* view);
