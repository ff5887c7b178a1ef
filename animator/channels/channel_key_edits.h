#pragma once
// Editing single key parameters, dragging values and selected keys, writing
// components at a frame, copying animation between channels, and keying or
// clearing keys on all channels of an element.  Unless said otherwise each
// edit honours the lock test, records undo first and ends with the channel's
// notification.
#include <cstdint>

struct Channel;
struct Element;

// Key parameter codes; 1 to 8 are also the undo key records' value selectors.
enum KeyParameter : std::int16_t {
  KeyParamValue = 1,
  KeyParamTime = 2,
  KeyParamTension = 3,
  KeyParamContinuity = 4,
  KeyParamBias = 5,
  KeyParamSpeed = 6,
  KeyParamAcceleration = 7,
  KeyParamTangentFlags = 8,
  KeyParamOutAngle = 10,
  KeyParamInAngle = 11,
};

// Undo key-record selectors of their own: 9, 10 and 11 there are the curve's
// type and extrapolation words, so a key's angles and its tangent flag word
// take these.
enum KeyUndoSelector : std::int16_t {
  KeyUndoOutAngle = 12,
  KeyUndoInAngle = 13,
  KeyUndoTangentFlags = 14,
};

// Key n of a channel by parameter code; no lock test.
void Channel_EditKey(Channel* channel, int component, int code, std::int32_t n, double value);
// The key on a frame (made from the current value when there is none).
void Channel_EditKeyAtFrame(Channel* channel, int code, std::int32_t frame, double value);

// Interactive drags.
void Channel_BeginValueDrag(Channel* channel, std::int16_t valueType, const void* value);
void Channel_BeginKeysDrag(Channel* channel, std::int16_t valueType, const void* value);
void Channel_DragValue(Channel* channel, std::int16_t valueType, const void* value);
void Channel_DragKeys(Channel* channel, std::int16_t valueType, const void* delta);
void Channel_StoreCurrentUnlessFrameMode(Channel* channel, std::int16_t valueType, const void* value);

// Values at frames.
void Channel_SetValueAtCurrentFrame(Channel* channel, std::int16_t valueType, const void* value);
void Channel_SetFrameValueAt(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value);
// Component: a scalar's value curve; 2, 3, 4 X, Y, Z; a colour's 3, 4, 5 red,
// green, blue and 2 alpha.
void Channel_SetFrameComponent(Channel* channel, double time, std::int32_t frame, int component, double value);
void Channel_SetComponentAtFrame(Channel* channel, double time, std::int32_t frame, int component, double value);
void Channel_EditComponentAtFrame(Channel* channel, int component, std::int32_t frame, double value);
void Channel_RemoveFrame(Channel* channel, std::int32_t frame);

void Channel_CopyAnimation(Channel* target, Channel* source);

// Keying all channels of an element at a time: op 0 every editable channel,
// 1 those with flag bit 31, 2 those with flag bit 29, each with undo and the
// current value; 3 only where no key sits, without undo, dropping the frame's
// table entries; 4 the value into the key at the time or a new key.
void Channel_KeyAtTimeOp(Channel* channel, double time, std::int16_t valueType, const void* value, int op);
void Element_KeyChannelsAt(Element* element, double time, int op);
// KeyAll, KeyMarked, KeySelected or a key number on every channel.
void Element_DeleteChannelKeys(Element* element, int selector);
