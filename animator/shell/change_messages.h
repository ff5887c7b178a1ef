#pragma once
// The one consumer of the scene's change queue: takes the oldest message and
// reacts to it by its code.  Reactions may post further messages, handled
// on later calls.

struct ChannelTiming;

// False when there is no queue, it is suspended or empty.  Otherwise the
// message is removed before its reaction runs, so a reaction that throws
// leaves the rest of the queue for later; true after the reaction.
bool App_ProcessChangeMessage();
// Calls App_ProcessChangeMessage until it answers false.
void App_ProcessAllChangeMessages();
// The reaction to a change of the current time for the whole scene, run at
// once: channel timing, paths, attachments, deformers, elements and
// constraints at the current time, then the views' changes posted.
void App_UpdateSceneToCurrentTime();
// The same for a frame the preview plays (the current time): the plug-ins'
// pass is the time record of the frame, on which they advance one frame.
void App_UpdateSceneToPlayedFrame(const ChannelTiming& frame);
