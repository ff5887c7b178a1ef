// Operations on the project's time base beyond its conversions.
#include "animator/scene/project_time_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_typed.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_edits.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_timing.h"
#include "animator/scene/element_transform.h"
#include "base/math/scalar.h"

namespace {

// The preset number minus 1; 30 frames per second (preset 2) after a reset.
std::int32_t gFrameRatePreset = 1;

// Times this close to a frame's time are that frame's time.
constexpr double kFrameSnap = 1e-7;

// Copies bytes, so the output needs no particular alignment, but it must have room for sizeof(T)
// bytes.
template <class T>
void Put(void* out, T value) {
  std::memcpy(out, &value, sizeof value);
}

// A speed of a path-sampled curve: the change from the neighbouring
// frame-table entry per second (entry `index` counted from 1).
double PathSpeed(const CurveBlock* curve, int index) {
  // The first entry has no predecessor and uses the step to the second instead. Values 2 and 5 at
  // frames 10 and 12 give 3 * 30 / 2 = 45 per second at 30 frames per second. The sign is dropped,
  // so a falling value has a positive speed.
  const FrameTable& table = *curve->frameTable;
  if (table.size() < 2) return 0;
  const size_t i = size_t(index - 1);
  const FrameEntry& a = i == 0 ? table[0] : table[i - 1];
  const FrameEntry& b = i == 0 ? table[1] : table[i];
  const int frames = b.frame - a.frame;
  if (frames == 0) return 0;
  return std::fabs(b.value - a.value) * gProjectTime.framesPerSecond / frames;
}

// A channel's current value of one component.
double CurrentComponent(Channel* channel, int component) {
  // Components 2 to 4 are a vector's x, y and z, and 2 to 5 index a colour's bytes from 0. Any
  // other component falls back to x or red; a scalar ignores it.
  if (const ScalarValue* s = Channel_ScalarPart(channel)) return s->currentValue;
  if (const VectorValue* v = Channel_VectorPart(channel))
    return component >= 2 && component <= 4 ? VectorAxis(v->currentValue, component - 2) : v->currentValue.x;
  if (const ColourValue* c = Channel_ColourPart(channel)) {
    const Atlas::ColorARGB bytes = UnpackColour(c->currentColour);
    return component >= 2 && component <= 5 ? ColourByte(bytes, component - 2) : bytes.red;
  }
  return 0;
}

}  // namespace

bool Time_SetFrameRate(double framesPerSecond, bool fields) {
  // Frames need a positive, finite rate to be spaced by: anything else would
  // make negative frame counts or frames at infinity.
  if (!(framesPerSecond > 0) || !std::isfinite(framesPerSecond)) return false;
  ProjectTime& p = gProjectTime;
  // From a rate of 0 (a damaged project) there is no ratio to rescale by, and
  // the end time stays where it is.
  const double ratio = p.framesPerSecond > 0 ? framesPerSecond / p.framesPerSecond : 1.0;
  p.framesPerSecond = framesPerSecond;
  // Half a frame: 0.02 seconds at 25 frames per second.
  p.timeTolerance = 1 / (2 * framesPerSecond);
  p.fields = fields ? 1 : 0;
  // These limits use the old frame count and end time, so they must run before both are recomputed
  // below.
  p.rangeFirst = std::min(p.rangeFirst, p.frameCount);
  p.rangeLast = std::min(p.rangeLast, p.frameCount);
  p.currentTime = std::min(p.currentTime, p.endTime);
  // Frames count from 1, so the distance from frame 1 is what scales. Going from 30 to 60, frame
  // 31 becomes 2 * 30 + 1 = 61, still one second in.
  p.rangeFirst = Atlas::FloorToInt(ratio * (p.rangeFirst - 1)) + 1;
  p.rangeLast = Atlas::FloorToInt((p.rangeLast - 1) * ratio) + 1;
  p.frameCount = Time_FrameCount();
  // Puts the end on the last frame's time: 61 frames at 30 per second from a start of 0 end at 60
  // / 30 = 2 seconds.
  p.endTime = (p.frameCount - 1) / framesPerSecond + p.startTime;
  p.currentFrame = Time_TimeToFrame(p.currentTime);
  return true;
}

void Time_SetFrameRatePreset(std::int32_t preset) {
  switch (preset) {
    case 2: Time_SetFrameRate(30, false); break;
    case 3: Time_SetFrameRate(60, true); break;
    case 4: Time_SetFrameRate(25, false); break;
    case 5: Time_SetFrameRate(50, true); break;
    case 6: Time_SetFrameRate(24, false); break;
    default: break;
  }
  // Stored even for a number without a rate above, such as 1, which leaves the project's rate as
  // it is.
  gFrameRatePreset = preset - 1;
}

// Gives the stored form, one below the preset number: 3 for preset 4. Time_RestoreFrameRatePreset
// takes the same form and does not touch the rate.
std::int32_t Time_FrameRatePreset() { return gFrameRatePreset; }

void Time_RestoreFrameRatePreset(std::int32_t stored) { gFrameRatePreset = stored; }

// Answers the preset number itself, not the stored form. Rates are compared exactly and fields
// must agree, so 60 without fields gives 1, the answer for a rate with no preset.
std::int32_t Time_PresetForRate(double framesPerSecond, bool fields) {
  if (fields) {
    if (framesPerSecond == 60) return 3;
    if (framesPerSecond == 50) return 5;
    return 1;
  }
  if (framesPerSecond == 30) return 2;
  if (framesPerSecond == 25) return 4;
  if (framesPerSecond == 24) return 6;
  return 1;
}

// Here the frame is the master and the time follows; Time_SyncCurrentFrame goes the other way.
void Time_GoToCurrentFrame() {
  gProjectTime.currentTime = Time_FrameToTime(gProjectTime.currentFrame);
  Element_PostChange(kChangeCurrentTime, nullptr, 0xfffff);
  Element_PostChange(kChangeSnapTime, nullptr, 0xfffff);
  Element_PostChange(kChangeTimingPalette, nullptr, 0x7ffff000);
}

void Time_SyncCurrentFrame() {
  gProjectTime.currentFrame = Time_TimeToFrame(gProjectTime.currentTime);
  Element_PostChange36(nullptr);
}

void Time_NotifyChanged() { Element_PostChange36(nullptr); }

void Time_ClampCurrent() {
  ProjectTime& p = gProjectTime;
  // The start is applied last, so it wins if the end lies before it.
  p.currentTime = std::max(p.startTime, std::min(p.currentTime, p.endTime));
  p.currentFrame = Time_TimeToFrame(p.currentTime);
  const double frameTime = Time_FrameToTime(p.currentFrame);
  const double off = std::fabs(p.currentTime - frameTime);
  if (p.timeMode == 2) {
    LayoutChannelServices* layout = LayoutChannels::Get();
    // Without the layout service, display mode 0 applies, which snaps only within 1e-7 of the
    // frame's time. Mode 2 snaps from anywhere less than a frame away.
    const std::int32_t display = layout ? layout->Layout_TimeDisplayMode() : 0;
    if ((display == 0 && off < kFrameSnap) || (display == 2 && off < Time_FrameDuration())) p.currentTime = frameTime;
  } else if (p.timeMode == 3 || p.timeMode == 4) {
    if (off < kFrameSnap) p.currentTime = frameTime;
  }
  // With fields on, the range stops one short of the count: 120 frames give 119.
  const std::int32_t last = p.frameCount - (p.fields ? 1 : 0);
  // In range mode 1 the last frame follows the project's length, growing as well as shrinking; in
  // other modes the range is only cut back.
  if (p.rangeMode == 1) {
    p.rangeLast = last;
  } else {
    p.rangeFirst = std::min(p.rangeFirst, last);
    p.rangeLast = std::min(p.rangeLast, last);
  }
}

void Time_GoToKey(std::int32_t /*windowKind*/, Element* element, std::int32_t /*partCode*/, std::int32_t channelId,
                  std::int32_t keyIndex) {
  Channel* channel = Channel_FindById(Element_GetChannels(element), channelId);
  // Going to the key that is already current does nothing and posts no changes.
  if (!channel || keyIndex == Channel_CurrentKeyIndex(channel)) return;
  ProjectTime& p = gProjectTime;
  p.currentTime = Channel_KeyTime(channel, keyIndex);
  // Clamping may move the key's time into the project's limits or onto a frame, so the snap below
  // uses the resulting current time.
  Time_ClampCurrent();
  p.currentKeyNumber = keyIndex;
  Channel_SnapToKey(channel, p.currentTime, p.timeTolerance);
  // Time mode 1 times every channel at the key number just made current.
  Element_SetChannelTiming(element, p.timeMode);
  if (Atlas::ObjectNodeKind(element) == kKindEffector) {
    Element_Update(element);
    Element_UpdateMatrices(element);
  }
  Element_PostChange36(nullptr);
  Element_PostChange(kChangeLayout23, nullptr, 0x4fffff0);
  Element_PostChange(kChangeTimingPalette, nullptr, 0x7ffff000);
  Element_PostChange(kChangeLayoutRows, nullptr, 0x4fffff0);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7fffff00);
  Element_PostChange(kChangeShowInEditor, element, 0x7ffff0ff);
}

// The output must have the size its kind asks for, from one byte for a truth value to eight for a
// double. ValueTypeThree stores a single double, and an unlisted kind leaves the output unchanged.
void Value_StoreTyped(std::int16_t kind, void* out, double value) {
  if (!out) return;
  switch (kind) {
    case ValueTypeReal: Put(out, float(value)); break;
    case ValueTypeDouble:
    case ValueTypeThree: Put(out, value); break;
    case ValueTypeInt32: Put(out, Atlas::FloorToNonNegativeInt(value)); break;
    case ValueTypeInt16: Put(out, Atlas::FloorToShort(value)); break;
    // 0.5 itself counts as true.
    case ValueTypeTruth: Put(out, std::uint8_t(value >= 0.5 ? 1 : 0)); break;
    default: break;
  }
}

// A key on the frame gives its own value and sets flags to 1; otherwise the curve is evaluated and
// flags stay 0. A null curve gives 0.
double Curve_KeyValueAtFrame(CurveBlock* curve, const TimingCurve* samples, std::int32_t frame, FrameEntry* out) {
  double value = 0;
  std::uint32_t flags = 0;
  if (curve) {
    const ProjectTime& p = gProjectTime;
    const int key = Curve_KeyAtFrame(curve, 0, frame, p.frameCount, p.startTime, p.framesPerSecond);
    if (key > 0 && curve->firstKey) {
      value = Curve_KeyValue(curve, key);
      flags = 1;
    } else {
      // A timing curve, when given, decides which time the frame stands for; else the project's
      // even spacing does.
      const double time = samples ? Curve_SampleTime(samples, frame) : Time_FrameToTime(frame);
      value = Curve_Evaluate(curve, time, Time_FrameDuration());
    }
  }
  if (out) *out = FrameEntry{flags, frame, value};
  return value;
}

void Channel_SampleForDisplay(Element* element, std::int32_t componentId, std::int32_t frame,
                              std::int32_t displayKind, FrameEntry* out) {
  if (!out) return;
  *out = FrameEntry{0, frame, 0.0};
  // Frames start at 1; earlier ones keep the zero entry written above.
  if (frame <= 0) return;
  // Kinds 10 to 17 repeat 1 to 8, so 12 is handled as 3.
  const int kind = displayKind >= 10 && displayKind <= 17 ? displayKind - 9 : displayKind;
  // The last decimal digit is the component: 1203 means component 3 of channel 1200.
  const int component = componentId % 10;
  Channel* channel = Channel_FindById(Element_GetChannels(element), componentId - component);
  CurveBlock* curve = Channel_GetCurve(channel, component);
  if (!curve) return;
  const double time = Time_FrameToTime(frame);
  switch (kind) {
    case 1:
      // With the off-key bit set, the current frame shows the value held in the channel rather
      // than the curve's; other frames still read the curve.
      if ((channel->flags & ChannelOffKeyValueBit) && frame == gProjectTime.currentFrame)
        out->value = CurrentComponent(channel, component);
      else
        Curve_KeyValueAtFrame(curve, nullptr, frame, out);
      break;
    case 2: {
      // Entries count from 1, and 0 or less means that the frame is not in the table, so the speed
      // comes from the channel instead.
      const int index = Curve_FrameTableIndex(curve, frame);
      if (index <= 0)
        out->value = Channel_SpeedAt(channel, 1, time);
      else
        out->value = curve->count < 2 ? 0 : PathSpeed(curve, index);
      break;
    }
    case 3: out->value = Channel_SpeedAt(channel, 2, time); break;
    case 4:
    case 5:
    // Kinds 4, 5 and 6 ask for parameters 1, 2 and 3.
    case 6: out->value = Curve_TCBAt(curve, kind - 3, time); break;
    case 7:
    // Kinds 7 and 8 become 3 and 4.
    case 8: out->value = Curve_AngleAt(curve, kind - 4, time); break;
    default: break;
  }
}
