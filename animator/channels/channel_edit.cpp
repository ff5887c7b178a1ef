// Channel_SetValue and the edits it is made of, with undo and notification.
#include "animator/channels/channel_edit.h"

#include <cmath>

#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_undo.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"

namespace {

// Decides where a new channel value goes and carries the edit through in a fixed order.
// Channel_SetValue and Channel_SetValueOnPath take the frame and time from ForTimeMode, ask
// whether the channel is editable, and then call the key, frame-table or off-key writers. Those
// writers record undo before they store, since afterwards the old state would be gone. On an
// editable channel the current value is then evaluated again, and the notification comes last so
// that listeners find the finished value. All of this reads the time mode from gProjectTime, which
// must not change in the middle of an edit.
struct EditTime {
  std::int32_t frame = 0;
  double time = 0;
};

// Both fields start at 0, so a value that Time_ForMode does not write for some mode is still
// defined.
EditTime ForTimeMode() {
  EditTime t;
  Time_ForMode(gProjectTime.timeMode, &t.frame, &t.time);
  return t;
}

// Every key (or the constant) and every frame-table entry take the value.
void StoreEverywhere(Channel* channel, std::int16_t type, const void* value) {
  // No undo is recorded here. A caller that wants the edit undoable records both the curves and
  // the key arrays first, because both are overwritten.
  Channel_StoreValue(channel, KeyAll, type, value);
  Channel_SetFrameValue(channel, -1, type, value);
}

// Covers a count of 0 as well as 1: two keys are the least that can animate a channel.
bool IsConstant(const Channel* channel) { return Channel_MainKeyCount(channel) < 2; }

}  // namespace

void Channel_NotifyChanged(Channel* channel) {
  if (channel) Channel_Scene().ChannelEdited(channel);
}

void Element_NotifyTransformChanged(Element* element) { Channel_Scene().TransformEdited(element); }

void Channel_StoreKeyValueUndo(Channel* channel, std::int32_t n, std::int16_t valueType, const void* value) {
  if (!channel) return;
  // Has to come before the store, which overwrites the value being recorded. Callers pass n = 0
  // for the current key or the constant.
  UndoKeyChange(channel, -channel->id, 1, n);
  Channel_StoreValue(channel, n, valueType, value);
}

void Channel_InsertKeyUndo(Channel* channel, double time, std::int16_t valueType, const void* value) {
  if (!channel) return;
  // An insertion changes more than one key's value, so the curves are recorded as a whole instead
  // of a single key.
  UndoChannelCurves(channel);
  Channel_InsertKey(channel, time, valueType, value);
  if (gProjectTime.timeMode == 2) Channel_SnapToKey(channel, time, gProjectTime.timeTolerance);
}

std::int32_t Channel_KeyOnFrame(const Channel* channel, std::int32_t frame) {
  return Channel_KeyAtFrame(channel, 0, frame);
}

// Not a plain query: it first changes which key is current. Later stores with key number 0 rely on
// that choice.
bool Channel_KeyAtCurrentTime(Channel* channel) {
  Channel_SelectKeyAtCurrentTime(channel);
  return Curve_CurrentKey(Channel_GetMainCurve(channel)) != nullptr;
}

bool Channel_EditsCurrentKey(Channel* channel) {
  if (Channel_KeyAtCurrentTime(channel)) return true;
  const CurveBlock* main = Channel_GetMainCurve(channel);
  // The comparison is strict. With a tolerance of 0.01 and the current time at 2.0, a constant at
  // 2.005 is hit, while one at 2.02 is not and leads to a new key.
  return main && IsConstant(channel) &&
         std::fabs(main->startTime - gProjectTime.currentTime) < gProjectTime.timeTolerance;
}

// The time is not used, since a table entry is identified by its frame alone.
void Channel_SetFrameEntries(Channel* channel, double /*time*/, std::int32_t frame, std::int16_t valueType,
                             const void* value) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  UndoChannelKeyArrays(channel);
  // The buffer is read by its type, so a buffer of one byte or one double
  // keys a vector or a colour without being read past its end.
  Channel_ForEachComponent(channel, valueType, value,
                           [&](CurveBlock* curve, double x) { Curve_FrameTableAdd(curve, FrameEntry{0, frame, x}); });
}

void Channel_DropFrameEntries(Channel* channel, std::int32_t frame) {
  auto drop = [&](CurveBlock* curve, int component) {
    // An index of 0 or less means the curve has no entry on this frame. Leaving before the undo
    // call avoids recording a curve that does not change.
    if (Curve_FrameTableIndex(curve, frame) <= 0) return;
    UndoComponentKeyArray(channel, channel->id + component);
    Curve_FrameTableRemove(curve, frame);
  };
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    drop(&s->valueCurve, 0);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    // The number added to the channel's id tells the undo record which component it belongs to.
    // For a vector with id 100 the three curves are recorded as 102, 103 and 104.
    drop(&v->xCurve, 2);
    drop(&v->yCurve, 3);
    drop(&v->zCurve, 4);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    drop(&c->redCurve, 3);
    drop(&c->greenCurve, 4);
    drop(&c->blueCurve, 5);
    // Alpha takes number 2, ahead of red, green and blue at 3 to 5, and is skipped while alpha is
    // off.
    if (c->alphaOn) drop(&c->alphaCurve, 2);
  }
}

void Channel_KeyOnFrameOrInsert(Channel* channel, double time, std::int32_t frame, std::int16_t valueType,
                                const void* value) {
  // Key numbers start at 1, so 0 falls through to the next test. The frame is tried before the
  // current time, because a key can lie on the frame without matching the exact time.
  if (const std::int32_t key = Channel_KeyOnFrame(channel, frame))
    Channel_StoreKeyValueUndo(channel, key, valueType, value);
  else if (Channel_TimeTaken(channel, 0, gProjectTime.currentTime))
    Channel_StoreKeyValueUndo(channel, 0, valueType, value);
  else
    Channel_InsertKeyUndo(channel, time, valueType, value);
  // Comes last in every case: an entry left on this frame would hide the key just written.
  Channel_DropFrameEntries(channel, frame);
}

void Channel_SetKeyAtFrame(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  // The locked case records no undo, evaluates nothing and does not notify; a caller that needs
  // those has to do them.
  if (channel->flags & ChannelLockedBit) {
    Channel_StoreCurrent(channel, valueType, value);
    return;
  }
  if (const std::int32_t key = Channel_KeyOnFrame(channel, frame))
    Channel_StoreKeyValueUndo(channel, key, valueType, value);
  else
    Channel_InsertKeyUndo(channel, Time_FrameToTime(frame), valueType, value);
  Channel_DropFrameEntries(channel, frame);
}

void Channel_SetKeyByTimeMode(Channel* channel, double time, std::int32_t frame, std::int16_t valueType,
                              const void* value) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  // Mode 1 writes to key 0 without looking at time or frame, mode 2 matches by time, and modes 3
  // and 4 match by frame first. Any other mode, 0 included, leaves the channel unchanged.
  switch (gProjectTime.timeMode) {
    case 1:
      Channel_StoreKeyValueUndo(channel, 0, valueType, value);
      break;
    case 2:
      // The test also makes the matching key current, which is why the store can then use key
      // number 0.
      if (Channel_EditsCurrentKey(channel))
        Channel_StoreKeyValueUndo(channel, 0, valueType, value);
      else
        Channel_InsertKeyUndo(channel, time, valueType, value);
      Channel_DropFrameEntries(channel, frame);
      break;
    case 3:
    case 4:
      Channel_KeyOnFrameOrInsert(channel, time, frame, valueType, value);
      break;
    default:
      break;
  }
}

void Channel_StoreOffKeyValue(Channel* channel, std::int16_t valueType, const void* value, bool recordUndo) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  // The flag governs only this record of the current value and flags. A constant stored below is
  // recorded in any case.
  if (recordUndo) UndoCurrentValueAndFlags(channel);
  std::uint32_t flags = channel->flags;
  const bool animated = !IsConstant(channel);
  if (!animated && !(flags & ChannelOffKeyMarkBit)) Channel_StoreKeyValueUndo(channel, 0, valueType, value);
  Channel_StoreCurrent(channel, valueType, value);
  // A channel with three keys gets the bit and keeps its keys. A constant without the mark bit
  // takes the value as its constant and the bit is left as it was. A constant with the mark bit
  // keeps its constant and gets the bit.
  if ((flags & ChannelOffKeyMarkBit) || animated) flags |= ChannelOffKeyValueBit;
  channel->flags = flags;
}

void Channel_SetValue(Channel* channel, std::int16_t valueType, const void* value, std::int32_t mode) {
  if (!channel) return;
  const EditTime t = ForTimeMode();
  const std::int16_t timeMode = gProjectTime.timeMode;
  if (Channel_IsEditable(channel)) {
    switch (mode) {
      case 0:
        // In time mode 3 a plain value change becomes a frame-table entry; mode 1 of this call is
        // the way to force a key there.
        if (timeMode == 3)
          Channel_SetFrameEntries(channel, t.time, t.frame, valueType, value);
        else
          Channel_SetKeyByTimeMode(channel, t.time, t.frame, valueType, value);
        break;
      case 1:
        Channel_SetKeyByTimeMode(channel, t.time, t.frame, valueType, value);
        break;
      case 2:
        Channel_SetFrameEntries(channel, t.time, t.frame, valueType, value);
        break;
      case 3:
        // The key has to be written first. In time modes 2 to 4 that step ends by dropping the
        // frame's table entries, so in the other order the new entry would be removed again.
        Channel_SetKeyByTimeMode(channel, t.time, t.frame, valueType, value);
        Channel_SetFrameEntries(channel, t.time, t.frame, valueType, value);
        break;
      case 4:
        UndoChannelCurves(channel);
        UndoChannelKeyArrays(channel);
        StoreEverywhere(channel, valueType, value);
        break;
      case 5:
        StoreEverywhere(channel, valueType, value);
        break;
      default:
        break;
    }
    Channel_ReevaluateForTimeMode(channel);
  } else {
    switch (mode) {
      case 0:
      case 3:
        Channel_StoreOffKeyValue(channel, valueType, value, true);
        break;
      case 1:
        // The constant and the current value are both set directly, so no evaluation is needed.
        // This path notifies by itself because it returns before the common notification.
        if (IsConstant(channel)) {
          UndoCurrentValue(channel);
          Channel_StoreKeyValueUndo(channel, 0, valueType, value);
          Channel_StoreCurrent(channel, valueType, value);
          Channel_NotifyChanged(channel);
          return;
        }
        Channel_SetKeyByTimeMode(channel, t.time, t.frame, valueType, value);
        Channel_ReevaluateForTimeMode(channel);
        break;
      case 4:
        UndoChannelCurves(channel);
        UndoChannelKeyArrays(channel);
        StoreEverywhere(channel, valueType, value);
        Channel_ReevaluateForTimeMode(channel);
        break;
      case 5:
        StoreEverywhere(channel, valueType, value);
        Channel_ReevaluateForTimeMode(channel);
        break;
      default:
        break;
    }
  }
  // Mode 5 stays silent, so a caller using it for many channels can record and notify on its own.
  if (mode >= 0 && mode <= 4) Channel_NotifyChanged(channel);
}

void Channel_SetValueOnPath(Channel* channel, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (!Channel_IsEditable(channel)) {
    // As Channel_SetValue does: a locked constant takes the value as its
    // constant, an animated one off its keys, both recorded.  The current
    // value alone would be lost at the next evaluation and in the saved file.
    Channel_StoreOffKeyValue(channel, valueType, value, true);
  } else if (gProjectTime.timeMode == 3) {
    const EditTime t = ForTimeMode();
    // Covers the curves only; Channel_DropFrameEntries records the frame tables it changes.
    UndoChannelCurves(channel);
    Channel_InsertKey(channel, t.time, valueType, value);
    // A frame entry of this frame would hide the key the path now has.
    Channel_DropFrameEntries(channel, t.frame);
    Channel_ReevaluateForTimeMode(channel);
  } else {
    const EditTime t = ForTimeMode();
    Channel_SetKeyByTimeMode(channel, t.time, t.frame, valueType, value);
    Channel_ReevaluateForTimeMode(channel);
  }
  Channel_NotifyChanged(channel);
}

std::int32_t Channel_SetColorValue(Channel* channel, const std::uint8_t colour[4], std::int32_t code) {
  // A code of 41 sets the value in mode 0 and returns 40, 42 writes it everywhere and also returns
  // 40, and 45 changes nothing but still returns 40.
  const std::int32_t digit = code % 10;
  if (digit == 1) {
    Channel_SetValue(channel, ValueTypeColour, colour, 0);
  } else if (digit == 2 && channel) {
    UndoChannelCurves(channel);
    UndoChannelKeyArrays(channel);
    StoreEverywhere(channel, ValueTypeColour, colour);
    Channel_ReevaluateForTimeMode(channel);
    Channel_NotifyChanged(channel);
  }
  return code - digit;
}

// Asks for the frame and time anew, so the result follows the project's time at the moment of the
// call.
void Channel_ReevaluateForTimeMode(Channel* channel) {
  const EditTime t = ForTimeMode();
  Channel_SetTiming(channel, gProjectTime.timeMode, t.frame, t.time);
}

void Channel_RetimeCurrent(Channel* channel) {
  if (!channel) return;
  Channel_ReevaluateForTimeMode(channel);
  Channel_NotifyChanged(channel);
}

namespace {

bool SameValueKind(const Channel* target, const Channel* source) {
  return target && source && target != source && target->valueKind == source->valueKind &&
         target->valueKind != ChannelFolder;
}

}  // namespace

void Channel_TakeValueAtZero(Channel* target, Channel* source) {
  if (!SameValueKind(target, source)) return;
  switch (source->valueKind) {
    case ChannelScalar: {
      double v = 0;
      Channel_EvaluateAtZero(source, ValueTypeDouble, &v);
      Channel_SetValue(target, ValueTypeDouble, &v, 0);
      break;
    }
    case ChannelThree: {
      double v[3] = {};
      Channel_EvaluateAtZero(source, ValueTypeThree, v);
      Channel_SetValue(target, ValueTypeThree, v, 0);
      break;
    }
    case ChannelColour: {
      // Alpha comes first, so the starting value is opaque black.
      std::uint8_t argb[4] = {255, 0, 0, 0};
      Channel_EvaluateAtZero(source, ValueTypeColour, argb);
      Channel_SetValue(target, ValueTypeColour, argb, 0);
      break;
    }
    default: break;
  }
}

void Channel_AssignFrom(Channel* target, Channel* source) {
  if (!SameValueKind(target, source)) return;
  // The source's current value follows the project's time as the target's will.
  Channel_ReevaluateForTimeMode(source);
  if (!Channel_IsEditable(target)) {
    // A locked target keeps its keys; the value change notifies.
    Channel_TakeValueAtZero(target, source);
    return;
  }
  // Both kinds of data are recorded before the copy replaces the target's animation.
  UndoChannelCurves(target);
  UndoChannelKeyArrays(target);
  Channel_CopyCurve(source, target);
  // Without this the target would go on showing the value it had before the copy.
  Channel_RetimeCurrent(target);
}
