#pragma once
// The spring question of the layout window's keys: a damped oscillation
// with its phase, cycles and fades in and out, drawn as a graph the user
// can also shape by dragging its markers and its curve.
#include <cstdint>

#include "base/fw_string.h"

class ImageBuffer;

struct SpringValues {
  double amplitude = 0, cycles = 1, phase = 0;
  double easeInExponent = 1, easeInLength = 0, easeOutExponent = 1, easeOutLength = 0;
  bool percent = false, invert = false;
};

bool AskForSpring(const FWString& title, SpringValues& values);

// The graph into the whole image: grey, the centre line, the two fade
// markers and the curve in blue.  An image too narrow for a plot gets no
// curve.
void SpringGraph_Draw(ImageBuffer* image, const SpringValues& values);
// The zone under a horizontal position of the graph item spanning left to
// right: 1 the ease-in marker, 2 the ease-out marker, 3 the curve.
std::int32_t SpringGraph_HitTest(std::int32_t left, std::int32_t right, std::int32_t h, const SpringValues& values);
// A drag from h0 to h across a graph w wide: the new ease-in length, held
// to 0..1 and to 1 - ease-out length.
double SpringGraph_DraggedEaseIn(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w);
double SpringGraph_DraggedEaseOut(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w);
double SpringGraph_DraggedPhase(const SpringValues& start, std::int32_t h0, std::int32_t h, std::int32_t w);

inline constexpr std::int32_t kSpringLayout = 373, kSpringTitle = 4, kSpringAmplitude = 5, kSpringCycles = 6,
                              kSpringPhase = 7, kSpringEaseOutExponent = 8, kSpringEaseOutLength = 9,
                              kSpringEaseInExponent = 10, kSpringEaseInLength = 11, kSpringPercent = 12,
                              kSpringInvert = 13, kSpringGraph = 15;
