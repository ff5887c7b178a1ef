// Evaluation cost of curves by interpolation type: one long curve sampled
// many times, and the channel set of a typical element over a shot.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/retime.h"
#include "animator/channels/curves/value_parts.h"

namespace {

const int kTypes[] = {CurveLinear, CurveSpline, CurveTCB, CurveStep, CurveHermite,
                      CurveBezier, CurveWeightedBezier, CurveSpeed};

double Wiggle(int i) { return std::sin(i * 0.37) * 10 + i * 0.1; }

void BuildCurve(CurveBlock* curve, int type, int keys) {
  Curve_InitType(curve, type);
  for (int i = 0; i < keys; ++i) {
    double v = type == CurveSpeed ? std::fabs(Wiggle(i)) + 1 : Wiggle(i);
    Curve_AppendKey(curve, Key_Create(v, i * 0.5, type));
  }
  Curve_UpdateTimeRange(curve);
  Curve_RebuildSegments(curve);
}

// 1,000 keys, 100,000 times swept from before the first key to after the
// last, as playback and rendering ask for them.
void BM_LongCurve(benchmark::State& state) {
  const int type = kTypes[state.range(0)];
  CurveBlock curve;
  BuildCurve(&curve, type, 1000);
  Curve_SetExtrapolation(&curve, 2, ExtrapolateRepeat);
  const int samples = 100000;
  const double span = curve.endTime - curve.startTime;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < samples; ++i) sum += Curve_Evaluate(&curve, -1 + (span + 2) * i / samples, 1.0 / 30);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * samples);
  state.SetLabel(std::to_string(type));
}
BENCHMARK(BM_LongCurve)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The same curve asked at scattered times: every call finds its segment anew.
void BM_LongCurveScattered(benchmark::State& state) {
  const int type = kTypes[state.range(0)];
  CurveBlock curve;
  BuildCurve(&curve, type, 1000);
  std::vector<double> times(100000);
  for (size_t i = 0; i < times.size(); ++i) times[i] = std::fmod(i * 7919.0 * 0.013, curve.endTime);
  for (auto _ : state) {
    double sum = 0;
    for (double t : times) sum += Curve_Evaluate(&curve, t, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(times.size()));
  state.SetLabel(std::to_string(type));
}
BENCHMARK(BM_LongCurveScattered)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// Forward sampling of the 1,000-key curve moving a given number of segments
// per call (in tenths: 10 is the next segment each call, 15 one and a half,
// 100 ten), as playback of dense keys with a frame step asks.  Every stride
// should cost about the same: the search gallops from the remembered segment.
void BM_ForwardStride(benchmark::State& state) {
  CurveBlock curve;
  BuildCurve(&curve, CurveHermite, 1000);
  const double stride = 0.5 * double(state.range(0)) / 10;  // keys lie 0.5 s apart
  std::vector<double> times;
  for (double t = 0.25; t < curve.endTime; t += stride) times.push_back(t);
  for (auto _ : state) {
    double sum = 0;
    for (double t : times) sum += Curve_Evaluate(&curve, t, 0);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(times.size()));
}
BENCHMARK(BM_ForwardStride)->Arg(1)->Arg(10)->Arg(15)->Arg(20)->Arg(100);

// A re-timed position channel with 1,000 keys: its cache built for 30,000
// frames, then every frame (or every 5th, 20th) evaluated through it.
// A re-timed spline path of 1,000 keys a second apart.
void BuildRetimedPath(VectorValue* part) {
  Time_ResetDefaults();
  VectorValue_Init(part, {0, 0, 0}, 1, CurveSpline);
  for (int i = 0; i < 1000; ++i) VectorValue_AppendKey(part, i, {Wiggle(i), Wiggle(i + 1), Wiggle(i + 2)});
  for (CurveBlock* c : {&part->xCurve, &part->yCurve, &part->zCurve, &part->speedCurve}) Curve_UpdateTimeRange(c);
  VectorValue_SetType(part, CurveSpline);
}

void BM_RetimedChannel(benchmark::State& state) {
  VectorValue part;
  BuildRetimedPath(&part);
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 1.0 / 30, 1, 30000);
  VectorValue_BuildCache(&part, &timing);
  const int step = int(state.range(0));
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (int f = 1; f <= 29971; f += step) {
      ChannelTiming request;
      ChannelTiming_Init(&request, 3, TimingNoStoreBit, f, Curve_SampleTime(&timing, f), 1.0 / 30);
      benchmark::DoNotOptimize(VectorValue_Evaluate(&part, &request, nullptr));
      ++frames;
    }
  }
  state.SetItemsProcessed(frames);
}
BENCHMARK(BM_RetimedChannel)->Arg(1)->Arg(5)->Arg(20);

// Building the re-timing cache of that channel over 30,000 frames.
void BM_RetimeCacheBuild(benchmark::State& state) {
  VectorValue part;
  BuildRetimedPath(&part);
  TimingCurve timing;
  TimingCurve_Init(&timing, 0, 1.0 / 30, 1, 30000);
  for (auto _ : state) {
    VectorValue_ClearCache(&part);
    benchmark::DoNotOptimize(VectorValue_BuildCache(&part, &timing));
  }
  state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_RetimeCacheBuild)->Unit(benchmark::kMillisecond);

// A typical element: position, rotation and scale vectors, six scalar
// parameters and a colour, keyed every 10 frames, evaluated for each of 300
// frames with the project's frame requests.
void BM_ChannelSet(benchmark::State& state) {
  const int type = kTypes[state.range(0)];
  if (type == CurveSpeed) {
    state.SkipWithError("speed curves are not value curves");
    return;
  }
  Time_ResetDefaults();
  std::vector<VectorValue> vectors(3);
  std::vector<ScalarValue> scalars(6);
  ColourValue colour;
  for (VectorValue& v : vectors) VectorValue_Init(&v, {0, 0, 0}, 0, type);
  for (ScalarValue& s : scalars) ScalarValue_Init(&s, 0, 0, type, 0);
  ColourValue_Init(&colour, {255, 0, 0, 0}, 0, type);
  for (int f = 11; f <= 300; f += 10) {
    double t = Time_FrameToTime(f);
    for (VectorValue& v : vectors) VectorValue_InsertKey(&v, t, {Wiggle(f), Wiggle(f + 1), Wiggle(f + 2)}, false);
    for (ScalarValue& s : scalars) ScalarValue_InsertKey(&s, t, Wiggle(f + 3), false);
    ColourValue_InsertKey(&colour, t, {255, std::uint8_t(f % 256), 128, 64}, false);
  }
  for (VectorValue& v : vectors) VectorValue_SetType(&v, type);
  for (ScalarValue& s : scalars) ScalarValue_SetType(&s, type);
  ColourValue_SetType(&colour, type);
  const double duration = Time_FrameDuration();
  for (auto _ : state) {
    for (int f = 1; f <= 300; ++f) {
      ChannelTiming request;
      ChannelTiming_Init(&request, 3, 0, f, Time_FrameToTime(f), duration);
      for (VectorValue& v : vectors) VectorValue_Update(&v, &request);
      for (ScalarValue& s : scalars) ScalarValue_Update(&s, &request);
      ColourValue_Update(&colour, &request);
    }
    benchmark::DoNotOptimize(colour.currentColour);
  }
  state.SetItemsProcessed(state.iterations() * 300 * (3 * 3 + 6 + 4));
  state.SetLabel(std::to_string(type));
}
BENCHMARK(BM_ChannelSet)->DenseRange(0, 6);

}  // namespace
