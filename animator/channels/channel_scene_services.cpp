/*
 * Offers the channel layer's free functions through the ChannelServices interface, so that callers
 * of the interface reach the real lists, values and windows. The adapter object has no state of
 * its own: most calls go straight to the function behind them, and the rest read or set a field of
 * the record. Window calls look up the installed windows each time and do without them when there
 * are none. Channels_InstallSceneServices has to run before the interface leads here.
 */
#include "animator/channels/channel_scene_services.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_services.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_windows.h"

namespace {

class SceneChannelServices final : public ChannelServices {
 public:
  // The leading :: is needed here and in the methods below that share a name with their function;
  // without it the method would call itself without end.
  Channel* ChannelList_Free(Channel* head) override { return ::ChannelList_Free(head); }
  Channel* ChannelList_CopyInto(Channel* source, Channel* target, Element* element) override {
    return ::ChannelList_CopyInto(source, target, element);
  }
  Channel* Channel_Nth(Channel* channel, int32_t n) override { return ::Channel_Nth(channel, n); }
  Channel* Channel_FindById(Channel* start, int32_t id) override { return ::Channel_FindById(start, id); }

  // The record getters answer 0 or null for no channel, so a caller cannot tell a missing channel
  // from a stored 0.
  int32_t Channel_Id(const Channel* channel) override { return channel ? channel->id : 0; }
  int16_t Channel_Group(const Channel* channel) override { return channel ? channel->group : 0; }
  Element* Channel_Element(const Channel* channel) override { return channel ? channel->element : nullptr; }
  int16_t Channel_NameIndex(const Channel* channel) override { return channel ? channel->nameIndex : 0; }
  void Channel_SetNameIndex(Channel* channel, int16_t nameIndex) override {
    if (channel) channel->nameIndex = nameIndex;
  }
  StringTable& ChannelNameTable() override { return ::ChannelNameTable(); }

  bool Channel_GetCurrentValue(Channel* channel, int16_t valueType, void* out) override {
    return ::Channel_GetCurrentValue(channel, valueType, out);
  }
  bool Channel_Evaluate(Channel* channel, const ChannelTiming* request, int16_t valueType, void* out) override {
    return ::Channel_Evaluate(channel, request, valueType, out);
  }
  void Channel_SetValue(Channel* channel, int16_t valueType, const void* value, int32_t mode) override {
    ::Channel_SetValue(channel, valueType, value, mode);
  }
  void Channel_StoreValue(Channel* channel, int32_t n, int16_t valueType, const void* value) override {
    ::Channel_StoreValue(channel, n, valueType, value);
  }
  void Channel_StoreCurrent(Channel* channel, int16_t valueType, const void* value) override {
    ::Channel_StoreCurrent(channel, valueType, value);
  }
  void Channel_SetTiming(Channel* channel, int32_t timeMode, int32_t frame, double time) override {
    ::Channel_SetTiming(channel, timeMode, frame, time);
  }
  // The component argument is a key selector: -1 removes every key and
  // leaves the channel constant at its current value.
  void Channel_DeleteKeyAt(Channel* channel, int32_t component, double time) override {
    ::Channel_DeleteKeys(channel, component, time);
  }
  // Touches the key selection inside the channel, not the selection number that the filter tests.
  void Channel_DeselectKeys(Channel* channel) override { ::Channel_ClearSelection(channel); }

  void PathWindow_Select(Channel* channel) override {
    if (ChannelWindowServices* windows = ChannelWindows::Get()) windows->PathWindow_Select(channel);
  }
  bool PathWindow_HasSelection() override {
    // The windows are fetched on each call and not kept, so windows installed or removed later are
    // taken into account. Without windows nothing counts as selected.
    ChannelWindowServices* windows = ChannelWindows::Get();
    return windows && windows->PathWindow_HasSelection();
  }
  void KeyChannelDialog_ShowsOther(Channel* channel) override {
    if (ChannelWindowServices* windows = ChannelWindows::Get()) windows->KeyChannelDialog_ShowsOther(channel);
  }
};

}  // namespace

// One shared object, built on the first call and kept until the program ends, so its address can
// be installed without anyone having to free it.
ChannelServices& Channels_SceneServices() {
  static SceneChannelServices services;
  return services;
}

void Channels_InstallSceneServices() { Channels::Install(&Channels_SceneServices()); }
