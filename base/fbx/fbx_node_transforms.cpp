/*
 * Forwards global transforms to the scene and builds plainer ones from the translation, rotation
 * and scaling channels alone, leaving out pivots and inheritance modes.
 */
#include "base/fbx/fbx_node_transforms.h"

namespace Atlas {

FbxMatrix FbxNodeGlobalTransform(const FbxModel& node, FbxTime t) { return node.scene->GlobalTransform(node, t); }

FbxMatrix FbxNodeLocalTransform(const FbxModel& node, FbxTime t) {
  const FbxScene& s = *node.scene;
  return FbxMatrix::Compose(s.EvaluateVector(node, "Transform|T", t), s.EvaluateVector(node, "Transform|R", t),
                            s.EvaluateVector(node, "Transform|S", t));
}

FbxMatrix FbxNodeComposedTransform(const FbxModel& node, FbxTime t) {
  const FbxMatrix local = FbxNodeLocalTransform(node, t);
  // The root has no object, so a model directly under it counts as top-level.
  if (!node.parent || !node.parent->object) return local;
  return FbxNodeComposedTransform(*node.parent, t) * local;
}

}  // namespace Atlas
