#pragma once
// The converted nodes' animation baked into keys: the kit's curves read at
// every frame of the current take, from one frame before its start (frame
// 0) to the last whole frame before its stop, each sample a key at its own
// time.  No curve shapes or key times of the file are carried over.
#include <cstdint>

#include "animator/interchange/fbx/import/fbx_node_conversion.h"

struct FbxTakeSpan {
  Atlas::KTime start, stop;  // both 0 without information for the current take
  Atlas::KTime frame;        // one frame at the scene's time mode
};
FbxTakeSpan FBXCurrentTakeSpan(const Atlas::KFbxScene& scene);

// Keys the transform channels through the kind's drag transform.
void FBXSetElementTransformKey(Element* element, const FbxKey& key, const FbxVec3& position, const FbxVec3& rotation,
                               const FbxVec3& scale);

// Nulls, markers, optical and unidentified nodes and mesh groups.
void FBXSampleNodeMotion(FbxImportState& s, Element* element, Atlas::KFbxNode& node);
// A bone keeps its position at 0 unless it is a root bone.
void FBXSampleSkeletonMotion(FbxImportState& s, Element* element, Atlas::KFbxNode& node, bool rootBone);
void FBXSampleCameraMotion(FbxImportState& s, Element* camera, Atlas::KFbxNode& node);
void FBXSampleLightMotion(FbxImportState& s, Element* light, Atlas::KFbxNode& node);
