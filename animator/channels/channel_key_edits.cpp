// Key parameter, drag and frame edits of single channels, and keying or
// clearing keys on every channel of an element.
#include "animator/channels/channel_key_edits.h"

#include <cstring>

#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_undo.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "base/math/scalar.h"

namespace {

// Turns edits made in a curve or layout view into key, current-value or frame-table changes on a
// channel, and the project's time mode mostly decides which of the three is written. The helpers
// split the work: a locked channel gets a plain current-value store, key parameters go through one
// switch, and component edits rebuild a whole value around the changed number. Undo records are
// taken before the data they cover changes. A drag is a sequence: a Begin call records undo and
// may insert a key, after which the Drag calls write with no undo of their own. The element
// functions at the end run a channel operation over an element's channel list.
constexpr int kSpeedComponent = 1;

// The 1-based key that n addresses on the main curve (the current key for
// n <= 0, the last key past the end); 0 on a constant.
std::int32_t KeyIndex(const Channel* channel, std::int32_t n) {
  // With 5 keys, n = 9 gives 5 and n = 3 stays 3. Zero cannot be mistaken for an end key, because
  // real keys count from 1.
  const std::int32_t count = Channel_MainKeyCount(channel);
  if (count < 2) return 0;
  return n <= 0 ? Channel_CurrentKeyIndex(channel) : std::min(n, count);
}

// An angle edit with the coupling of the end keys.  The angle is marked as
// set by hand first, so the segment rebuild that follows keeps it.
void SetAngle(Channel* channel, int code, std::int32_t n, double value, bool record) {
  const std::int32_t index = KeyIndex(channel, n);
  // The out angle of the first key and the in angle of the last key are the ones that face a
  // segment. Editing either writes the same value to the angle on the empty side too. On a curve
  // of 4 keys, an in-angle edit with n = 7 resolves to index 4 and is coupled; the same edit on
  // key 2 is not.
  const bool coupled = (code == KeyParamOutAngle && index == 1) ||
                       (code == KeyParamInAngle && index == Channel_MainKeyCount(channel));
  const int other = code == KeyParamOutAngle ? KeyParamInAngle : KeyParamOutAngle;
  if (record) {
    // Both angles: a key tied again lets the segment rebuild move the other.
    UndoKeyChange(channel, -channel->id, KeyUndoOutAngle, n);
    // Taken before the flags and angles below are written, so the three records hold the key's old
    // state. Callers pass record as false when a wider undo already covers the key.
    UndoKeyChange(channel, -channel->id, KeyUndoInAngle, n);
    UndoKeyChange(channel, -channel->id, KeyUndoTangentFlags, n);
  }
  std::uint32_t flags = Channel_KeyTangentFlags(channel, n) | TangentByHandBit;
  // An inner key loses its broken bit, which ties its two angles together again. A coupled end key
  // keeps the bit as it was, since both its angles are written here anyway.
  if (!coupled) flags &= ~TangentBrokenBit;
  Channel_SetKeyTangentFlags(channel, n, flags);
  Channel_SetKeyTangent(channel, n, code == KeyParamOutAngle ? AngleOut : AngleIn, value);
  if (coupled) Channel_SetKeyTangent(channel, n, other == KeyParamOutAngle ? AngleOut : AngleIn, value);
}

// Codes 2 to 7, 10 and 11 on key n; `speedCurve` is the curve whose key gets
// the speed-set bit for code 6.
void ApplyKeyParameter(Channel* channel, CurveBlock* speedCurve, int code, std::int32_t n, double value,
                       bool record) {
  // Codes without a case, such as KeyParamValue and KeyParamTangentFlags, fall to the default and
  // change nothing; Channel_EditKey handles the value code itself.
  switch (code) {
    case KeyParamTime:
      // Undo ids carry the target: the negated channel id is used for edits of the main keys, and
      // the id plus a component number for one curve, here the speed curve as component 1.
      if (record) UndoKeyChange(channel, -channel->id, KeyParamTime, n);
      Channel_SetKeyTimeSorted(channel, n, value);
      break;
    case KeyParamTension:
    case KeyParamContinuity:
    case KeyParamBias:
      if (record) UndoKeyChange(channel, -channel->id, std::int16_t(code), n);
      // The code less 2 becomes the parameter number: tension 3 gives 1, continuity 4 gives 2 and
      // bias 5 gives 3. Renumbering the KeyParameter codes would break this.
      Channel_SetKeyTCB(channel, n, code - 2, float(value));
      break;
    case KeyParamSpeed:
      if (record) {
        // Two records, because a speed edit changes both the key's speed value and its flag word.
        // The acceleration case leaves the flags alone and needs one.
        UndoKeyChange(channel, channel->id + kSpeedComponent, KeyParamSpeed, n);
        UndoKeyChange(channel, channel->id + kSpeedComponent, KeyParamTangentFlags, n);
      }
      if (speedCurve && speedCurve->firstKey) {
        // Finds the key by the same rule as KeyIndex: the current key for n <= 0, otherwise key n,
        // or the last key when n runs past the end. The bit is set before the speed value is
        // stored.
        CurveKey* key = n <= 0 ? speedCurve->currentKey : Curve_KeyAt(speedCurve, n);
        if (!key && n > 0) key = KeyList_Last(speedCurve->firstKey);
        if (key) key->flags |= KeySpeedSetBit;
      }
      Channel_SetSpeedKeyParam(channel, n, 1, float(value));
      break;
    case KeyParamAcceleration:
      if (record) UndoKeyChange(channel, channel->id + kSpeedComponent, KeyParamAcceleration, n);
      Channel_SetSpeedKeyParam(channel, n, 2, float(value));
      break;
    case KeyParamOutAngle:
    case KeyParamInAngle:
      SetAngle(channel, code, n, value, record);
      break;
    default:
      break;
  }
}

bool IsLocked(const Channel* channel) { return !Channel_IsEditable(channel); }

// A drag or key edit of a locked channel moves only its current value.
void StoreLockedCurrent(Channel* channel, std::int16_t valueType, const void* value) {
  // The undo record has to come first, as the store overwrites the value it saves.
  UndoCurrentValueAndFlags(channel);
  Channel_StoreCurrent(channel, valueType, value);
}

// Sets or clears flag 2 on the X, Y and Z curves together; scalar and colour channels have no
// vector part and pass through untouched. Channel_BeginValueDrag turns it on after inserting a key
// and Channel_SetValueAtCurrentFrame turns it off again.
void SetXYZFlag(Channel* channel, bool on) {
  if (VectorValue* v = Channel_VectorPart(channel))
    for (CurveBlock* c : {&v->xCurve, &v->yCurve, &v->zCurve}) Curve_SetFlag(c, 2, on);
}

// A frame-table value of a scalar from a typed buffer.
double FrameNumber(std::int16_t type, const void* value) {
  // A null buffer counts as 0. The numbers are copied out with memcpy because the untyped buffer
  // need not be aligned for a double or an integer.
  if (!value) return 0;
  switch (type) {
    case ValueTypeReal:
    case ValueTypeDouble:
    // A vector buffer yields its first double, X; Channel_SetFrameValueAt reads Y and Z itself.
    case ValueTypeThree: {
      double x;
      std::memcpy(&x, value, sizeof x);
      return x;
    }
    case ValueTypeColour:
    // Byte 1 is red, as byte 0 holds alpha. Channel_SetFrameValueAt picks up the other bytes on
    // its own.
    case ValueTypeOpaqueColour: return static_cast<const std::uint8_t*>(value)[1];
    case ValueTypeInt32: {
      std::int32_t x;
      std::memcpy(&x, value, sizeof x);
      return x;
    }
    case ValueTypeInt16: {
      std::int16_t x;
      std::memcpy(&x, value, sizeof x);
      return x;
    }
    case ValueTypeTruth: return *static_cast<const std::uint8_t*>(value);
    default: return 0;
  }
}

// The value of a component of the channel's value at the request, the
// component replaced: a scalar is the value itself; a vector's 2, 3, 4 and a
// colour's bytes 0-3 (components 2-5) from the low 8 bits of the floor.
ChannelValueBuffer ReplaceComponent(Channel* channel, const ChannelTiming* request, int component, double value) {
  ChannelValueBuffer b;
  switch (channel->valueKind) {
    case ChannelScalar:
      b.type = ValueTypeDouble;
      b.scalar = value;
      break;
    case ChannelThree:
      b.type = ValueTypeThree;
      // The value is evaluated first so that the components not being edited keep what the channel
      // has at that time. A component number out of range leaves the evaluated value unchanged.
      Channel_Evaluate(channel, request, b.type, b.Data());
      if (component >= 2 && component <= 4) b.vector[component - 2] = value;
      break;
    case ChannelColour:
      b.type = ValueTypeColour;
      Channel_Evaluate(channel, request, b.type, b.Data());
      // The mask wraps instead of clamping: 300.7 floors to 300 and is stored as 44, and -1
      // becomes 255. Component 2 is byte 0, alpha, and 3 to 5 are red, green and blue.
      if (component >= 2 && component <= 5)
        b.colour[component - 2] = std::uint8_t(Atlas::FloorToShort(value) & 0xff);
      break;
    default:
      break;
  }
  return b;
}

ChannelTiming ComponentRequest(double time, std::int32_t frame) {
  ChannelTiming request;
  ChannelTiming_Init(&request, 3, TimingNoStoreBit, frame, time, Time_FrameDuration());
  return request;
}

// Every key of the main curve that is selected or current, by number.
template <class F>
void ForSelectedOrCurrentKeys(Channel* channel, F f) {
  // The next key is read after f returns, so f must not remove the key it is given. A key that is
  // both selected and current is passed once, and n counts from 1 to match the key numbers the
  // edit functions take.
  CurveBlock* main = Channel_GetMainCurve(channel);
  if (!main) return;
  std::int32_t n = 1;
  for (CurveKey* k = main->firstKey; k; k = NextKey(k), ++n)
    if ((k->flags & KeySelectedBit) || k == main->currentKey) f(k, n);
}

}  // namespace

// A value edit touches the single curve named by component, while other codes go through
// ApplyKeyParameter. The rebuild comes after both because a new time can reorder keys and a new
// value or angle reshapes the neighbouring segments. The re-evaluation must follow the rebuild, or
// it would read the old segments.
void Channel_EditKey(Channel* channel, int component, int code, std::int32_t n, double value) {
  if (!channel) return;
  bool reevaluateAtKey = false;
  if (code == KeyParamValue) {
    if (CurveBlock* curve = Channel_GetCurve(channel, component)) {
      UndoKeyChange(channel, channel->id + component, KeyParamValue, n);
      Curve_SetKeyValue(curve, n, value);
      reevaluateAtKey = true;
    }
  } else {
    ApplyKeyParameter(channel, Channel_GetCurve(channel, component), code, n, value, true);
  }
  Channel_RebuildCurve(channel);
  // In time mode 1 the frame place holds a key number, so key n's value
  // becomes current; the other modes read at that frame number.
  if (reevaluateAtKey) Channel_SetTiming(channel, gProjectTime.timeMode, n, 0);
  Channel_NotifyChanged(channel);
}

void Channel_EditKeyAtFrame(Channel* channel, int code, std::int32_t frame, double value) {
  if (!channel) return;
  // Accepts codes 3 to 7, 10 and 11. Value and time edits, and edits of a locked channel, change
  // no key here and just send the notification.
  const bool parameter = (code >= KeyParamTension && code <= KeyParamAcceleration) || code == KeyParamOutAngle ||
                         code == KeyParamInAngle;
  if (parameter && !IsLocked(channel)) {
    std::int32_t key = Channel_KeyAtFrame(channel, 0, frame);
    bool record = true;
    if (key == 0) {
      // The whole curves are recorded since a key is about to be added. A null value makes the
      // insertion use the channel's current value, so the new key starts from what is shown.
      UndoChannelCurves(channel);
      Channel_InsertKey(channel, Time_FrameToTime(frame), 0, nullptr);
      // Looked up again because the insertion decides the new key's number. If the frame still
      // yields no key, the parameter edit is skipped.
      key = Channel_KeyAtFrame(channel, 0, frame);
      record = false;  // undoing the insertion takes the new key's edits with it
    }
    if (key != 0) {
      CurveBlock* speed = Channel_HasSpeedCurve(channel) ? Channel_GetSpeedCurve(channel) : nullptr;
      ApplyKeyParameter(channel, speed, code, key, value, record);
    }
  }
  Channel_NotifyChanged(channel);
}

// Prepares the key that the following Channel_DragValue calls overwrite. Where a key already
// serves the edit, its value is recorded for undo; otherwise one is inserted with the given value
// and its own undo. Time mode 3 prepares nothing, and Channel_DragValue stores nothing in it
// either.
void Channel_BeginValueDrag(Channel* channel, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (IsLocked(channel)) {
    StoreLockedCurrent(channel, valueType, value);
    return;
  }
  std::int32_t frame = 0;
  double time = 0;
  const std::int16_t timeMode = gProjectTime.timeMode;
  Time_ForMode(timeMode, &frame, &time);
  bool inserted = false;
  auto insert = [&] {
    Channel_InsertKeyUndo(channel, time, valueType, value);
    inserted = true;
  };
  if (timeMode == 1) {
    // Key number 0 means the current key, which is the one time mode 1 edits.
    UndoKeyChange(channel, -channel->id, KeyParamValue, 0);
  } else if (timeMode == 2) {
    if (Channel_EditsCurrentKey(channel))
      UndoKeyChange(channel, -channel->id, KeyParamValue, 0);
    else
      insert();
    Channel_DropFrameEntries(channel, frame);
  } else if (timeMode == 4) {
    // Three steps for mode 4: a key on the frame is recorded by its number; failing that, a key
    // already at the current time is recorded as the current key; a new key is inserted when
    // neither exists. This keeps a second key from being put at a taken time.
    if (const std::int32_t key = Channel_KeyOnFrame(channel, frame))
      UndoKeyChange(channel, -channel->id, KeyParamValue, key);
    else if (Channel_TimeTaken(channel, 0, gProjectTime.currentTime))
      UndoKeyChange(channel, -channel->id, KeyParamValue, 0);
    else
      insert();
    Channel_DropFrameEntries(channel, frame);
  }
  // The flag goes on just for a freshly inserted key; a drag of an existing key leaves the curves'
  // flags alone.
  if (inserted) SetXYZFlag(channel, true);
}

void Channel_BeginKeysDrag(Channel* channel, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (IsLocked(channel)) {
    StoreLockedCurrent(channel, valueType, value);
    return;
  }
  if (gProjectTime.timeMode == 3) return;
  // Each affected key gets its own undo record, and the table entries on its frame are dropped.
  // The value argument matters for a locked channel alone, since the movement arrives later as
  // deltas.
  ForSelectedOrCurrentKeys(channel, [&](CurveKey* k, std::int32_t n) {
    UndoKeyChange(channel, -channel->id, KeyParamValue, n);
    Channel_DropFrameEntries(channel, Time_TimeToFrame(k->time));
  });
}

// Called repeatedly while dragging, so it records no undo and sends no notification;
// Channel_BeginValueDrag has done the recording. Key 0 is the current key, stored through the
// quick path.
void Channel_DragValue(Channel* channel, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (IsLocked(channel))
    Channel_StoreCurrent(channel, valueType, value);
  else if (gProjectTime.timeMode == 1 || gProjectTime.timeMode == 2 || gProjectTime.timeMode == 4)
    Channel_StoreValueQuick(channel, 0, valueType, value);
}

void Channel_DragKeys(Channel* channel, std::int16_t valueType, const void* delta) {
  if (!channel) return;
  if (IsLocked(channel)) {
    Channel_StoreCurrent(channel, valueType, delta);
    return;
  }
  CurveBlock* main = Channel_GetMainCurve(channel);
  // The delta is added to what the key holds now, so callers pass the step since the last call,
  // not the total. A key at 10 given 2 and then 3 ends at 15. For colour channels
  // Channel_OffsetKeyValue stores the argument as the value itself.
  ForSelectedOrCurrentKeys(channel, [&](CurveKey*, std::int32_t n) {
    Channel_OffsetKeyValue(channel, main, n, valueType, delta);
  });
}

// Writes the current value without a lock test, undo record or notification, so a caller that
// needs these supplies them. In time mode 3 it does nothing.
void Channel_StoreCurrentUnlessFrameMode(Channel* channel, std::int16_t valueType, const void* value) {
  const std::int16_t timeMode = gProjectTime.timeMode;
  if (timeMode == 1 || timeMode == 2 || timeMode == 4) Channel_StoreCurrent(channel, valueType, value);
}

void Channel_SetValueAtCurrentFrame(Channel* channel, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (IsLocked(channel)) {
    Channel_StoreOffKeyValue(channel, valueType, value, false);
  } else {
    const std::int16_t timeMode = gProjectTime.timeMode;
    // Mode 3 writes frame-table entries at the current frame; modes 1, 2 and 4 store into the
    // current key by the full path, unlike the quick store used during a drag. The channel is then
    // re-evaluated so its current value agrees with what was written.
    if (timeMode == 3) {
      Channel_SetFrameEntries(channel, 0, gProjectTime.currentFrame, valueType, value);
    } else if (timeMode == 1 || timeMode == 2 || timeMode == 4) {
      Channel_StoreValue(channel, 0, valueType, value);
      SetXYZFlag(channel, false);
    }
    Channel_ReevaluateForTimeMode(channel);
  }
  Channel_NotifyChanged(channel);
}

void Channel_SetFrameValueAt(Channel* channel, std::int32_t frame, std::int16_t valueType, const void* value) {
  if (!channel) return;
  if (IsLocked(channel)) {
    Channel_SetValue(channel, valueType, value, 0);
    return;
  }
  UndoChannelKeyArrays(channel);
  const double number = FrameNumber(valueType, value);
  auto put = [&](CurveBlock* curve, double x) { Curve_FrameTablePut(curve, frame, x); };
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    put(&s->valueCurve, number);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    // A value that is not a vector spreads to all three axes: a double of 5 gives 5, 5, 5.
    double y = number, z = number;
    if (valueType == ValueTypeThree && value) {
      double xyz[3];
      std::memcpy(xyz, value, sizeof xyz);
      y = xyz[1];
      z = xyz[2];
    }
    put(&v->xCurve, number);
    put(&v->yCurve, y);
    put(&v->zCurve, z);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    const bool bytes = value && (valueType == ValueTypeColour || valueType == ValueTypeOpaqueColour);
    const std::uint8_t* b = static_cast<const std::uint8_t*>(value);
    const double red = bytes ? b[1] : number;
    const double green = bytes ? b[2] : number;
    const double blue = bytes ? b[3] : number;
    put(&c->redCurve, red);
    put(&c->greenCurve, green);
    put(&c->blueCurve, blue);
    if (c->alphaOn) {
      // Alpha comes from byte 0 of a full colour, is 255 for an opaque one, and otherwise repeats
      // blue, which then equals the plain number. An integer 128 thus writes 128 to all four
      // curves.
      const double alpha = valueType == ValueTypeColour && value    ? b[0]
                           : valueType == ValueTypeOpaqueColour    ? 255.0
                                                                   : blue;
      put(&c->alphaCurve, alpha);
    }
  }
  Channel_NotifyChanged(channel);
}

// Writes one curve's table entry with undo, leaving the lock test and notification to the caller,
// as Channel_EditComponentAtFrame does. A scalar ignores the component number.
void Channel_SetFrameComponent(Channel* channel, double /*time*/, std::int32_t frame, int component, double value) {
  if (!channel) return;
  CurveBlock* curve = nullptr;
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    curve = &s->valueCurve;
  } else if (Channel_VectorPart(channel)) {
    if (component >= 2 && component <= 4) curve = Channel_GetCurve(channel, component);
  } else if (ColourValue* c = Channel_ColourPart(channel)) {
    if ((component >= 3 && component <= 5) || (component == 2 && c->alphaOn))
      curve = Channel_GetCurve(channel, component);
  }
  // Leaves before the undo call, so an unknown component, or alpha on a colour without it, records
  // nothing.
  if (!curve) return;
  UndoChannelKeyArrays(channel);
  Curve_FrameTablePut(curve, frame, value);
}

void Channel_SetComponentAtFrame(Channel* channel, double time, std::int32_t frame, int component, double value) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  const ChannelTiming request = ComponentRequest(time, frame);
  // A key is stored as a whole value, so the edited number is merged into the value evaluated at
  // this time. Setting Y to 7 where the channel reads 1, 2, 3 stores 1, 7, 3.
  const ChannelValueBuffer b = ReplaceComponent(channel, &request, component, value);
  const std::int16_t timeMode = gProjectTime.timeMode;
  if (timeMode == 1)
    Channel_StoreKeyValueUndo(channel, 0, b.type, b.Data());
  else if (timeMode >= 2 && timeMode <= 4)
    Channel_KeyOnFrameOrInsert(channel, time, frame, b.type, b.Data());
}

void Channel_EditComponentAtFrame(Channel* channel, int component, std::int32_t frame, double value) {
  if (!channel) return;
  const double time = Time_FrameToTime(frame);
  if (IsLocked(channel)) {
    const ChannelTiming request = ComponentRequest(time, frame);
    const ChannelValueBuffer b = ReplaceComponent(channel, &request, component, value);
    Channel_StoreOffKeyValue(channel, b.type, b.Data(), true);
    Channel_NotifyChanged(channel);
    return;
  }
  // Mode 3 is taken out first, so the range test below it stands for modes 1, 2 and 4. Mode 3
  // changes one curve's table entry, the others a whole key.
  if (gProjectTime.timeMode == 3)
    Channel_SetFrameComponent(channel, time, frame, component, value);
  else if (gProjectTime.timeMode >= 1 && gProjectTime.timeMode <= 4)
    Channel_SetComponentAtFrame(channel, time, frame, component, value);
  // Either match is enough: the current time may lie between frames, where the frame number agrees
  // but the exact time does not.
  if (frame == gProjectTime.currentFrame || time == gProjectTime.currentTime)
    Channel_ReevaluateForTimeMode(channel);
  Channel_NotifyChanged(channel);
}

void Channel_RemoveFrame(Channel* channel, std::int32_t frame) {
  if (!channel || channel->valueKind == ChannelFolder) return;
  UndoChannelKeyArrays(channel);
  // Four slots suffice: a colour has the most value curves, with red, green, blue and alpha.
  CurveBlock* curves[4];
  const int n = Channel_ValueCurves(channel, curves);
  for (int i = 0; i < n; ++i) Curve_FrameTableRemove(curves[i], frame);
}

void Channel_CopyAnimation(Channel* target, Channel* source) {
  if (!target || !source || target->valueKind != source->valueKind) return;
  // Brings the source's current value up to date first, because a locked target receives that
  // value instead of the curves.
  Channel_ReevaluateForTimeMode(source);
  if (IsLocked(target)) {
    Channel_ReevaluateForTimeMode(target);
    const ChannelValueBuffer b = Channel_CurrentBuffer(source);
    Channel_SetValue(target, b.type, b.Data(), 0);
  } else {
    // Two records are needed, one for the curves and one for the key arrays, as the copy replaces
    // the target's animation as a whole.
    UndoChannelCurves(target);
    UndoChannelKeyArrays(target);
    Channel_CopyCurve(source, target);
  }
  Channel_ReevaluateForTimeMode(target);
  Channel_NotifyChanged(target);
}

void Channel_KeyAtTimeOp(Channel* channel, double time, std::int16_t valueType, const void* value, int op) {
  if (!channel || channel->valueKind == ChannelFolder || IsLocked(channel)) return;
  switch (op) {
    case 1:
      // Ops 1 and 2 are filters in front of op 0. Op 1 falls through the next case, whose test is
      // guarded by op == 2 and so does not apply to it. A filtered channel returns without undo or
      // notification.
      if (!(channel->flags & ChannelMarkedBit)) return;
      [[fallthrough]];
    case 2:
      if (op == 2 && !(channel->flags & ChannelOffKeyValueBit)) return;
      [[fallthrough]];
    case 0:
      UndoChannelCurves(channel);
      Channel_InsertKey(channel, time, valueType, value);
      break;
    case 3: {
      // A taken time ends the call before anything changes. After an insertion the table entries
      // on that frame are removed from the value curves.
      if (Channel_TimeTaken(channel, 0, time)) return;
      Channel_InsertKey(channel, time, valueType, value);
      const std::int32_t frame = Time_TimeToFrame(time);
      CurveBlock* curves[4];
      const int n = Channel_ValueCurves(channel, curves);
      for (int i = 0; i < n; ++i) Curve_FrameTableRemove(curves[i], frame);
      break;
    }
    case 4: {
      UndoChannelCurves(channel);
      // An index of 0 or less means no key sits at the time, so one is inserted; a positive index
      // has its value overwritten in place. The undo above covers both outcomes.
      const std::int32_t index = Channel_KeyIndexAtTime(channel, time);
      if (index > 0)
        Channel_StoreValue(channel, index, valueType, value);
      else
        Channel_InsertKey(channel, time, valueType, value);
      break;
    }
    default:
      return;
  }
  Channel_NotifyChanged(channel);
}

// Passes a null value, which makes the insertions key each channel's own current value.
void Element_KeyChannelsAt(Element* element, double time, int op) {
  for (Channel* c = Channel_Scene().ChannelList(element); c; c = Channel_Next(c)) Channel_KeyAtTimeOp(c, time, 0, nullptr, op);
}

void Element_DeleteChannelKeys(Element* element, int selector) {
  for (Channel* c = Channel_Scene().ChannelList(element); c; c = Channel_Next(c)) {
    if (c->valueKind == ChannelFolder) continue;
    // Channels that hold nothing for the selector are skipped before the undo call, so they get
    // neither an undo record nor a notification.
    if (selector == KeyMarked && !Channel_HasMarkedKeys(c)) continue;
    if (selector == KeySelected && !Channel_IsCurveSelected(c)) continue;
    UndoChannelCurves(c);
    Channel_DeleteKeys(c, selector, gProjectTime.startTime);
    // With every key gone the off-key mark is cleared as well; the other selectors may leave keys
    // behind and keep it.
    if (selector == KeyAll) c->flags &= ~ChannelOffKeyMarkBit;
    Channel_NotifyChanged(c);
  }
}
