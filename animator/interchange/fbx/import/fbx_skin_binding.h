#pragma once
// The skins an import binds: each group made of a skinned mesh to the bone
// effectors its links name, with the bones' maps of the group scaling their
// pull by the file's weights.
#include <vector>

#include "base/math/matrix4.h"

struct Element;

struct FbxSkinToBind {
  Element* group = nullptr;
  std::vector<Element*> bones;  // the effectors of the mesh's links, in link order
  // Per bone, when the group's points are the file's own rather than posed
  // at time 0: where the file's bind and the bone at time 0 put a point of
  // the group (the program's matrix, points as rows, z negated).  Empty:
  // the points are posed at time 0, which is then their bind pose.
  std::vector<Atlas::Matrix4> placedByFile;
};

// Binds each group to those of its effectors that are bones and stand
// neither above nor below it (the program skins no group that moves with
// its own bones), with the scene at time 0: points posed at time 0 take
// that pose as their bind pose; the file's own points take each bone's rest
// from the file's bind, so that they stand at time 0 where the file's skin
// puts them.  A group or bone placed past the numbers' range then is left
// unbound.  No undo step is recorded; the scene goes back to the project's
// current time after.
void FBXBindSkins(const std::vector<FbxSkinToBind>& skins);
