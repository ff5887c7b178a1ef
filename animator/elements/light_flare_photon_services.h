#pragma once
// What the light dialog's flare and photon items ask of the flare plug-in
// host and of the photon-map file and bake dialogs, which are built apart
// from the dialog.  Until they are installed the dialog keeps the light as
// it is: no flare is chosen or edited, no file dialog or bake dialog runs.
#include <cstdint>

#include "base/service_slot.h"

class FWString;
struct Element;
struct PhotonBakeSettings;

class LightFlarePhotonServices {
 public:
  virtual ~LightFlarePhotonServices() = default;
  // The flare plug-in of a gallery entry for the light (0 removes it), with
  // the plug-in's settings dialog; false when cancelled or failed, leaving
  // the previous flare.
  virtual bool SelectLightFlare(Element* light, std::int32_t galleryIndex) = 0;
  // The attached plug-in's settings dialog; true when its channels changed.
  virtual bool EditLightFlare(Element* light) = 0;
  // The light's photon-map file dialog; true for OK.
  virtual bool EditLightPhotonMapFile(Element* light) = 0;
  // The database options dialog on a copy of the scene's bake settings;
  // true for OK, with the copy edited.
  virtual bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString& lightName,
                                      double minimumRadius) = 0;
};

using LightFlarePhoton = ServiceSlot<LightFlarePhotonServices>;
