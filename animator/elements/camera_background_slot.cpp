#include "animator/elements/camera_background_slot.h"

#include "animator/elements/camera_background_services.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_map_fields.h"
#include "animator/materials/texture_map_record.h"
#include "animator/elements/rotoscope_layers.h"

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
    const RotoscopeLayer* layer = c->rotoscopeLayers;
    if (!layer) return 0;
    *image = layer->imageRect;
    RotoscopeLayerPlacement(layer, time, frame, placed);
    return kBackgroundLayer;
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
  bool ViewElementMap(const Element* camera, VideoImage::Vid_FileLocator* file, std::int32_t* mode,
                      bool* viewDependent) override {
    const CameraElement* c = Camera_Record(camera);
    const TextureMapRecord* map = BackgroundMap(c);
    if (!map || !file || !mode || !viewDependent) return false;
    *file = map->images[0];
    *mode = c->pictureMode;
    *viewDependent = DrawnForView(c);
    return true;
  }
};

}  // namespace

void CameraBackgrounds_Install() {
  static CameraBackgroundSlot slot;
  CameraBackgrounds::Install(&slot);
}
