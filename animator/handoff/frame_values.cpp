/*
 * Samples an element's channels, position, rotation and matrices for one image, at the frame time
 * and at a blur time. The job's blur settings and the current blur sample share one record, gBlur.
 * SetJobBlurTiming fills the job part and SetBlurSample the sample part, so SetBlurSample has to
 * run for an image before any of the AtBlur functions read it. Those functions take a value at
 * both times and join the two through BlurValue.
 */
#include "animator/handoff/frame_values.h"

#include <cmath>

#include "animator/channels/channel_reads.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/timing.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/transform_access.h"
#include "base/math/matrix.h"

namespace {

JobBlurTiming gBlur;

// The channel's value at the time without disturbing its current value.
bool Read(const Element* element, std::int32_t id, double time, std::int16_t type, void* out) {
  // A null element gives false and leaves `out` untouched, which is why the callers zero their
  // buffers first.
  return element && ChannelList_ValueAt(Element_GetChannels(element), id, time, type, out);
}

}  // namespace

JobBlurTiming& CurrentJobBlur() { return gBlur; }

void SetJobBlurTiming(std::uint32_t blurWord, std::int32_t sampleSetting, std::int32_t subFrameCount,
                      double timing1, double shutter, double timing3) {
  gBlur.motionBlurWord = blurWord & 0xFFFFu;
  gBlur.sampleSetting = sampleSetting;
  gBlur.subFrameCount = subFrameCount;
  gBlur.timing1 = timing1;
  // With sub-frames the passed shutter is dropped: 4 sub-frames and a shutter of 0.5 store 1.0.
  // The sample time and wrapped flag are not touched here.
  gBlur.shutter = subFrameCount > 0 ? 1.0 : shutter;
  gBlur.timing3 = timing3;
}

bool JobBlurOn() { return gBlur.motionBlurWord & 3u; }

void SetBlurSample(double sampleTime, bool wrapped) {
  gBlur.sampleTime = sampleTime;
  gBlur.wrapped = wrapped;
}

double BlurValue(double atFrame, double atSubFrame) {
  // When wrapped, a value of 10 at the frame and 8 at the sub-frame gives 2 * 10 - 8 = 12, the
  // same step carried on past the frame.
  return gBlur.wrapped ? 2 * atFrame - atSubFrame : atSubFrame;
}

double ChannelDouble(const Element* element, std::int32_t id, double time) {
  double value = 0;
  Read(element, id, time, ValueTypeDouble, &value);
  return value;
}

float ChannelFloat(const Element* element, std::int32_t id, double time) {
  return float(ChannelDouble(element, id, time));
}

bool ChannelOn(const Element* element, std::int32_t id, double time) { return ChannelDouble(element, id, time) != 0; }

std::int32_t ClampToInt(double value, std::int32_t lo, std::int32_t hi) {
  const double v = std::floor(value);
  // Written as a negated test so that NaN, which fails every comparison, also gives lo. Both
  // bounds are checked before the cast because converting an out-of-range double to an integer is
  // undefined. Flooring goes downward: -2.5 becomes -3.
  if (!(v >= lo)) return lo;
  if (v > hi) return hi;
  return std::int32_t(v);
}

std::int32_t ChannelInt(const Element* element, std::int32_t id, double time, std::int32_t lo, std::int32_t hi) {
  return ClampToInt(ChannelDouble(element, id, time), lo, hi);
}

Atlas::ColorARGB ChannelColor(const Element* element, std::int32_t id, double time) {
  std::uint8_t bytes[4] = {0, 0, 0, 0};
  Read(element, id, time, ValueTypeColour, bytes);
  return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

void ChannelTriple(const Element* element, std::int32_t id, double time, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  Read(element, id, time, ValueTypeThree, out);
}

double ChannelDoubleAtBlur(const Element* element, std::int32_t id, double time) {
  return BlurValue(ChannelDouble(element, id, time), ChannelDouble(element, id, gBlur.sampleTime));
}

namespace {

using PartReader = void (*)(Element*, const ChannelTiming*, double*);

void PartAt(PartReader read, const Element* element, double time, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  if (!element) return;
  ChannelTiming request;
  ChannelTiming_Init(&request, 2, TimingNoStoreBit, 0, time, 0);
  // The getters take a non-const element, hence the cast.
  read(const_cast<Element*>(element), &request, out);
}

void PartAtBlur(PartReader read, const Element* element, double time, double out[3]) {
  double atFrame[3], atSub[3];
  PartAt(read, element, time, atFrame);
  PartAt(read, element, gBlur.sampleTime, atSub);
  // Each component is extrapolated by itself and angles are not brought back into one turn: 355 at
  // the frame and 340 at a wrapped sample give 370.
  for (int i = 0; i < 3; ++i) out[i] = BlurValue(atFrame[i], atSub[i]);
}

}  // namespace

void ElementPositionAt(const Element* element, double time, double out[3]) {
  PartAt(Element_GetPosition, element, time, out);
}
void ElementRotationAt(const Element* element, double time, double out[3]) {
  PartAt(Element_GetRotation, element, time, out);
}
void ElementPositionAtBlur(const Element* element, double time, double out[3]) {
  PartAtBlur(Element_GetPosition, element, time, out);
}
void ElementRotationAtBlur(const Element* element, double time, double out[3]) {
  PartAtBlur(Element_GetRotation, element, time, out);
}

void TransformPoint(const Atlas::Matrix4& m, double p[3]) { Atlas::TransformPointInPlace(p[0], p[1], p[2], m); }

void ElementMatrix(const Element* element, int number, Atlas::Matrix4* out) {
  Atlas::MatrixSetIdentity(*out);
  // Numbers count from 1, so matrix 6 is m[5]; a number outside 1 to 10 leaves the identity.
  if (Element_IsFull(element) && number >= 1 && number <= 10) *out = element->transform.m[number - 1];
}

void ElementViewMatrix(const Element* element, bool blurTime, Atlas::Matrix4* out) {
  Atlas::MatrixSetIdentity(*out);
  if (!Element_IsFull(element)) return;
  Atlas::Matrix4 world;
  ElementMatrix(element, blurTime ? 9 : 6, &world);
  // A world matrix that cannot be inverted counts as the identity, and its y column is still
  // negated below. An element that is not full has already returned with the plain identity.
  if (!Atlas::MatrixInvert(world, *out)) Atlas::MatrixSetIdentity(*out);
  for (auto& row : out->m) row[1] = -row[1];
}

float AtLeast(double value, double floor) { return float(value < floor ? floor : value); }
