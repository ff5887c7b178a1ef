#pragma once
// What the scene records read of the scene for one image: channel values at
// the frame time and at the blur time, the element matrices, and the job's
// motion-blur timing that the control-file writer sets.
#include <cstdint>
#include <climits>

#include "base/color.h"
#include "base/math/matrix4.h"

struct Element;

// The job's motion-blur timing (SetJobBlurTiming).  Blur is on when bit 0 or
// 1 of the motion-blur word is set.
struct JobBlurTiming {
  std::uint32_t motionBlurWord = 0;  // the low 16 bits of outputFlags2
  std::int32_t sampleSetting = 0;
  std::int32_t subFrameCount = 0;    // multi-pass sub-frames, 0 without
  double timing1 = 0;
  double shutter = 0.5;              // the job's default shutter fraction
  double timing3 = 0;
  // The blur sample of the image being written: the sub-frame time, and
  // whether the sample counter wrapped to the first sub-frame.
  double sampleTime = 0;
  bool wrapped = false;
};

JobBlurTiming& CurrentJobBlur();
// Under multi-pass blur the default shutter fraction is 1.0.
void SetJobBlurTiming(std::uint32_t blurWord, std::int32_t sampleSetting, std::int32_t subFrameCount,
                      double timing1, double shutter, double timing3);
bool JobBlurOn();
void SetBlurSample(double sampleTime, bool wrapped);

// A value at the blur time from its values at the frame and sub-frame
// times: the sub-frame value, extrapolated past the frame when the counter
// wrapped (2 x frame - sub-frame).
double BlurValue(double atFrame, double atSubFrame);

// Channel values of an element at a time; a missing channel gives 0 (black
// for colours).
double ChannelDouble(const Element* element, std::int32_t id, double time);
float ChannelFloat(const Element* element, std::int32_t id, double time);
bool ChannelOn(const Element* element, std::int32_t id, double time);
// The value floored into [lo, hi] (a value that is not a number gives lo):
// channel values come from project files and may hold anything.
std::int32_t ChannelInt(const Element* element, std::int32_t id, double time, std::int32_t lo = INT32_MIN,
                        std::int32_t hi = INT32_MAX);
std::int32_t ClampToInt(double value, std::int32_t lo = INT32_MIN, std::int32_t hi = INT32_MAX);
Atlas::ColorARGB ChannelColor(const Element* element, std::int32_t id, double time);
void ChannelTriple(const Element* element, std::int32_t id, double time, double out[3]);
// At the blur time of the current sample.
double ChannelDoubleAtBlur(const Element* element, std::int32_t id, double time);

// An element's position and rotation (an aimed element's target) at a time.
void ElementPositionAt(const Element* element, double time, double out[3]);
void ElementRotationAt(const Element* element, double time, double out[3]);
// The same at the blur time of the current sample.
void ElementPositionAtBlur(const Element* element, double time, double out[3]);
void ElementRotationAtBlur(const Element* element, double time, double out[3]);
// A point through a matrix.
void TransformPoint(const Atlas::Matrix4& m, double p[3]);

// Matrices of the element's transform record, counted from 1: 5 and 6 at the
// frame time, 8 and 9 their saved copies for the blur time; the identity for
// elements that are not full.
void ElementMatrix(const Element* element, int number, Atlas::Matrix4* out);
// A camera's or light's view matrix: the inverse of matrix 6 (9 at the blur
// time) with its y column negated.
void ElementViewMatrix(const Element* element, bool blurTime, Atlas::Matrix4* out);

// Writes a float, raising it to `floor` when smaller.
float AtLeast(double value, double floor);
