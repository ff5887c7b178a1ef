#pragma once

#include <cstdint>

#include "animator/scene/service_slot.h"

class StringTable;
struct Channel;
struct ChannelTiming;
struct Element;

// Channel value types of the value buffers used here.
constexpr int16_t kValueDouble = 4;
constexpr int16_t kValueVector = 9;  // three doubles

// What the scene asks of channel records and lists, channel values and the
// path window. The channel record belongs to the channels subsystem; the
// scene only holds an element's list head.
class ChannelServices {
 public:
  virtual ~ChannelServices() = default;

  // Lists.
  virtual Channel* ChannelList_Free(Channel* head) = 0;  // answers null
  // Copies a source list into another element's list, merging channels of
  // the same id; answers the target's head.
  virtual Channel* ChannelList_CopyInto(Channel* source, Channel* target, Element* element) = 0;
  // The channel n steps after the given one (1: the next), or null.
  virtual Channel* Channel_Nth(Channel* channel, int32_t n) = 0;
  virtual Channel* Channel_FindById(Channel* start, int32_t id) = 0;

  // Record fields.
  virtual int32_t Channel_Id(const Channel* channel) = 0;
  virtual int16_t Channel_Group(const Channel* channel) = 0;
  virtual Element* Channel_Element(const Channel* channel) = 0;
  virtual int16_t Channel_NameIndex(const Channel* channel) = 0;
  virtual void Channel_SetNameIndex(Channel* channel, int16_t nameIndex) = 0;
  // The table of channel names (negative indexes: editable entries).
  virtual StringTable& ChannelNameTable() = 0;

  // Values.
  virtual bool Channel_GetCurrentValue(Channel* channel, int16_t valueType, void* out) = 0;
  // The value for a time request (null: the current value) into a typed
  // buffer; a missing channel leaves the buffer alone.
  virtual bool Channel_Evaluate(Channel* channel, const ChannelTiming* request, int16_t valueType, void* out) = 0;
  // An edit of the value at the current time by set mode, with undo and
  // notification; nothing for a missing channel.
  virtual void Channel_SetValue(Channel* channel, int16_t valueType, const void* value, int32_t mode) = 0;
  // Sets key n's value (every key for n < 0; the constant without keys).
  virtual void Channel_StoreValue(Channel* channel, int32_t n, int16_t valueType, const void* value) = 0;
  virtual void Channel_StoreCurrent(Channel* channel, int16_t valueType, const void* value) = 0;
  virtual void Channel_SetTiming(Channel* channel, int32_t timeMode, int32_t frame, double time) = 0;
  // Removes the keys at a time (component -1: every component).
  virtual void Channel_DeleteKeyAt(Channel* channel, int32_t component, double time) = 0;
  virtual void Channel_DeselectKeys(Channel* channel) = 0;

  // The path window and the key channel dialog.
  virtual void PathWindow_Select(Channel* channel) = 0;
  virtual bool PathWindow_HasSelection() = 0;
  // Refreshes the key channel dialog when it shows another channel.
  virtual void KeyChannelDialog_ShowsOther(Channel* channel) = 0;
};

using Channels = ServiceSlot<ChannelServices>;
