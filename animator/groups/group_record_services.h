#pragma once
// The records of a group that object files carry: its header ('GINF'), its
// material attribute and outline records ('GATR', 'GOUT'), its blur record
// ('GBLR') and its shadow word ('SHDF').
#include <cstdint>

#include "base/service_slot.h"

struct Element;
struct GroupInfoRecord;
struct MaterialAttributes;
struct UnitColorRecord;
struct MatrixRecord;
struct FileInfoRecord;
struct SurfaceOptics;

class GroupRecordServices {
 public:
  virtual ~GroupRecordServices() = default;
  // The header: flags, name, box, counts and matrices (the child counts are
  // the writer's).
  virtual void Group_MakeGINF(Element* group, GroupInfoRecord* out) = 0;
  virtual void Group_ApplyGINF(Element* group, const GroupInfoRecord& header) = 0;
  virtual void Group_MakeGATR(Element* group, MaterialAttributes* attributes, UnitColorRecord* outline) = 0;
  // The material records applied as they stand (a shading record read again).
  virtual void GroupMaterialApply(Element* group, const MaterialAttributes& attributes,
                                  const UnitColorRecord& outline) = 0;
  // The material records applied the old way, by the model file's source code.
  virtual void Group_ApplyMaterialRecords(Element* group, const MaterialAttributes& attributes,
                                       const UnitColorRecord& outline, std::int32_t sourceCode) = 0;
  // The group's surface optics ('GMAT'), and the group's material taken from
  // optics read back.
  virtual void GroupSurfaceMake(Element* group, SurfaceOptics* out) = 0;
  virtual void GroupSurfaceApply(Element* group, const SurfaceOptics& optics) = 0;
  // False when the group's motion blur count is 0 (no 'GBLR').
  virtual bool Group_MakeGBLR(Element* group, MatrixRecord* out) = 0;
  virtual void GroupBlurApply(Element* group, const MatrixRecord& blur) = 0;
  virtual std::uint32_t GroupShadowWord(Element* group) = 0;
  virtual void GroupSetShadowWord(Element* group, std::uint32_t word) = 0;
  // Whether the group uses reference vertices (its colours are 'RVRT').
  virtual bool GroupUsesReferenceVertices(Element* group) = 0;
  // The extra display record ('AGIB') and the displacement height ('lwdh')
  // of files written by the model translators.
  virtual void GroupExtraDisplayApply(Element* group, std::int32_t record) = 0;
  virtual void GroupSetDisplacementHeight(Element* group, float height) = 0;
  // Grows a model file's box by an object's box (minimum x, y, z, maximum
  // x, y, z).
  virtual void ModelFileAddBox(Element* modelFile, const float box[6]) = 0;
  // A model file's totals and box from its file info record ('FINF').
  virtual void ModelFileInfoApply(Element* modelFile, const FileInfoRecord& info) = 0;
};

using GroupRecords = ServiceSlot<GroupRecordServices>;
