#include "animator/elements/light_photon_records.h"

#include <algorithm>

#include "animator/elements/light_accessors.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/photon_map_settings.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/smoke_texture_matrix.h"
#include "base/math/matrix4.h"

namespace {

// The light's attribute group whose photon-map settings apply.
constexpr std::int32_t kPhotonMapGroup = 11;
// The footprint's own floor (LightPhotonRadius), so that the renderer
// measures the density where the program sized the radii.
constexpr double kMinimumNearDistance = 0.00001;

constexpr std::uint32_t Bit(int n) { return 1u << n; }

class LightShapeSlot final : public LightShapeServices {
 public:
  std::int32_t ShapeElementKind(const Element* element) override { return LightEffectShapeKind(element); }
  void ShapeElementMatrix(const Element* element, Atlas::Matrix4* out) override {
    *out = Atlas::Matrix4{};
    SmokeWorldToTextureMatrix(const_cast<Element*>(element), out);
  }
  PhotonRecordValues GetPhotonMapSettings(const Element* light, double time) override {
    return LightPhotonRecordValues(light, time);
  }
};

}  // namespace

std::int32_t LightEffectShapeKind(const Element* shape) {
  const SmokeElement* smoke = SmokeRecord(const_cast<Element*>(shape));
  return smoke ? smoke->value : 0;
}

PhotonRecordValues LightPhotonRecordValues(const Element* light, double time) {
  PhotonRecordValues v;
  const LightElement* own = Light_Record(light);
  if (!own) return v;
  const LightElement* source = Light_Record(LightGetAttributeSource(light, kPhotonMapGroup));
  if (!source) source = own;
  const PhotonMapSettings& settings = source->photonMapSettings;
  const PhotonBakeSettings& bake = PhotonBakeSettings::Current();

  // The written copy: the scene's mode mirrored, the database bake marked,
  // and the file, which is each light's own.
  PhotonMapSettings written = settings;
  written.SetModeMirror(bake.mode);
  written.SetFlag(PhotonMapSettings::kBakeToDatabase, settings.BakesToDatabase());
  const std::int32_t fileMode = own->photonMapSettings.GetFileMode();
  v.fromFile = fileMode == 2 && !own->photonMapSettings.file.IsEmpty();
  // A chosen file that is not there is shot again rather than refused.
  written.SetFileMode(fileMode == 2 && !v.fromFile ? 0 : fileMode);
  if (v.fromFile) v.file = own->photonMapSettings.file;
  v.flags = written.flags;
  v.jobEmission = settings.IsOn();

  Element* mutableLight = const_cast<Element*>(light);
  v.nearDistance = std::max(LightGetDropoffDistance(mutableLight, time), kMinimumNearDistance);
  const double radius = LightPhotonRadius(mutableLight, nullptr, nullptr, time);
  v.lookupRadius = float(radius);
  v.lookupRadius2 = float(settings.AdjustLookupRadius(radius));

  // 'PHGR' carries the colour as its unread byte, red, green and blue.
  v.bakeStep = bake.SegmentLength();
  v.segmentsCount = bake.segmentsCount;
  v.showEdges = bake.showEdges;
  const std::uint8_t* bgr = bake.edgeColor;
  v.edgeColor[0] = bgr[3];
  v.edgeColor[1] = bgr[2];
  v.edgeColor[2] = bgr[1];
  v.edgeColor[3] = bgr[0];
  return v;
}

void LightPhotonRecords_Install() {
  static LightShapeSlot slot;
  LightShapes::Install(&slot);
}

void LightPhotonRecords_Uninstall() { LightShapes::Install(nullptr); }
