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
struct MaterialRecord;

class GroupRecordServices {
 public:
  virtual ~GroupRecordServices() = default;
  // The header: flags (bit 31 for a group not shown), name, box (the
  // corners given, else the extent), counts, matrices (multiplied by matrix
  // 1 with `product`) and the caller's two values (the writer's child
  // counts); samples level -1 takes the group's own setting.
  virtual void Group_MakeGINF(GroupInfoRecord* out, const Element* group, std::uint8_t shown, bool product,
                              const double* boxMin, const double* boxMax, std::int32_t value1, std::int32_t value2,
                              std::int16_t samplesLevel) = 0;
  virtual void Group_ApplyGINF(const GroupInfoRecord* header, Element* group) = 0;
  // Only the header's account of the model (counts, box, record values and
  // name): a project's group re-read from its file keeps what the project
  // stored of it (name, shown, flags, options, samples).
  virtual void Group_ApplyGINFCommon(const GroupInfoRecord* header, Element* group) = 0;
  // The material records of the group's material source at a time; either
  // may be null.
  virtual void Group_MakeGATR(const Element* group, MaterialAttributes* attributes, UnitColorRecord* outline,
                              double time) = 0;
  // The material records applied as they stand (a shading record read again).
  virtual void GroupMaterialApply(Element* group, const MaterialAttributes& attributes,
                                  const UnitColorRecord& outline) = 0;
  // The material records applied the old way, by the model file's source
  // code (1: the older 'GATR' layout).
  virtual void Group_ApplyMaterialRecords(Element* group, const MaterialAttributes* attributes,
                                          const UnitColorRecord* outline, std::int32_t layout) = 0;
  // The group's surface optics ('GMAT'), and the group's material taken from
  // optics read back.
  virtual void GroupSurfaceMake(Element* group, MaterialRecord* out) = 0;
  virtual void GroupSurfaceApply(Element* group, const MaterialRecord& record) = 0;
  // The blur record: matrix 9 (`savedMatrix`) or 6, the blur bits the
  // render blur flag word lets through, the amount held to a positive limit.
  virtual void Group_MakeGBLR(MatrixRecord* out, const Element* group, bool savedMatrix, bool product,
                              std::uint32_t renderBlurFlags, float limit) = 0;
  virtual void Group_ApplyGBLR(const MatrixRecord* blur, Element* group) = 0;
  virtual std::uint32_t GroupShadowWord(Element* group) = 0;
  virtual void GroupSetShadowWord(Element* group, std::uint32_t word) = 0;
  // Whether the group uses reference vertices (its colours are 'RVRT').
  virtual bool GroupUsesReferenceVertices(Element* group) = 0;
  // The option word ('AGIB', the 'BIGA' record) and the displacement height
  // ('lwdh') of files written by the model translators.
  virtual void Group_ApplyBIGA(const std::uint32_t* word, Element* group) = 0;
  virtual void GroupSetDisplacementHeight(Element* group, float height) = 0;
  // Grows a model file's box by an object's box (minimum x, y, z, maximum
  // x, y, z).
  virtual void ModelFileAddBox(Element* modelFile, const float box[6]) = 0;
  // A model file's totals and box from its file info record ('FINF').
  virtual void ModelFileInfoApply(Element* modelFile, const FileInfoRecord& info) = 0;
};

using GroupRecords = ServiceSlot<GroupRecordServices>;
