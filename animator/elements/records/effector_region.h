#pragma once
// An effector's region and the matrices of its subtype: the box of a region
// effector, the unit box of a cross or joint, and a bone's unit box scaled by
// its length (channel 2010) and turned by its offset rotation.  Every query
// takes a null effector.
#include <cstdint>

#include "base/math/matrix4.h"

struct Element;
struct RegionBox;

constexpr std::int16_t kEffectorSubtypeRegion = 1;
constexpr std::int16_t kEffectorSubtypeCross = 2;
constexpr std::int16_t kEffectorSubtypeJoint = 3;
constexpr std::int16_t kEffectorSubtypeBone = 4;

// The region from boxCorner to boxCorner + boxSize.
void EffectorSetRegionFromBox(Element* effector);
// Region effectors: their region; bones: the unit box through
// EffectorRegionMatrix; crosses and joints: the unit box; a null effector:
// an empty region of value 1.
void EffectorGetRegion(const Element* effector, RegionBox* out);
// The offset rotation with every column scaled by the length; answers it.
double EffectorRegionMatrix(const Element* effector, Atlas::Matrix4* out);
// Bones: the offset rotation times the world matrix; else the identity.
void EffectorBoneWorldMatrix(const Element* effector, Atlas::Matrix4* out);
// Bones: (0, 0, 1) through EffectorRegionMatrix, the tip in the bone's own
// space; other subtypes leave the point as it is.
void EffectorBoneTip(const Element* effector, double point[3]);
// The current value of channel 2010 (0 without one).
double EffectorLength(const Element* effector);
