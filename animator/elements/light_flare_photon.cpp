// The program's answers to the light dialog's flare and photon items.
#include "animator/elements/light_flare_photon_services.h"
#include "animator/elements/light_flares.h"
#include "animator/elements/photon_dialogs.h"
#include "animator/elements/photon_map_files.h"

namespace {

// Each override shares its name with the free function it forwards to. The leading :: is needed,
// since a plain call would find the member itself and recurse without end.
class ProgramFlarePhoton : public LightFlarePhotonServices {
 public:
  bool SelectLightFlare(Element* light, std::int32_t galleryIndex) override {
    return ::SelectLightFlare(light, galleryIndex);
  }
  bool EditLightFlare(Element* light) override { return ::EditLightFlare(light); }
  bool EditLightPhotonMapFile(Element* light) override { return ::EditLightPhotonMapFile(light); }
  bool RunPhotonMapBakeDialog(PhotonBakeSettings* settings, const FWString& lightName,
                              double minimumRadius) override {
    return ::RunPhotonMapBakeDialog(settings, lightName, minimumRadius);
  }
};

}  // namespace

void LightFlarePhoton_Install() {
  // Being static, the object outlives this call, and a second install hands over the same one.
  static ProgramFlarePhoton service;
  LightFlarePhoton::Install(&service);
}
