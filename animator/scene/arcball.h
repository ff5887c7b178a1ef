#pragma once
// The orbit drag's virtual trackball: a ball centred on the view bounds
// whose radius is half their diagonal, pushed from one mouse point to the
// next.
#include "base/fw_rect.h"
#include "base/math/matrix4.h"

// The rotation that carries `from` to `to` on the ball, applied before
// `prior` (out = drag x prior), or alone without one.  Out is `prior` (or
// the identity) when a point lies outside the ball or the two points give
// no axis.  `out` may be `prior`.
void ArcballRotate(const FWRect& bounds, FWPoint from, FWPoint to, Atlas::Matrix4& out, const Atlas::Matrix4* prior);
