#pragma once
// Writes a deformer context as one object section of a deformer stream.
#include <cstdint>

#include "animator/deformers/deformer_records.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"

// The context's regions and deformers that are not switched off, with
// 'OCLS' when a matrix is given (the element's points into the context's
// space).  The caller brings the context's channels up to date first.
void DeformerObjectPass(GeometryBuffer& buffer, const DeformerContext& context, const Atlas::Matrix4* matrix);

struct SkinData;
enum class SkinPose : std::uint8_t;
// The skin's 'SKIN' section, its records first made again for the bones in
// that pose: the envelope records for `envelopes`, else the weight-list
// records with their lists.  Nothing when the records cannot be made.
void DeformerSkinPass(GeometryBuffer& buffer, SkinData& skin, bool envelopes, SkinPose pose);
