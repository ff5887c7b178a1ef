#pragma once
// The transform helpers of the scene-interchange importers, over the FBX
// reader's models, times and matrices.
#include "base/fbx/fbx_matrix.h"
#include "base/fbx/fbx_scene.h"
#include "base/fbx/fbx_time.h"

namespace Atlas {

// The model's global transform at the time, as the reader evaluates it
// (pivots, pre- and post-rotation, inheritance).
FbxMatrix FbxNodeGlobalTransform(const FbxModel& node, FbxTime t);
// Translation x rotation x scaling from the nine curves "Transform|T|X" to
// "Transform|S|Z" at the time; the rotation in XYZ order.
FbxMatrix FbxNodeLocalTransform(const FbxModel& node, FbxTime t);
// The local transform of a top-level model; else the parent's composed
// transform times the local one, parent on the left.
FbxMatrix FbxNodeComposedTransform(const FbxModel& node, FbxTime t);

}  // namespace Atlas
