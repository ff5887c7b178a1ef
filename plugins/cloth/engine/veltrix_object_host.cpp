// The simulated objects' base framed by the shell's calls: attach, load,
// and the per-frame read and write-back.
#include "plugins/cloth/engine/engine_services.h"
#include "plugins/cloth/engine/veltrix_object.h"
#include "plugins/cloth/veltrix_tag.h"

// Everything is reset before the owner is tested, so an object attached without one is empty, with
// friction 0 and scale 1. Friction also stays 0 when the tag has no information for the id.
void VeltrixObject::Attach(VeltrixToTW* owner, PlugInObjectId id) {
  owner_ = owner;
  id_ = id;
  ReleaseTopology();
  vertexCount_ = 0;
  friction_ = 0;
  scale_ = 1;
  if (!owner || !owner->owner) return;
  CVeltrixTag& tag = *owner->owner;
  if (const CVXItem* info = GetClothObjectInfo(tag, id)) friction_ = info->Param2;
  // Only 1.0 is ever set; a scale of 0 or below would divide by nothing.
  scale_ = tag.WorldValue3 > 0 ? tag.WorldValue3 : 1.0f;
}

void VeltrixObject::Load() {
  if (!owner_ || !owner_->owner) return;
  CMeshTW* entry = LoadClothObjectMesh(*owner_->owner, id_);
  if (!entry) return;
  BuildEdgeList(*entry, *this);
  const TVector<MeshFacet>& facets = entry->mesh.facets;
  // One face per facet, including those BuildEdgeList left out, so that faceA and faceB of an edge
  // index this list directly.
  faces_.assign(std::size_t(facets.Count()), FaceRecord{});
  for (std::int32_t i = 0; i < facets.Count(); ++i)
    for (int k = 0; k < 3; ++k) faces_[std::size_t(i)].v[k] = facets.At(i).corners[k];
  vertexCount_ = entry->mesh.vertices.Count();
  // A copy of the transform with only its axes divided by the scale; the translation is unchanged.
  // With scale 2 the x axis (1, 0, 0) becomes (0.5, 0, 0).
  Matrix34 load = transform_;
  for (Vec3& axis : load.axis) axis = axis * (1.0f / scale_);
  LoadGeometry(entry, &load);
  ClearForces();
}

void VeltrixObject::ReadHostFrame() {
  if (!owner_ || !owner_->owner) return;
  // If no entry comes back, the object simply keeps the data of its last read.
  if (CMeshTW* entry = RefreshClothObjectGeometry(*owner_->owner, id_)) ReadFrame(entry, &transform_);
}

void VeltrixObject::WriteHostFrame() {
  if (!owner_ || !owner_->owner) return;
  CMeshTW* entry = LookupClothObject(*owner_->owner, id_);
  if (!entry) return;
  WriteGeometry(entry, &transform_);
  // The group is rebuilt after the new positions are in the entry. An error goes to the run state,
  // which SimStepFrame tests after each object.
  if (const std::int32_t e = RebuildClothObjectGroup(*owner_->owner, id_); e != 0) KeepRunError(e);
}
