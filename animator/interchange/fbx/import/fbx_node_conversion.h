#pragma once
// The kit scene's nodes become the program's elements: nulls, markers and
// optical nodes effectors, skeletons bone effectors, cameras and lights
// their kinds, mesh nodes the groups of the model the import built; the
// file's hierarchy becomes parent links.  Values are converted into the
// program's axes: positions (x, y, -z), scales as they are, rotations as
// below.  Values read "at time 0" are read at the kit's time 0.
#include <array>
#include <cstdint>

#include "animator/interchange/fbx/import/fbx_import_state.h"

using FbxVec3 = std::array<double, 3>;

// The node's values at a time, converted.
FbxVec3 FBXNodePosition(const Atlas::KFbxNode& node, Atlas::KTime t);
FbxVec3 FBXNodeScale(const Atlas::KFbxNode& node, Atlas::KTime t);
// The curve angles (-rx, -ry, rz) when the node's pivot is inactive, its
// order is 6 or its rotation space is for limits only; otherwise the angles
// of pre-rotation x curve angles x the negated post-rotation angles.
FbxVec3 FBXNodeRotation(const Atlas::KFbxNode& node, Atlas::KTime t);
// A camera's position: its translation turned by its parent's global
// rotation at the time, z negated.
FbxVec3 FBXCameraPosition(const Atlas::KFbxNode& node, Atlas::KTime t);
// A camera's target: its target node's global translation (for keys first
// taken into its parent's inverse turn) turned by the parent's rotation, z
// negated; without a target node the point 100 ahead of the converted
// position and rotation.
FbxVec3 FBXCameraTarget(const Atlas::KFbxNode& node, Atlas::KTime t, const FbxVec3& position,
                        const FbxVec3& rotation, bool forKeys);
// The zoom channel's value of the kit's field of view (never exactly 0).
double FBXCameraZoom(Element* camera, const Atlas::KFbxNode& node);
// The point a matrix turned by the rotation and moved to the position
// makes of p.
FbxVec3 FBXPlacePoint(const FbxVec3& rotation, const FbxVec3& position, const FbxVec3& p);
// A 0..1 colour as the channels' four bytes: alpha 255, each component
// clamped and truncated.
std::array<std::uint8_t, 4> FBXColourBytes(double r, double g, double b);

// Stores the values as each transform channel's constant, through the
// element kind's drag transform.
void FBXSetElementTransform(const FbxVec3& position, Element* element, const FbxVec3& rotation,
                            const FbxVec3& scale);
// A key of a sampling: its time, and whether it replaces the channel's
// keys (the first of a new element's) or joins them.
struct FbxKey {
  double time = 0;
  bool replace = false;
};
// A vector to the element's vector channel, or to its three scalar ones;
// as the constant without a key.
void FBXStoreVector(Element* element, std::int32_t vectorId, const std::int32_t scalarIds[3], const FbxVec3& v,
                    const FbxKey* key = nullptr);
void FBXStoreScalar(Element* element, std::int32_t id, double v, const FbxKey* key = nullptr);
void FBXStoreColour(Element* element, std::int32_t id, const std::array<std::uint8_t, 4>& argb,
                    const FbxKey* key = nullptr);

void FBXProcessNodes(FbxImportState& s);
Element* FBXConvertNode(FbxImportState& s, Element* parent, Atlas::KFbxNode& node);
void FBXConvertNodeTree(FbxImportState& s, Element* parent, Atlas::KFbxNode& node);
void FBXImportWorldSettings(FbxImportState& s);
void FBXBindSkinEffectorsTree(FbxImportState& s, Atlas::KFbxNode& node);
// The light every scene without one gets, at (-100, 100, -500).
Element* FBXCreateDefaultLight();
// The next strength map's colour, packed highest byte first: the hue's
// bytes reversed; the hue steps 45 degrees each time, from 0.
std::uint32_t FBXNextStrengthMapColor();
void FBXResetStrengthMapColor();

// Film of a kit aperture format: the film format code and, for code 0 or a
// cine resource, the film in millimetres; false for a format the kit does
// not name.
struct FbxFilm {
  std::int16_t code = 0;
  double width = 0, height = 0;
};
bool FBXFilmOfAperture(int apertureFormat, double apertureWidth, double apertureHeight, FbxFilm& out);
