#pragma once
// The channel layer's side of what the scene asks of channels
// (channel_services.h): start-up installs it before the first element is
// made.
class ChannelServices;

ChannelServices& Channels_SceneServices();
void Channels_InstallSceneServices();
