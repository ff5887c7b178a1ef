#pragma once
// Eye space (camera at the origin looking down +z) and screen space (x and y
// in sub-samples, depth -1/z for a perspective camera, z for a parallel one)
// and the clipping of a facet against the near and oblique planes.
//
// Coverage: a span from lo to hi covers the integers k with lo < k <= hi.
#include <cstdint>

#include "renderer/Source/Facets.h"

struct GroupRec;

void PointPerspective(double* x, double* y, double* z);
void PointUnperspective(double* x, double* y, double* z);
void BlurPerspective(double* x, double* y, double* z);
// The eye-space direction (not unit) through screen point (x, y), in place;
// z is set.  A parallel camera looks straight ahead everywhere.
void ScreenToCameraRay(double* x, double* y, double* z);
// The eye-space point of the facet under screen position (sx, sy): the
// facet's screen depth there, taken back to eye space.
void ScreenToFacetPoint(const Facet* facet, double* x, double* y, double* z, double sx, double sy);
// The largest of |a|, |b|, |c| (ties to c, then b) as axis 0, 1 or 2, and a
// sign flag: c < 0 for axis 2, b > 0 for axis 1, a > 0 for axis 0.
void DominantAxis(double a, double b, double c, std::int32_t* axis, bool* sign);
// Projects every coordinate of the group in place (keeping the eye position
// when the frame ray traces).
void CalcPerspective(GroupRec* group);
// Whether an eye-space point lies beyond the near plane or on the cut side
// of the oblique plane.
bool BeyondClipPlanes(const double* eyePoint);
// Cuts the polygon of `point` at the clip planes; false when nothing is left.
bool ClipFacet(ScreenFacet* screen);
// Fills the screen facet for drawing the facet in the band (null: no band).
void BuildScreenFacet(const Facet* facet, ScreenFacet* screen, const std::int32_t* band);
// Rows the facet covers; false (rows kNoRow and kNoLastRow) when it covers no
// sub-sample of the frame window.
bool CalcFacetExtents(const Facet* facet, const ScreenFacet* screen, std::int32_t* firstRow, std::int32_t* lastRow);

// floor(value) as a 32-bit integer; 0x80000000 for a value outside the range.
std::int32_t FloorToInt(double value);
// The corners of a line's band, in order around it: the ends stand out by
// their half-widths; with extendedEnds the band lies wholly on one side.
void LineCorners(const double* p0, const double* p1, double r0, double r1, bool extendedEnds, double corners[4][2]);
