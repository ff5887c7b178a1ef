#pragma once
// The animation preferences the curves read.  The preferences file of the
// shell stores and restores them through these calls; the other animation
// preference words join them with the channel editing that reads them.

// Successive keys within this of each other count as equal (flat keys).
double AnimationPrefs_ValueTolerance();
double AnimationPrefs_SetValueTolerance(double tolerance);  // returns the new value

// Arc-length precision factor of constant-speed re-timing; its effective
// value is never below 0.00001.
double AnimationPrefs_ArcPrecision();
double AnimationPrefs_SetArcPrecision(double factor);  // returns the new value
