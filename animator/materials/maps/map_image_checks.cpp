/*
 * Tests whether a map's image or blend level suits its use, and tells the user when it does not.
 * The shape test yields an alert item or 0, the item becomes a text naming the file and the owner,
 * and the texts are shown together in one alert.
 */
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

// The alert item of an image that does not suit the map's projection; 0
// when it does.
std::int16_t ShapeAlertItem(const MapRecord& map) {
  const std::int32_t width = map.imageRect.right - map.imageRect.left;
  const std::int32_t height = map.imageRect.bottom - map.imageRect.top;
  const bool sized = width > 0 && height > 0;
  switch (map.projection) {
    case 8: return sized && width == height ? 0 : kAlertSquare;
    // The remainder test is needed because integer division hides it: 301 by 400 would pass, as
    // 301 / 3 * 4 is 400. A 300 by 400 image passes both tests.
    case 9: return sized && width % 3 == 0 && height == width / 3 * 4 ? 0 : kAlertCross;
    // Goes by the frame count alone, not by the rectangle.
    case 1001: return map.frameCountOverride >= 6 ? 0 : kAlertFrames;
    default: return 0;
  }
}

// The item's text naming the image's file and the map's owner.
void AlertText(std::int16_t item, const MapRecord& map, const VideoImage::Vid_FileLocator& image,
               FWDynamicString& text) {
  FWDynamicString file, owner;
  text.SetFromStringList(kAlertList, item);
  image.Locator().GetLeaf(file);
  Element_GetName(MapRecordGetOwner(&map), owner);
  text.SubstituteParam(file, 0);
  text.SubstituteParam(owner, 1);
}

void Show(const FWString& text) {
  // Without a feedback service nothing is shown, but the callers still return false.
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertNote, text);
}

}  // namespace

bool MapRecordCheckImageShape(const MapRecord& map, const VideoImage::Vid_FileLocator& image) {
  return MapRecordCheckImageShapes({{&map, image}});
}

// Entries with a null map are skipped, and an empty list suits. The flag suits also tells whether
// a line has been added yet, so a newline goes in from the second failing image on.
bool MapRecordCheckImageShapes(const std::vector<MapImageToCheck>& maps) {
  FWDynamicString alert;
  bool suits = true;
  for (const MapImageToCheck& m : maps) {
    if (!m.map) continue;
    const std::int16_t item = ShapeAlertItem(*m.map);
    if (item == 0) continue;
    FWDynamicString line;
    AlertText(item, *m.map, m.image, line);
    if (!suits) alert.AppendCString("\n");
    alert.Append(line);
    suits = false;
  }
  if (!suits) Show(alert);
  return suits;
}

// Does not test whether the map belongs to a camera; the caller has to know that. Unlike the shape
// checks, it names the file from the map's own locator.
bool MapRecordCheckCameraImage(const MapRecord& map) {
  if (map.multiplyLevel == 18 || map.multiplyLevel == 19) return true;
  FWDynamicString text;
  AlertText(kAlertCameraBlend, map, map.imageFile, text);
  Show(text);
  return false;
}
