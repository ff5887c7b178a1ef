#pragma once
// The plane box of a 3-D box for an orthographic view kind, shared by the
// window's fitting and its limits.
#include <cstdint>

// Kinds 1-6 only (false for others): the box as minimum horizontal,
// vertical, maximum horizontal, vertical.  A side of zero size is widened
// on each side by the grid spacing of its axis.
bool FrameBoxInViewPlane(std::int32_t kind, const double min[3], const double max[3], float box[4]);

// Every orthographic view window takes the box as its limit box.
void SetViewLimitsInAllViewWindows(const double min[3], const double max[3]);
// Every view window fitted to its limit box (the camera window to its image).
void RefitAllViewWindows();
