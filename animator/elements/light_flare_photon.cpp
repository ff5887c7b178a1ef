// The program's answers to the light dialog's flare and photon items.
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/photon_dialogs.h"
#include "animator/elements/photon_map_files.h"

namespace {

class ProgramFlarePhoton : public LightFlarePhotonServices {
 public:
  // The flare plug-ins' host side is not built yet: the light keeps the
  // flare it has, as the dialog does with no service at all.
  bool SelectLightFlare(Element*, std::int32_t) override { return false; }
  bool EditLightFlare(Element*) override { return false; }
  bool EditLightPhotonMapFile(Element* light) override { return ::EditLightPhotonMapFile(light); }
  bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString& lightName,
                              double minimumRadius) override {
    return ::RunPhotonMapBakeDialog(settings, lightName, minimumRadius);
  }
};

}  // namespace

void LightFlarePhoton_Install() {
  static ProgramFlarePhoton service;
  LightFlarePhoton::Install(&service);
}
