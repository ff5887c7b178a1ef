// Timing curves and evaluation requests.
#include "animator/channels/curves/timing.h"

#include <cmath>
#include <cstdint>
#include <new>

// Turns a frame range into sample times and fills in the requests that ask a channel for a value.
// TimingCurve_Init and TimingCurve_InitBlur store the range and hand over to
// TimingCurve_BuildSamples, which leaves either one time in single or a table in samples.
// Curve_SampleTime then goes from sample number to time and TimingCurve_NearestSample from time to
// sample number, with SampleAt reading whichever form the curve has. A ChannelTiming is filled by
// ChannelTiming_Init first, because that resets the flags and range the other setters write.
TimingCurve gProjectFrameCurve;

TimingCurve* TimingCurve_InitEmpty(TimingCurve* curve) {
  if (curve) *curve = TimingCurve();
  return curve;
}

int TimingCurve_Init(TimingCurve* curve, double startTime, double step, std::int32_t firstFrame,
                     std::int32_t lastFrame) {
  return TimingCurve_InitBlur(curve, startTime, step, firstFrame, lastFrame, 0, 0);
}

int TimingCurve_InitBlur(TimingCurve* curve, double startTime, double step, std::int32_t firstFrame,
                         std::int32_t lastFrame, double shutter, std::int32_t subSamples) {
  curve->startTime = startTime;
  curve->step = step;
  // startTime belongs to frame 1, not to firstFrame: with start 0 and step 0.04, a range from
  // frame 3 begins at 0.08.
  curve->firstIndex = firstFrame < 1 ? 1 : firstFrame;
  curve->lastIndex = lastFrame < 1 ? 1 : lastFrame;
  curve->endTime = startTime + step * (curve->lastIndex - curve->firstIndex);
  curve->shutter = float(shutter);
  curve->subSamples = subSamples;
  return TimingCurve_BuildSamples(curve);
}

// Run once per setup: with sub-samples it overwrites the frame numbers in firstIndex and lastIndex
// with sample numbers, which a second run would take for frames.
int TimingCurve_BuildSamples(TimingCurve* curve) {
  const std::int64_t f = curve->firstIndex;
  const std::int64_t l = curve->lastIndex;
  auto frameTime = [curve](std::int64_t j) { return curve->startTime + double(j - 1) * curve->step; };
  curve->samples.reset();
  const bool blur = curve->subSamples > 1 && curve->shutter > 0;
  const std::int64_t perFrame = blur ? std::int64_t(curve->subSamples) + 1 : 1;
  const std::int64_t count = (l - f + 1) * perFrame;
  // Zeroed before the throw, so a range that ends before it starts, or holds too many samples,
  // leaves a curve that reads as empty.
  curve->sampleCount = count > 0 && count <= INT32_MAX ? std::int32_t(count) : 0;
  if (count <= 0 || count > INT32_MAX) throw TimingException(1);

  if (!blur && f == l) {
    curve->single = frameTime(f);
    return 1;
  }
  std::shared_ptr<std::vector<double>> samples;
  try {
    samples = std::make_shared<std::vector<double>>();
    // With the room reserved here the push_back calls below do not allocate, so running out of
    // memory shows up inside this try.
    samples->reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    throw TimingException(1);
  }
  if (blur) {
    const int s = curve->subSamples;
    const double g = curve->shutter * curve->step / s;
    for (std::int64_t j = f; j <= l; ++j) {
      // With step 0.04, shutter 0.5 and s 4, g is 0.005: frame 1 at time 0 gets 0, 0.005, 0.010
      // and 0.015, then 0.035, one g before frame 2. The times stay in rising order only while
      // shutter is at most 1.
      for (int m = 0; m < s; ++m) samples->push_back(frameTime(j) + m * g);
      samples->push_back(frameTime(j + 1) - g);
    }
    // Sample numbers: frame j's samples are (s + 1)(j - 1) + 1 .. (s + 1) j,
    // so the last frame's sub-samples keep their own numbers.
    curve->firstIndex = std::int32_t(perFrame * (f - 1) + 1);
    // Frames 3 to 4 with 5 samples each become samples 11 to 20.
    curve->lastIndex = std::int32_t(perFrame * l);
    curve->samples = std::move(samples);
    return s + 1;
  }
  double t = frameTime(f);
  for (std::int64_t k = 0; k < count; ++k, t += curve->step) samples->push_back(t);
  curve->samples = std::move(samples);
  return curve->sampleCount;
}

void TimingCurve_Clear(TimingCurve* curve) {
  if (!curve) return;
  curve->samples.reset();
  curve->sampleCount = 0;
  curve->firstIndex = curve->lastIndex = -1;
}

namespace {

// Sample at position `pos` (0-based) of a curve holding at least one.
double SampleAt(const TimingCurve* curve, std::int64_t pos) {
  if (curve->sampleCount == 1) return curve->single;
  if (curve->samples && !curve->samples->empty()) {
    const std::vector<double>& s = *curve->samples;
    if (pos < 0) pos = 0;
    if (pos >= std::int64_t(s.size())) pos = std::int64_t(s.size()) - 1;
    return s[size_t(pos)];
  }
  return curve->startTime + double(curve->firstIndex + pos - 1) * curve->step;
}

}  // namespace

double Curve_SampleTime(const TimingCurve* curve, std::int32_t sample) {
  if (!curve || curve->sampleCount <= 0) return 0;
  if (curve->sampleCount == 1) return curve->single;
  // Without a table the number is not clamped and the time simply runs on; with one, numbers
  // outside the range take the first or last sample.
  if (!curve->samples) return curve->startTime + double(sample - 1) * curve->step;
  if (sample < curve->firstIndex) return SampleAt(curve, 0);
  if (sample > curve->lastIndex) return SampleAt(curve, std::int64_t(curve->lastIndex) - curve->firstIndex);
  return SampleAt(curve, std::int64_t(sample) - curve->firstIndex);
}

std::int32_t TimingCurve_NearestSample(const TimingCurve* curve, double time) {
  if (!curve) return -1;
  if (curve->sampleCount < 2) return curve->firstIndex;
  const std::int64_t n = curve->sampleCount;
  const double first = SampleAt(curve, 0);
  const double last = SampleAt(curve, n - 1);
  if (time < first) return curve->firstIndex;
  if (time > last) return curve->lastIndex;
  const double half = curve->step / 2;
  if (std::fabs(time - first) < half) return curve->firstIndex;
  if (std::fabs(time - last) < half) return curve->lastIndex;
  double previous = std::fabs(time - first);
  // Relies on rising times: the distance shrinks up to the nearest sample, so the first growth
  // means the one before was it. For times 0, 0.04, 0.08, 0.12 and time 0.05 the distances run
  // 0.05, 0.01, 0.03, which picks the second. A tie goes to the later sample.
  for (std::int64_t i = 1; i < n; ++i) {
    double d = std::fabs(time - SampleAt(curve, i));
    if (d > previous) return std::int32_t(curve->firstIndex + i - 1);
    previous = d;
  }
  return curve->lastIndex;
}

ChannelTiming* ChannelTiming_Init(ChannelTiming* request, std::int16_t mode, std::uint32_t options,
                                  std::int32_t frame, double time, double frameDuration) {
  if (!request) return nullptr;
  *request = ChannelTiming();
  request->mode = mode;
  request->options = options;
  request->frame = frame;
  request->time = time;
  request->frameDuration = frameDuration;
  return request;
}

void ChannelTiming_SetFlags(ChannelTiming* request, int flagA, int flagB) {
  if (!request) return;
  // Only the low byte is kept: 0x101 becomes 1 and 0x100 becomes 0.
  request->flagA = flagA & 0xff;
  request->flagB = flagB & 0xff;
}

void ChannelTiming_SetRange(ChannelTiming* request, std::int32_t fromFrame, std::int32_t toFrame, double fromTime,
                            double toTime) {
  if (!request) return;
  // The bit is what makes readers look at the four range fields.
  request->options |= TimingRangeBit;
  request->rangeFromFrame = fromFrame;
  request->rangeToFrame = toFrame;
  request->rangeFromTime = fromTime;
  request->rangeToTime = toTime;
}

std::int32_t ChannelTiming_Frame(const ChannelTiming* request) {
  if (!request) return 0;
  return (request->options & TimingRangeBit) ? request->rangeFromFrame : request->frame;
}
