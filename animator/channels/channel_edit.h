#pragma once
// Changing animated values: what a new value means (a new key, a new value of
// a key, a frame-table entry, the constant, or on a locked channel only the
// current value) by the call's mode and the project's time mode.  Every change
// records undo first and ends with the channel's change notification.
#include <cstdint>

struct Channel;
struct Element;

// Modes: 0 follow the time mode, 1 key the value, 2 write the frame table,
// 3 key then write the frame table, 4 record undo then set the value on every
// key and frame entry, 5 the same without undo or notification.
void Channel_SetValue(Channel* channel, std::int16_t valueType, const void* value, std::int32_t mode);
// Code ending in 1: Channel_SetValue in mode 0; ending in 2: the colour on
// every key and frame entry with undo; answers the code with its last digit
// cleared.
// The setter of a drag's commit while the element's motion path is shown: a
// path shows keys, so in the frame time mode (3) the value becomes a key at
// the current time (the curves recorded for undo first) instead of a frame
// entry; other modes as Channel_SetValue in mode 0.  A locked channel takes
// only the current value.
void Channel_SetValueOnPath(Channel* channel, std::int16_t valueType, const void* value);
std::int32_t Channel_SetColorValue(Channel* channel, const std::uint8_t colour[4], std::int32_t code);
// The target takes the source's animation: its curves, recorded for undo
// first, when the target takes keys, else the source's value at time 0 as a
// plain value change (Channel_TakeValueAtZero).  Either null, one channel
// twice, folders or channels of different value kinds: nothing.
void Channel_AssignFrom(Channel* target, Channel* source);
// The source's value at time 0 set on the target in mode 0; nothing unless
// both hold values of the same kind.
void Channel_TakeValueAtZero(Channel* target, Channel* source);
// Re-evaluates the current value at the frame and time of the project's
// time mode.
void Channel_ReevaluateForTimeMode(Channel* channel);
// The same, then notifies.
void Channel_RetimeCurrent(Channel* channel);
// Posts the change codes of a channel edit and queues the channel for
// re-evaluation.
void Channel_NotifyChanged(Channel* channel);
void Element_NotifyTransformChanged(Element* element);

void Channel_SetKeyByTimeMode(Channel* channel, double time, std::int32_t frame, std::int16_t valueType,
                              const void* value);
void Channel_SetFrameEntries(Channel* channel, double time, std::int32_t frame, std::int16_t valueType,
                             const void* value);
void Channel_DropFrameEntries(Channel* channel, std::int32_t frame);
void Channel_StoreKeyValueUndo(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value);
void Channel_InsertKeyUndo(Channel* channel, double time, std::int16_t valueType, const void* value);
// A key with the value at the 1-based frame: the frame's key takes it, else
// one is inserted (both recorded for undo); a locked channel takes the
// value as its current value, without a key.
void Channel_SetKeyAtFrame(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value);
// The 1-based number of the main curve's key on the frame, 0 when none.
std::int32_t Channel_KeyOnFrame(const Channel* channel, std::int32_t frame);
// Makes the key within the time tolerance of the current time current; true
// when the main curve then has a current key.
bool Channel_KeyAtCurrentTime(Channel* channel);
// Time mode 2: whether an edit at the current time goes to the current key
// (Channel_KeyAtCurrentTime) or to the constant of a channel whose constant
// lies within the tolerance of the current time.
bool Channel_EditsCurrentKey(Channel* channel);

// Shared with the key edits.
// A locked channel's new value off its keys: the constant of an unkeyed
// channel, always the current value, and flag bit 29 on keyed channels.
void Channel_StoreOffKeyValue(Channel* channel, std::int16_t valueType, const void* value, bool recordUndo);
// Into the key on the frame, else the current key when a key sits at the
// current time, else a new key at the time; the frame's table entries go.
void Channel_KeyOnFrameOrInsert(Channel* channel, double time, std::int32_t frame, std::int16_t valueType,
                                const void* value);
