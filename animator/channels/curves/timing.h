#pragma once
// The two records that carry time through the channel layer: the sample
// times of a frame range (TimingCurve) and an evaluation request
// (ChannelTiming).
#include <cstdint>
#include <memory>
#include <vector>

// The times at which a range of frames is sampled: one per frame, or with
// motion blur several spread over the shutter interval of each frame.
struct TimingCurve {
  double step = 0;  // seconds between two frames
  double endTime = 0;
  double startTime = 0;  // time of frame 1
  std::int32_t lastIndex = -1;   // last sample index (a frame until sub-samples are built)
  std::int32_t firstIndex = -1;  // first sample index
  std::int32_t subSamples = 0;   // per frame; 0 without motion blur
  float shutter = 0;             // fraction of a frame the sub-samples spread over
  std::int32_t sampleCount = 0;
  double single = 0;  // the sample when sampleCount is 1
  // The samples otherwise; shared, so a curve describing another's samples
  // (a channel's re-timing cache) keeps them alive.
  std::shared_ptr<const std::vector<double>> samples;
};

// Thrown when a timing curve or the channel samples over it cannot be built
// (code 1).
class TimingException {
 public:
  explicit TimingException(std::int32_t code) : code(code) {}
  virtual ~TimingException() = default;
  std::int32_t code;
};

// The curve the project's frames are sampled on; the shell rebuilds it from
// the project time whenever the timing changes.
extern TimingCurve gProjectFrameCurve;

TimingCurve* TimingCurve_InitEmpty(TimingCurve* curve);
// Frames below 1 become 1.  Returns what TimingCurve_BuildSamples returns.
int TimingCurve_Init(TimingCurve* curve, double startTime, double step, std::int32_t firstFrame,
                     std::int32_t lastFrame);
int TimingCurve_InitBlur(TimingCurve* curve, double startTime, double step, std::int32_t firstFrame,
                         std::int32_t lastFrame, double shutter, std::int32_t subSamples);
// 1 for a single sample, the sample count for one per frame, subSamples + 1
// with sub-samples; throws TimingException(1) when the samples cannot be held.
int TimingCurve_BuildSamples(TimingCurve* curve);
void TimingCurve_Clear(TimingCurve* curve);
double Curve_SampleTime(const TimingCurve* curve, std::int32_t sample);
std::int32_t TimingCurve_NearestSample(const TimingCurve* curve, double time);

// An evaluation request.
struct ChannelTiming {
  // 0 current key, 1 key `frame`, 2-4 the curve at frame and time, 5 current
  // value, 6 previous value, 7 opaque black (colours).
  std::int32_t mode = 0;
  std::uint32_t options = 0;  // bit 0: do not store; bit 1: the blend range is valid
  std::int32_t flagA = 0;
  std::int32_t flagB = 0;
  std::int32_t rangeFromFrame = 0;
  std::int32_t rangeToFrame = 0;
  double rangeFromTime = 0;
  double rangeToTime = 0;
  double time = 0;
  double frameDuration = 0;  // the step window of curve evaluation
  std::int32_t frame = 0;
};

constexpr std::uint32_t TimingNoStoreBit = 1u << 0;
constexpr std::uint32_t TimingRangeBit = 1u << 1;

ChannelTiming* ChannelTiming_Init(ChannelTiming* request, std::int16_t mode, std::uint32_t options,
                                  std::int32_t frame, double time, double frameDuration);
void ChannelTiming_SetFlags(ChannelTiming* request, int flagA, int flagB);
void ChannelTiming_SetRange(ChannelTiming* request, std::int32_t fromFrame, std::int32_t toFrame, double fromTime,
                            double toTime);
std::int32_t ChannelTiming_Frame(const ChannelTiming* request);
