#include "animator/elements/light_map_backdrop.h"

#include <cmath>

#include "animator/elements/camera_map_backdrop.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/light_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/palettes/projected_image.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/map_record.h"

const MapRecord* LightShownMap(const Element* light) {
  const LightElement* l = Light_Record(light);
  // The reference is followed only once it is found among the maps.
  if (!l || !l->pictureMap || LightPictureMapIndex(l) <= 0) return nullptr;
  if (Atlas::ObjectNodeKind(l->pictureMap) != kObjectTextureMap) return nullptr;
  return static_cast<const MapRecord*>(l->pictureMap);
}

bool LightMapDrawnForView(const Element* light) {
  const MapRecord* map = LightShownMap(light);
  if (!map) return false;
  if (CameraMapIsDirectionBackdrop(*map)) return true;
  const std::int16_t type = CameraMap_Type(map);
  if (type < 21 || type > 23) return false;
  return Light_Record(light)->pictureMapMode != 1 || LightGetType(light) == kLightInfinite;
}

double ProjectionFocalLength(const Element* element, double width, double height, double zoom, double time) {
  if (!element) return 1;
  if (element->kind == kKindCamera) return CameraFocalFactor(zoom, width, height);
  if (element->kind != kKindLight) return 1;
  if (LightGetType(element) == kLightInfinite)
    LightGetMapSize(const_cast<Element*>(element), &width, &height, false);
  return LightFocalDistance(LightValueAt(element, 2010, time), width, height);
}

namespace {

// A planar map as the light projects it: its image over the part of the
// frame its fit, sizes and offset give; columns from the area's left edge,
// rows up from its bottom edge, relative to the frame's centre.
bool PlanarBackdrop(const MapRecord& map, std::int32_t width, std::int32_t height, double time, MapBackdrop* out) {
  const FWRect area = map.cropRect.IsEmpty() ? map.imageRect : map.cropRect;
  if (area.IsEmpty() || width <= 0 || height <= 0) return false;
  const FWRect placed = MapFramePlacement(map, time, FWRect(0, 0, std::int16_t(std::min(width, 32767)),
                                                            std::int16_t(std::min(height, 32767))));
  if (placed.IsEmpty()) return false;
  MapBackdrop b;
  b.code = 1;
  b.scaleH = double(area.Width()) / placed.Width();
  b.scaleV = double(area.Height()) / placed.Height();
  // Each pixel samples the image under its centre.
  b.offsetH = (width / 2.0 - placed.left + 0.5) * b.scaleH;
  b.offsetV = (placed.bottom - height / 2.0 - 0.5) * b.scaleV;
  b.wrap = MapWrapModes(MapRecordRepeatFlags(map.options, map.repeatH, map.repeatV));
  b.area = area;
  *out = b;
  return true;
}

}  // namespace

bool LightMapBackdrop(const Element* light, const Atlas::Matrix4& view, std::int32_t width, std::int32_t height,
                      double time, MapBackdrop* out) {
  const MapRecord* map = LightShownMap(light);
  if (!map || !out) return false;
  if (map->projection == 1) return PlanarBackdrop(*map, width, height, time, out);
  return CameraMapBackdrop(*map, view, ProjectionFocalLength(light, width, height, 0, time), time, out);
}
