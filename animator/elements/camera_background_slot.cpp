#include "animator/elements/camera_background_slot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/materials/maps/map_record_fields.h"
#include "animator/materials/maps/map_record_files.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_values.h"
#include "animator/scene/texture_map_record.h"
#include "animator/views/camera_background_services.h"

namespace {

// The camera's background map record; null when its picture source is none.
const TextureMapRecord* BackgroundMap(const CameraElement* c) {
  return c && c->pictureSource && Atlas::ObjectNodeKind(c->pictureSource) == kObjectTextureMap
             ? static_cast<const TextureMapRecord*>(c->pictureSource)
             : nullptr;
}

// A background map of the projected forms is drawn for the view through
// the camera, unless the camera shows it in mode 1.
bool DrawnForView(const CameraElement* c) {
  const TextureMapRecord* map = BackgroundMap(c);
  const std::int16_t type = map ? CameraMap_Type(map) : 0;
  return type >= 21 && type <= 23 && c->pictureMode != 1;
}

// Where a background map's image lies in the frame at the time: stretched
// over it, or as wide (map flag 13) or as high (flag 12) as the frame with
// the image's proportions; scaled about the frame's centre by its sizes and
// moved by its offset, in frame widths and heights (y up).
FWRect MapFramePlacement(const TextureMapRecord& map, double time, const FWRect& frame) {
  double at[9];
  MapRecordPlacementAt(map, time, at);
  const FWRect& image = MapField::ImageRect(map);
  const double W = frame.Width(), H = frame.Height();
  const double w = std::max(image.Width(), 1), h = std::max(image.Height(), 1);
  const std::uint32_t flags = MapField::MapFlags(map);
  double pw = W, ph = H;
  if (flags & (1u << 12)) pw = w * H / h;
  else if (flags & (1u << 13)) ph = h * W / w;
  const double rx = std::fabs(at[0]) * pw / 2, ry = std::fabs(at[1]) * ph / 2;
  const double cx = frame.left + W / 2 + at[3] * W, cy = frame.top + H / 2 - at[4] * H;
  // Held to the rectangle's range: a damaged size must not wrap an edge round.
  auto edge = [](double v) {
    if (v != v) return std::int16_t(0);
    return std::int16_t(std::clamp(std::floor(v), double(INT16_MIN), double(INT16_MAX)));
  };
  return FWRect(edge(cx - rx), edge(cy - ry), edge(cx + rx), edge(cy + ry));
}

class CameraBackgroundSlot final : public CameraBackgroundServices {
 public:
  std::int32_t CameraBackgroundRects(const Element* camera, double time, const FWRect& frame, FWRect* image,
                                     FWRect* placed) override {
    const CameraElement* c = Camera_Record(camera);
    if (!c || !image || !placed) return 0;
    // The footage a camera is matched to fills the frame.
    if (c->matchMove) {
      *image = c->matchMove->rect, *placed = frame;
      return kBackgroundMatchMove;
    }
    if (const RotoscopeLayer* layer = c->rotoscopeLayers) {
      *image = layer->imageRect;
      RotoscopeLayerPlacement(layer, time, frame, placed);
      return kBackgroundLayer;
    }
    const TextureMapRecord* map = BackgroundMap(c);
    if (!map) return 0;
    *image = MapField::ImageRect(*map);
    *placed = MapFramePlacement(*map, time, frame);
    return kBackgroundMap;
  }
  const MatchMoveRecord* CameraMatchMove(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c ? c->matchMove.get() : nullptr;
  }
  const RotoscopeLayer* CameraRotoscopeLayer(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return c ? c->rotoscopeLayers : nullptr;
  }
  bool CameraBackgroundViewDependent(const Element* camera) override { return DrawnForView(Camera_Record(camera)); }
  bool CameraBackgroundPlacement(const Element* camera, double time, std::array<double, 9>* out) override {
    const CameraElement* c = Camera_Record(camera);
    if (!out || !DrawnForView(c)) return false;
    MapRecordFlatAxes(*BackgroundMap(c), time, out->data());
    return true;
  }
  bool CameraBackgroundFillsFrame(const Element* camera) override {
    const CameraElement* c = Camera_Record(camera);
    return DrawnForView(c) && (CameraMap_Projection(c->pictureSource) == kCameraProjection ||
                               CameraMap_ProjectsFromCamera(c->pictureSource));
  }
  bool ViewElementMapFrame(const Element* camera, std::int32_t sceneFrame, std::int32_t frameCount,
                           std::int32_t* imageFrame) override {
    const TextureMapRecord* map = BackgroundMap(Camera_Record(camera));
    if (!map || !imageFrame) return false;
    // A damaged rule can step past the footage's ends: held to its frames.
    *imageFrame = std::clamp(MapRecordFrameAtTotal(map, sceneFrame, frameCount), 0, std::max(frameCount, 1) - 1);
    return true;
  }
  bool ViewElementMap(const Element* camera, VideoImage::Vid_FileLocator* file, std::int32_t* mode,
                      bool* viewDependent) override {
    const CameraElement* c = Camera_Record(camera);
    const TextureMapRecord* map = BackgroundMap(c);
    if (!map || !file || !mode || !viewDependent) return false;
    MapRecordGetFileRefs(*map, file, nullptr);
    *mode = c->pictureMode;
    *viewDependent = DrawnForView(c);
    return true;
  }
  bool RotoscopeMode(const Element* camera, std::int32_t* mode) override {
    const CameraElement* c = Camera_Record(camera);
    if (!c || !mode) return false;
    *mode = c->pictureMode;
    return true;
  }
  bool SetRotoscopeMode(Element* camera, std::int32_t mode) override {
    CameraElement* c = Camera_Record(camera);
    if (!c || mode < 0 || mode > 2) return false;
    c->pictureMode = mode;
    return true;
  }
  bool CameraBackgroundSourceIs(const Element* camera, const void* record) override {
    const CameraElement* c = Camera_Record(camera);
    return c && record && (record == BackgroundMap(c) || record == c->matchMove.get());
  }
};

}  // namespace

void CameraBackgrounds_Install() {
  static CameraBackgroundSlot slot;
  CameraBackgrounds::Install(&slot);
}
