#pragma once
// Small option questions: a size with its aspect and unit, the layout
// window's cell sizes, the drag direction, a curve fit's range and
// tolerance, and whether a curve's kind is to change.  Each answers true on
// OK and leaves the caller's values alone otherwise.
#include <cstdint>

// Width and height in millimetres; the unit shown: 1 millimetres, 2
// centimetres, 3 inches.
bool AskForAspect(double& width, double& height, std::int16_t& unit);
// Out of range (the layout settings' minimum to 2000) asks through the
// out-of-range alert, whose Cancel keeps the size.
bool AskForCellSize(std::int32_t& height, std::int32_t& width);
// The horizon's angle in whole degrees, 0 to 179.
bool AskForDragAngle(std::int16_t& angle);
bool AskForCurveFit(std::int32_t& rangeStart, std::int32_t& rangeEnd, double& tolerance);
// The kinds named in the question; true when the user agrees.
bool AskEnvelopeTypeChange(std::int16_t incomingKind, std::int16_t channelKind);

// The entry of string list 101 that names a curve kind.
std::int32_t CurveKindNameEntry(std::int16_t kind);

inline constexpr std::int32_t kAspectLayout = 310, kAspectWidth = 5, kAspectHeight = 6, kAspectRatio = 7,
                              kAspectLockWidth = 8, kAspectLockHeight = 9, kAspectUnit = 10;
inline constexpr std::int32_t kCellSizeLayout = 366, kCellWidth = 4, kCellHeight = 5, kCellDefaults = 6;
inline constexpr std::int32_t kDragAngleLayout = 308, kDragAngleField = 4, kDragAnglePlaceholder = 10,
                              kDragAngleHorizon = 1010;
inline constexpr std::int32_t kCurveFitLayout = 329, kCurveFitStart = 5, kCurveFitEnd = 6, kCurveFitTolerance = 7;
inline constexpr std::int32_t kEnvelopeTypeLayout = 334, kEnvelopeTypeMessage = 7;
