#pragma once
// The bone effectors as the Bones deformer fetches them: the element side
// of the deformers' bone services.
#include "base/math/matrix4.h"

class DeformerBoneHostServices;
struct Element;

// Bones: the inverse of the offset rotation times the rest matrix the last
// bone list left in the bone's transform record (its fourth matrix); else
// the identity.
void EffectorBoneRestInverse(const Element* effector, Atlas::Matrix4* out);

DeformerBoneHostServices& EffectorBoneHostServices();
