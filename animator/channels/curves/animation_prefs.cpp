/*
 * Keeps two process-wide numbers in file-local variables; each setter stores its argument as given
 * and hands it back, and each getter reads it.
 */
#include "animator/channels/curves/animation_prefs.h"

namespace {

// The values of the preferences' defaults.
double gValueTolerance = 0.0001;
double gArcPrecision = 0;

}  // namespace

double AnimationPrefs_ValueTolerance() { return gValueTolerance; }

double AnimationPrefs_SetValueTolerance(double tolerance) { return gValueTolerance = tolerance; }

double AnimationPrefs_ArcPrecision() { return gArcPrecision; }

double AnimationPrefs_SetArcPrecision(double factor) { return gArcPrecision = factor; }
