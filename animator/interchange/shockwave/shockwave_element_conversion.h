#pragma once
// One exported element as scene objects: the scene root's mirror, plain
// nodes (the hidden placeholder quad carrying a transform or a motion),
// lights below their plain node, and the local matrix every node and key
// takes.
#include <cstdint>

#include "base/math/matrix4.h"

struct Element;
class ShockWaveSceneBuilder;

// The element's world matrix (identity for a skinned group) times the
// inverse of its parent's world matrix.
Atlas::Matrix4 ShockWaveLocalMatrix(const Element* element);

// The matrix's rotation as a unit quaternion (w, x, y, z), what keys and
// bones take: orthonormalised first; a matrix scaled to nothing has no
// rotation of its own and gives the identity.  Values that are not finite
// stay so, to be refused where they would enter the file.
void ShockWaveRotation(const Atlas::Matrix4& m, float wxyz[4]);

// The whole exported scene mirrored in x.
void ShockWaveSceneRoot(ShockWaveSceneBuilder& builder);

// The placeholder mesh with material 0, hidden; in static mode the local
// matrix.  The node's palette id.
std::uint32_t ShockWavePlainNode(ShockWaveSceneBuilder& builder, const Element* element, bool staticMode);

// The active camera: its plain node, and the view below it turned half
// round y, with the camera's angle of view and background.
void ShockWaveCameraView(ShockWaveSceneBuilder& builder, Element* camera, bool staticMode);

// A light's type as the U3D light type (0 ambient, 1 directional, 2 point,
// 3 spot); false for a type with none.
bool ShockWaveLightType(std::int16_t type, std::uint8_t* out);

// The light's plain node and its light node below: colour channel 2050 of
// the light supplying attribute group 3 (white when absent), the type and,
// for a spot, the angle of channel 2010.
void ShockWaveLight(ShockWaveSceneBuilder& builder, Element* light, bool staticMode);
