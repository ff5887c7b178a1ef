#pragma once
// What the views ask of a light's flare plug-in: prepare a flare for the
// camera window's frame, then paint it into the lens-flare image (the
// plug-in loads its channels first, through PluginHost).
#include <cstdint>

#include "base/fw_rect.h"
#include "base/service_slot.h"

class ImageBuffer;
struct Element;
struct PlugInInstance;
struct ViewRecord;

class PlugInFlareServices {
 public:
  virtual ~PlugInFlareServices() = default;
  // 'SETF': true when the plug-in accepts the light in the view.
  virtual bool PlugInCallSetFlare(PlugInInstance* instance, Element* light, const ViewRecord& view,
                                  const FWRect& imageFrame, std::int32_t frame, double time) = 0;
  // 'GENF' into `area`, which lies within the image.
  virtual bool PlugInCallGenerateFlare(PlugInInstance* instance, ImageBuffer& image, const FWRect& area) = 0;
};

using PlugInFlares = ServiceSlot<PlugInFlareServices>;
