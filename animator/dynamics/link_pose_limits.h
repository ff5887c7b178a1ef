#pragma once
// The link dialog's joint limits set from the current pose, and its link
// offset and rotation presets.
#include <cstdint>

struct Element;
struct JointConstraint;
struct RegionBox;

// The box a preset places the link point on and the gizmo is sized to;
// false for kinds without one.
bool LinkRegionOf(Element* element, RegionBox* box);

// The action code of a limit button and the entry chosen from its menu; 0
// for no action.  Any entry of a minimum or maximum button sets that limit
// from the pose; of a centre button, entry 1 takes the pose, entry 2
// centres between the limits.
int LinkLimitActionCode(int item, int entry);

// Applies an action code (1-24) to the joint record from the current
// rotation (degrees) and position: the limit set, each touched pair put in
// order, each touched rotation centre clamped into its limits.  False for
// codes outside 1-24.
bool LinkApplyPoseCode(JointConstraint& joint, int code, const double rotation[3], const double position[3]);

// One axis's rotation (or position) limits in order, the smaller the
// minimum, and for rotations its centre clamped into them: a joint whose
// minimum lies above its maximum is no limit to the simulation.
void LinkOrderLimits(JointConstraint& joint, bool rotation, int axis);

// The code applied to the element's joint record from its pose at the
// current time, the old record kept for undo (field 7).  Cameras and lights
// have no rotation here (0, 0, 0); full elements read both.
bool LinkSetFromCurrentPose(Element* element, int code);

// Link offset preset n (1-7) of a region box from its origin o to its
// opposite corner c: the centre, with one coordinate moved to a face.
bool LinkPresetOffset(int n, const double o[3], const double c[3], double out[3]);
// Link rotation preset n (1-3), degrees.
bool LinkPresetRotation(int n, double out[3]);

// Preset n of a family (1 link offset, 2 link rotation) on the element, for
// the kinds that have a region box to place it on: the hierarchy link
// recorded (field 6) and stored, then the pivot re-derived so the element
// stays in place.  False for other kinds, families and presets.
bool LinkApplyPreset(Element* element, int n, int family);
