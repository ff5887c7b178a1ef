#pragma once
// A skinned group's bones as the export takes them from its skin data, made
// again for the bones where they stand: per bone its element, rest and
// current matrices, its (vertex, weight) list in rising vertex order and
// its strength bytes.  From them come the compiled model's bones, the
// mesh's per-vertex weights and the bones' keys.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/math/matrix4.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

namespace U3D {
class AuthorBones;
class AuthorMesh;
}  // namespace U3D
struct Element;
class ShockWaveNaming;
class ShockWaveSceneBuilder;

struct ShockWaveSkinBone {
  Element* element = nullptr;
  Atlas::Matrix4 rest;     // the inverse of the bone's matrix at the bind
  Atlas::Matrix4 current;  // the bone's move since the bind, as the blend takes it
  std::vector<SkinWeightEntry> weights;
  SkinUserMap strength;
};

// Empty for a group without skin data or whose skin has no bones.
std::vector<ShockWaveSkinBone> ShockWaveSkinBones(const Element* group);

// The bones' names: the bone pattern for the group and each bone, made
// unique in the skeleton and UTF-8 as the file keeps them (a pattern without
// wildcard names every bone alike); their tracks take the same names.
std::vector<std::string> ShockWaveBoneNames(ShockWaveNaming& naming, const Element* group,
                                            const std::vector<ShockWaveSkinBone>& bones);

// The bones of the compiled model: each named for the group and the bone,
// its parent the nearest ancestor among the bones (-1 for none), the bone's
// length channel, no displacement and its rest rotation.
std::unique_ptr<U3D::AuthorBones> ShockWaveMakeBones(ShockWaveSceneBuilder& builder, const Element* group,
                                                     const std::vector<ShockWaveSkinBone>& bones);

// Each vertex's influences, weights scaled by the strength bytes and then
// divided by their sum; a vertex no bone weighs (or whose weights sum to
// nothing) gets none and keeps its place.
void ShockWaveSetBoneWeights(const std::vector<ShockWaveSkinBone>& bones, U3D::AuthorMesh& mesh);
