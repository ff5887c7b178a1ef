#pragma once
// The control-file command loop: runs a whole render job from the opened
// control stream, one four-character record after another, until 'QUIT'.

// showTemporaryFrames: frames rendered to temporary files are shown in the
// host's status display like final frames.
void RenderControlFile(bool showTemporaryFrames);
