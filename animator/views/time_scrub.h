#pragma once
// The live update of the 3-D windows while the user drags the current time
// with Alt held: each time change redraws one window, in turn, with an
// interrupt that gives way to the next movement; once the time settles the
// whole scene is brought to it and every view updated.
class TWWindowView;

// The scrub state back to inactive, with no window redrawn yet.
void InitScrubState();
// At the start of a time drag: Alt held turns the scrub on.
void ScrubBegin();
// After every time change of the drag: one window redrawn.
void ScrubStep();
// Once the time settles: the scene at the current time, every view updated.
void ScrubFinish();
// At the end of the drag.
void ScrubEnd();
bool ScrubActive();
// The window the next step redraws after `lastView`: the camera window first
// (and always, with Shift held), then the visible 3-D windows in turn.
TWWindowView* NextScrubView(TWWindowView* lastView);

// Fills the `TimeDragViews` slot (on) or empties it (off).
void TimeScrub_Install(bool on);
