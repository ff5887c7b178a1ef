/*
 * Starts and stops the manager's module under a use count and adapts the video engine inventories
 * to the interface the farm calls. Only the acquire and release that the counter reports as
 * decisive do the work; other calls return early.
 */
#include "farm/manager/control/kestrova_module.h"

#include "animator/handoff/file_kinds/render_file_kinds.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "base/files/atlas_modules.h"
#include "farm/manager/farm_file_types.h"
#include "farm/manager/farm_services.h"
#include "farm/manager/rtp_framing.h"

namespace {

std::int32_t gUsers = 0;

class EngineInventories : public FarmImageEngineServices {
 public:
  std::int32_t InventoryCount() override { return VideoImage::Vid_InventoryCount(); }
  bool AcceptsFileType(std::int32_t i, std::uint32_t type) override {
    return VideoImage::Vid_InventoryAcceptsFileType(i, type);
  }
  bool ProbeFile(std::int32_t i, const Atlas::FS_Locator& file) override {
    return VideoImage::Vid_InventoryProbe(i, file);
  }
};

EngineInventories gInventories;

}  // namespace

void Kestrova_Startup() {
  if (!InitCounterAcquire(gUsers)) return;
  AtlasStartup();
  RTP_Startup();
  Farm_RegisterFileTypes();
  RegisterRenderFileKinds();
  // Engines already registered are kept and not registered a second time.
  if (VideoImage::Vid_InventoryCount() == 0) VideoImage::Vid_RegisterEngines();
  FarmImageEngines::Install(&gInventories);
}

void Kestrova_Shutdown() {
  // A shut-down without a matching start-up does nothing.
  if (gUsers <= 0 || !InitCounterRelease(gUsers)) return;
  // The engines are withdrawn first and the base library is shut down last, the reverse of
  // start-up.
  FarmImageEngines::Install(nullptr);
  ReleaseRenderFileKinds();
  RTP_Shutdown();
  AtlasShutdown();
}
