/*
 * Stores and fetches the scene through one service slot, so channel code needs only its interface.
 */
#include "animator/channels/channel_scene.h"

#include "base/service_slot.h"

void ChannelScene_Install(ChannelScene* scene) { ServiceSlot<ChannelScene>::Install(scene); }

ChannelScene& Channel_Scene() {
  return ServiceSlot<ChannelScene>::Require("the scene's side of the channels (Scene_Start)");
}
