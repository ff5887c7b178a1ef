// The object files' element records of cameras, lights and effectors: the
// camera's and light's conversions, and the effector's header box and its
// style (box, cross, joint or bone) with its end.
#include <algorithm>
#include <cmath>

#include "animator/elements/effector_element.h"
#include "animator/elements/object_file_records.h"

#include "animator/files/effector_style_chunks.h"
#include "animator/files/object_element_records.h"
#include "animator/files/object_record_services.h"
#include "animator/elements/camera_output.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_access.h"
#include "animator/display/drawing/region.h"
#include "animator/scene/fact_records.h"

namespace {

// The camera and light members each forward to the free function of the same name. The leading ::
// is needed there: without it the name would find the member itself and the call would recurse
// without end. Only the camera frame and the effector's header and style are worked out in this
// class.
class ElementObjectRecords final : public ObjectRecordServices {
 public:
  void CameraInfoRecordFromCamera(CameraInfoRecord* out, Element* camera, double time, std::int32_t value1,
                                  std::int32_t value2) override {
    ::CameraInfoRecordFromCamera(out, camera, time, value1, value2);
  }
  void CameraFromInfoRecord(const CameraInfoRecord& info, Element* camera, std::int32_t* value1,
                            std::int32_t* value2) override {
    ::CameraFromInfoRecord(info, camera, value1, value2);
  }
  void CameraRenderRecordFromCamera(CameraRenderRecord* out, Element* camera) override {
    ::CameraRenderRecordFromCamera(out, camera);
  }
  void CameraFromRenderRecord(const CameraRenderRecord& record, Element* camera) override {
    ::CameraFromRenderRecord(record, camera);
  }
  void CameraFrameMake(Element* camera, CameraFrameRecord* out) override;
  void LightInfoRecordFromLight(LightInfoRecord* out, Element* light, double time, std::int32_t value1,
                                std::int32_t value2) override {
    ::LightInfoRecordFromLight(out, light, time, value1, value2);
  }
  void LightFromInfoRecord(const LightInfoRecord& info, Element* light, std::int32_t* value1,
                           std::int32_t* value2) override {
    ::LightFromInfoRecord(info, light, value1, value2);
  }
  void LightAttributesRecordFromLight(LightAttributesRecord* out, Element* light, double time) override {
    ::LightAttributesRecordFromLight(out, light, time);
  }
  void LightFromAttributesRecord(const LightAttributesRecord& r, Element* light) override {
    ::LightFromAttributesRecord(r, light);
  }
  void LightGlowRecordFromLight(LightGlowFogRecord* out, Element* light, double time) override {
    ::LightGlowRecordFromLight(out, light, time);
  }
  void LightFogRecordFromLight(LightGlowFogRecord* out, Element* light, double time) override {
    ::LightFogRecordFromLight(out, light, time);
  }
  void LightFromGlowRecord(const LightGlowFogRecord& r, Element* light) override { ::LightFromGlowRecord(r, light); }
  void LightFromFogRecord(const LightGlowFogRecord& r, Element* light) override { ::LightFromFogRecord(r, light); }
  void LightShadowRecordFromLight(LightShadowRecord* out, Element* light, double time) override {
    ::LightShadowRecordFromLight(out, light, time);
  }
  void LightFromShadowRecord(const LightShadowRecord& r, Element* light) override { ::LightFromShadowRecord(r, light); }

  // The box of the region, and whether the effector is hidden (bit 31).
  void EffectorFillGroupHeader(Element* effector, GroupInfoRecord* out) override {
    *out = GroupInfoRecord();
    // The box passes through doubles and is narrowed to float for the header.
    // EffectorFromGroupHeader takes the first three numbers as one corner and the last three as
    // the opposite one.
    double box[6];
    RegionGetBoxDoubles(effector->kindData.boxRegion, box);
    for (int i = 0; i < 6; ++i) out->box[i] = float(box[i]);
    if (!Element_IsVisible(effector)) out->flags |= kHeaderHidden;
  }
  // The corner is the region chunk's, read after the header.
  void EffectorFromGroupHeader(Element* effector, const GroupInfoRecord& header) override {
    // SetBox may refuse the box. The visibility below is set either way, so a header with a bad
    // box still hides or shows the effector.
    SetBox(effector, {header.box[0], header.box[1], header.box[2], header.box[3], header.box[4], header.box[5]});
    Element_SetVisible(effector, !(header.flags & kHeaderHidden));
  }
  // The element keeps a corner and a size, the record two opposite corners. A corner of -2 with a
  // size of 4 is written as -2 and 2, and SetBox gets the 4 back by subtraction.
  void EffectorStyleMake(Element* effector, EffectorStyleRecord* out) override {
    *out = EffectorStyleRecord();
    const KindDisplayData& data = effector->kindData;
    // A subtype outside the range from box to bone is written as a box, so the record holds a
    // style that EffectorStyleApply accepts.
    const bool known = data.subtype >= kEffectorBox && data.subtype <= kEffectorBone;
    out->style = known ? std::int32_t(data.subtype) : std::int32_t(kEffectorBox);
    for (int i = 0; i < 3; ++i) {
      out->corners[i] = data.boxCorner[i];
      out->corners[3 + i] = data.boxCorner[i] + data.boxSize[i];
      // The end is written for every style, though EffectorStyleApply takes it back only for a
      // joint or a bone.
      out->boneEnd[i] = data.directionVector[i];
    }
  }
  // The subtype is converted before the box and the end are stored, so the record's values are the
  // last ones written. A style out of range leaves the subtype alone, but its box is still
  // applied.
  void EffectorStyleApply(Element* effector, const EffectorStyleRecord& style) override {
    if (style.style >= kEffectorBox && style.style <= kEffectorBone)
      Element_ConvertSubtype(effector, std::int16_t(style.style));
    SetBox(effector, {style.corners[0], style.corners[1], style.corners[2], style.corners[3], style.corners[4],
                      style.corners[5]});
    // The end is taken whole or not at all: one infinite or NaN number among the three keeps the
    // old direction.
    if ((style.style == kEffectorJoint || style.style == kEffectorBone) && AllFinite(style.boneEnd, 3))
      for (int i = 0; i < 3; ++i) effector->kindData.directionVector[i] = style.boneEnd[i];
  }

 private:
  struct Box {
    double v[6];
  };
  // False as soon as one of the n numbers is infinite or NaN.
  static bool AllFinite(const double* v, int n) {
    return std::all_of(v, v + n, [](double x) { return std::isfinite(x); });
  }
  // A damaged file's box (a number that is none, or corners too far apart
  // for a size) leaves the effector's box as it was.
  static void SetBox(Element* effector, Box box) {
    // The sizes are worked out before the test because finite corners can still overflow: -1e308
    // and 1e308 are both finite, but their difference is infinite. Both arrays therefore have to
    // pass before anything in the element is changed.
    double size[3];
    for (int i = 0; i < 3; ++i) size[i] = box.v[3 + i] - box.v[i];
    if (!AllFinite(box.v, 6) || !AllFinite(size, 3)) return;
    KindDisplayData& data = effector->kindData;
    for (int i = 0; i < 3; ++i) {
      data.boxCorner[i] = box.v[i];
      data.boxSize[i] = size[i];
    }
    // The header is filled from boxRegion and not from the corner and size, so the region has to
    // follow every box accepted here, or the next header would carry the old one.
    EffectorSetRegionFromBox(effector);
  }
  // Unsigned, so that the shift into the top bit and the masks built from it stay in unsigned
  // arithmetic.
  static constexpr std::uint32_t kHeaderHidden = 1u << 31;
};

// The camera's output as the frame record keeps it, for other readers.
void ElementObjectRecords::CameraFrameMake(Element* camera, CameraFrameRecord* out) {
  *out = CameraFrameRecord();
  // The record was reset first, so a field that is not copied below keeps its default.
  ImageOutputSpec spec;
  CameraGetImageOutputSpec(camera, &spec);
  out->width = spec.width;
  out->height = spec.height;
  out->pixelAspect = spec.pixelAspect;
  out->film[0] = spec.filmWidth;
  out->film[1] = spec.filmHeight;
  out->formatCode = spec.filmFormat;
  out->secondCode = spec.filmFormatValue;
}

}  // namespace

// The static object is built on the first call and lives until the program ends, so its address
// stays good for the registry. Services that are already installed are left in place, which makes
// a second call harmless.
void ObjectFileRecords_Install() {
  static ElementObjectRecords records;
  if (!ObjectRecords::Get()) ObjectRecords::Install(&records);
}
