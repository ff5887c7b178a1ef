#pragma once
// The two file kinds of the hand-off: control files ('TWDC', "ccn") and job
// records ('RENT', "rtm"), registered with the file-type registry from the
// first registration to the last release.  Base only: the render manager
// registers them without the animation program.
void RegisterRenderFileKinds();
void ReleaseRenderFileKinds();
