#pragma once
// Changes of the project's time base (ProjectTime, project_time.h): frame
// rate and presets, moving the current time to a frame or a picked key,
// clamping it, and reading channel values at frames for the layout window.
// Each posts the change codes through which the scene follows the time.
#include <cstdint>

struct CurveBlock;
struct Element;
struct FrameEntry;
struct TimingCurve;

// Changes the rate and rescales the render range; posts nothing.  A rate
// that is not positive and finite is refused: false, nothing changes.
bool Time_SetFrameRate(double framesPerSecond, bool fields);
// Presets 2 30, 3 60 with fields, 4 25, 5 50 with fields, 6 24; others keep
// the rate.  The preset is remembered either way.
void Time_SetFrameRatePreset(std::int32_t preset);
std::int32_t Time_FrameRatePreset();
// Takes back a value Time_FrameRatePreset gave (a project file's), changing
// nothing else.
void Time_RestoreFrameRatePreset(std::int32_t stored);
std::int32_t Time_PresetForRate(double framesPerSecond, bool fields);
void Time_GoToCurrentFrame();
void Time_SyncCurrentFrame();
void Time_NotifyChanged();
// Clamps the current time into the animation, snaps it to its frame by the
// time mode and keeps the render range inside the animation; posts nothing.
void Time_ClampCurrent();
// Moves the current time to key `keyIndex` of a channel picked in a view.
void Time_GoToKey(std::int32_t windowKind, Element* element, std::int32_t partCode, std::int32_t channelId,
                  std::int32_t keyIndex);

// A double into a buffer of a value kind: 1 float, 4 and 9 double, 5
// non-negative 32-bit integer (floored), 6 16-bit integer (floored), 8 a
// byte that is 1 from 0.5 on; other kinds store nothing.
void Value_StoreTyped(std::int16_t kind, void* out, double value);
// A curve's value at a frame: the value of its key on the frame, else the
// curve at the frame's sample time (the frame's time without a sample
// curve).  With `out` the frame, the value and bit 0 for a key go there too.
double Curve_KeyValueAtFrame(CurveBlock* curve, const TimingCurve* samples, std::int32_t frame, FrameEntry* out);
// One quantity of a channel component at a frame for the layout window:
// kind 1 the value, 2 speed, 3 acceleration, 4-6 tension, continuity, bias,
// 7 and 8 the out- and in-angle (10-17 as 1-8).
void Channel_SampleForDisplay(Element* element, std::int32_t componentId, std::int32_t frame,
                              std::int32_t displayKind, FrameEntry* out);
