/*
 * Builds one inventory for each format and hands its ownership to the registry; the order of the
 * calls is the order of registration.
 */
#include "animator/media/vid_engines.h"

#include <memory>

#include "animator/media/vid_engine_exr.h"
#include "animator/media/vid_engine_fst.h"
#include "animator/media/vid_engine_hdr.h"
#include "animator/media/vid_engine_iff.h"
#include "animator/media/vid_engine_img.h"
#include "animator/media/vid_engine_jpg.h"
#include "animator/media/vid_engine_qtv.h"
#include "animator/media/vid_registry.h"

namespace VideoImage {

void Vid_RegisterEngines() {
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryIMG>());
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryFST>());
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryIFF>());
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryHDR>());
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryEXR>());
  // The JPEG and movie inventories must stay the last two.
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryJPG>());
  // This inventory also accepts the JPEG file type and probes stills itself, so placed earlier it
  // could claim files meant for the inventories before it.
  Vid_RegisterInventory(std::make_unique<Vid_Engine_InventoryQTV>());
}

}  // namespace VideoImage
