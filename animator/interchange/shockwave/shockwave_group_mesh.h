#pragma once
// A group as a triangle mesh with its materials, below its parent's node;
// a group without a countable triangle becomes a plain node, so the
// elements below it and its motion are kept.
struct Element;
class ShockWaveSceneBuilder;

// The node's palette id.
unsigned ShockWaveGroupMesh(ShockWaveSceneBuilder& builder, Element* group, bool staticMode);
