#pragma once
// The skins an import binds: each group made of a skinned mesh to the bone
// effectors its links name, with the bones' maps of the group scaling their
// pull by the file's weights.
#include <vector>

struct Element;

struct FbxSkinToBind {
  Element* group = nullptr;
  std::vector<Element*> bones;  // the effectors of the mesh's links, in link order
};

// Binds each group to those of its effectors that are bones and stand
// neither above nor below it (the program skins no group that moves with
// its own bones), with the scene at time 0: the meshes were made in the
// pose of time 0, so that is their bind pose.  A group or bone placed past
// the numbers' range then is left unbound.  No undo step is recorded; the
// scene goes back to the project's current time after.
void FBXBindSkins(const std::vector<FbxSkinToBind>& skins);
