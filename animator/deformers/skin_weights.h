#pragma once
// The weights a skin lists for its bones, from the bones' envelopes: the
// same distance, nearest-bones, inverse-distance and threshold steps the
// envelope blend takes, so that listed weights and envelopes agree.
#include <cstdint>
#include <vector>

#include "animator/display/vertex/vertex_list.h"
#include "renderer/DeformMgr/source/DeformSkin.h"

// One list per bone, ascending by vertex, of the points it weighs above 0
// (an empty list for a bone that weighs none).  The points are the group's
// own; the first bone's mesh matrix takes them into skin space, as the blend
// does.  The bones' working fields are rewritten.
std::vector<std::vector<SkinWeightEntry>> SkinEnvelopeWeights(std::vector<SlowSkinBone>& bones,
                                                              const VertexList& points);
