// The effector's part of the object files' element records: its header box
// and its style (box, cross, joint or bone) with its end.  The camera's and
// light's parts are not built yet and refuse, as a missing service does.
#include "animator/elements/effector_element.h"

#include <stdexcept>

#include "animator/files/effector_style_chunks.h"
#include "animator/files/object_record_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_display.h"
#include "animator/scene/fact_records.h"

namespace {

[[noreturn]] void NotBuilt() { throw std::logic_error("service not installed: camera and light records"); }

class EffectorObjectRecords final : public ObjectRecordServices {
 public:
  void CameraInfoMake(Element*, CameraInfoRecord*) override { NotBuilt(); }
  void CameraInfoApply(Element*, const CameraInfoRecord&) override { NotBuilt(); }
  void CameraAttributesApply(Element*, const CameraAttributesRecord&) override { NotBuilt(); }
  void CameraFrameMake(Element*, CameraFrameRecord*) override { NotBuilt(); }
  void LightRecordsMake(Element*, LightFileRecords*) override { NotBuilt(); }
  void LightRecordsApply(Element*, const LightFileRecords&) override { NotBuilt(); }

  void EffectorHeaderMake(Element* effector, GroupInfoRecord* out) override {
    *out = GroupInfoRecord();
    const KindDisplayData& data = effector->kindData;
    for (int i = 0; i < 3; ++i) {
      out->box[i] = float(data.boxCorner[i]);
      out->box[3 + i] = float(data.boxCorner[i] + data.boxSize[i]);
    }
  }
  void EffectorHeaderApply(Element* effector, const GroupInfoRecord& header) override {
    SetBox(effector, {header.box[0], header.box[1], header.box[2], header.box[3], header.box[4], header.box[5]});
  }
  void EffectorStyleMake(Element* effector, EffectorStyleRecord* out) override {
    *out = EffectorStyleRecord();
    const KindDisplayData& data = effector->kindData;
    const bool known = data.subtype >= kEffectorBox && data.subtype <= kEffectorBone;
    out->style = known ? std::int32_t(data.subtype) : std::int32_t(kEffectorBox);
    for (int i = 0; i < 3; ++i) {
      out->corners[i] = data.boxCorner[i];
      out->corners[3 + i] = data.boxCorner[i] + data.boxSize[i];
      out->boneEnd[i] = data.directionVector[i];
    }
  }
  void EffectorStyleApply(Element* effector, const EffectorStyleRecord& style) override {
    if (style.style >= kEffectorBox && style.style <= kEffectorBone)
      Element_ConvertSubtype(effector, std::int16_t(style.style));
    SetBox(effector, {style.corners[0], style.corners[1], style.corners[2], style.corners[3], style.corners[4],
                      style.corners[5]});
    if (style.style == kEffectorJoint || style.style == kEffectorBone)
      for (int i = 0; i < 3; ++i) effector->kindData.directionVector[i] = style.boneEnd[i];
  }

 private:
  struct Box {
    double v[6];
  };
  static void SetBox(Element* effector, Box box) {
    KindDisplayData& data = effector->kindData;
    for (int i = 0; i < 3; ++i) {
      data.boxCorner[i] = box.v[i];
      data.boxSize[i] = box.v[3 + i] - box.v[i];
    }
    Group_UpdateBoundingBox(effector);
  }
};

}  // namespace

void EffectorObjectRecords_Install() {
  static EffectorObjectRecords records;
  if (!ObjectRecords::Get()) ObjectRecords::Install(&records);
}
