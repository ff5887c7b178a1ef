#pragma once
// What the program's start-up calls for the scene model, before the first
// element or channel is made: installs the scene's side of the channel
// layer (ChannelScene, animator/channels/channel_scene.h), registers the
// group kind's routines, resets the pickable-kinds word, prepares the find
// state and sets the default link flags.  Tests that make channels call it
// too.
void Scene_Start();
// Removes it again (program end, tests).
void Scene_Stop();
