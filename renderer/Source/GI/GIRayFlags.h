#pragma once
// Frame switches of the GI code that the ray tracer reads.

// Set while the GI code has given a point its ray differentials itself: the
// ray tracer carries them as stored instead of deriving them from the camera.
extern bool GIDifferentialsSet;
