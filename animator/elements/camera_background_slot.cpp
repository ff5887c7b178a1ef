#include "animator/elements/camera_background_slot.h"

#include "animator/elements/camera_background_services.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/rotoscope_layers.h"

namespace {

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
};

}  // namespace

void CameraBackgrounds_Install() {
  static CameraBackgroundSlot slot;
  CameraBackgrounds::Install(&slot);
}
