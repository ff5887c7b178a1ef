#include "animator/materials/maps/map_image_checks.h"

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element_access.h"
#include "base/fw_string.h"

namespace {

constexpr std::int16_t kAlertList = 25102;
constexpr std::int16_t kAlertFrames = 158;
constexpr std::int16_t kAlertSquare = 183;
constexpr std::int16_t kAlertCross = 184;
constexpr std::int16_t kAlertCameraBlend = 236;

bool Refuse(std::int16_t item, const MapRecord& map, const VideoImage::Vid_FileLocator& image) {
  UserFeedbackServices* feedback = UserFeedback::Get();
  if (!feedback) return false;
  FWDynamicString text, file, owner;
  text.SetFromStringList(kAlertList, item);
  image.Locator().GetLeaf(file);
  Element_GetName(MapRecordGetOwner(&map), owner);
  text.SubstituteParam(file, 0);
  text.SubstituteParam(owner, 1);
  feedback->ShowAlert(kAlertNote, text);
  return false;
}

}  // namespace

bool MapRecordCheckImageShape(const MapRecord& map, const VideoImage::Vid_FileLocator& image) {
  const std::int32_t width = map.imageRect.right - map.imageRect.left;
  const std::int32_t height = map.imageRect.bottom - map.imageRect.top;
  const bool sized = width > 0 && height > 0;
  switch (map.projection) {
    case 8: return (sized && width == height) || Refuse(kAlertSquare, map, image);
    case 9: return (sized && width % 3 == 0 && height == width / 3 * 4) || Refuse(kAlertCross, map, image);
    case 1001: return map.frameCountOverride >= 6 || Refuse(kAlertFrames, map, image);
    default: return true;
  }
}

bool MapRecordCheckCameraImage(const MapRecord& map) {
  return map.multiplyLevel == 18 || map.multiplyLevel == 19 || Refuse(kAlertCameraBlend, map, map.imageFile);
}
