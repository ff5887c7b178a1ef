/*
 * Keeps the list of engine inventories and chooses from it the engine that reads or writes a file.
 * An inventory is known by its position, so the order of registration decides which is asked first
 * and which two count as the last. The index functions answer zero, null or false for a position
 * outside the list, while the select functions raise Vid_ExceptionX. Registration has to be
 * complete before the lookups start.
 */
#include "animator/media/vid_registry.h"

#include <vector>

#include "animator/media/vid_compressor.h"
#include "animator/media/vid_exceptions.h"
#include "animator/media/vid_file_locator.h"
#include "base/files/fs_actions.h"
#include "base/files/fs_file_types.h"

namespace VideoImage {

namespace {

// Filled once during start-up, read without locks afterwards.
std::vector<std::unique_ptr<Vid_Engine_Inventory>>& Inventories() {
  // Built on first use, so registering doesn't depend on the order in which static objects are
  // initialised.
  static std::vector<std::unique_ptr<Vid_Engine_Inventory>> inventories;
  return inventories;
}

Vid_Engine_Inventory* At(std::int32_t i) {
  auto& all = Inventories();
  return i >= 0 && std::size_t(i) < all.size() ? all[std::size_t(i)].get() : nullptr;
}

// Takes ownership of the engine at once and turns a null into an exception, so callers of the
// select functions never receive an empty pointer.
std::unique_ptr<Vid_Engine> Created(Vid_Engine* engine) {
  if (!engine) throw Vid_ExceptionX();
  return std::unique_ptr<Vid_Engine>(engine);
}

}  // namespace

void Vid_RegisterInventory(std::unique_ptr<Vid_Engine_Inventory> inventory) {
  if (inventory) Inventories().push_back(std::move(inventory));
}

void Vid_DisposeInventories() { Inventories().clear(); }

std::int32_t Vid_InventoryCount() { return std::int32_t(Inventories().size()); }

std::uint32_t Vid_InventoryEngineCode(std::int32_t i) {
  Vid_Engine_Inventory* inventory = At(i);
  return inventory ? inventory->EngineCode() : 0;
}

Vid_Compressor* Vid_InventoryCompressor(std::int32_t i) {
  Vid_Engine_Inventory* inventory = At(i);
  return inventory ? inventory->Compressor() : nullptr;
}

bool Vid_InventoryAcceptsFileType(std::int32_t i, std::uint32_t fileType) {
  Vid_Engine_Inventory* inventory = At(i);
  return inventory && inventory->AcceptsFileType(fileType);
}

bool Vid_InventoryProbe(std::int32_t i, const Atlas::FS_Locator& file) {
  Vid_Engine_Inventory* inventory = At(i);
  return inventory && inventory->ProbeFile(file);
}

Vid_Engine* Vid_InventoryCreateEngine(std::int32_t i, const Atlas::FS_Locator& file, std::int32_t mode) {
  Vid_Engine_Inventory* inventory = At(i);
  return inventory ? inventory->CreateEngine(file, mode) : nullptr;
}

Vid_Engine* Vid_CreateLastEngine(const Atlas::FS_Locator& file, std::int32_t mode) {
  // With an empty registry the index is -1, which At answers with null.
  return Vid_InventoryCreateEngine(Vid_InventoryCount() - 1, file, mode);
}

bool Vid_ProbeLastTwo(const Atlas::FS_Locator& file) {
  const std::int32_t count = Vid_InventoryCount();
  if (count >= 2 && Vid_InventoryProbe(count - 2, file)) return true;
  return count >= 1 && Vid_InventoryProbe(count - 1, file);
}

// Only plain files are probed: a probe opens the file, and a FIFO with no
// writer would hold it, and the program with it, for ever.
bool Vid_CanReadFile(const Atlas::FS_Locator& file) {
  if (!Atlas::FS_IsRegularFile(file)) return false;
  for (std::int32_t i = 0; i < Vid_InventoryCount(); ++i) {
    if (Vid_InventoryProbe(i, file)) return true;
  }
  return false;
}

bool Vid_CanReadSource(const Vid_FileLocator& source) { return Vid_CanReadFile(source.Locator()); }

std::uint32_t Vid_IdentifyFile(const Atlas::FS_Locator& file) {
  // The extension wins over the content.
  if (const std::uint32_t type = file.FileType()) return type;
  // A type known to the locator has been answered before this test, so only the probing needs a
  // regular file.
  if (!Atlas::FS_IsRegularFile(file)) return kVid_UnknownType;
  try {
    for (std::int32_t i = 0; i < Vid_InventoryCount(); ++i) {
      if (Vid_InventoryProbe(i, file)) return Vid_InventoryEngineCode(i);
    }
  } catch (...) {
    // A probe that fails on the file ends the search.
  }
  return kVid_UnknownType;
}

std::uint32_t Vid_IdentifySource(const Vid_FileLocator& source) { return Vid_IdentifyFile(source.Locator()); }

std::int32_t Vid_FindInventoryIndex(const Atlas::FS_Locator& file) {
  // A locator of kind 0 or of the unknown kind gets no index, without its file being probed.
  if (file.Kind() == 0 || file.Kind() == kVid_UnknownType || !Atlas::FS_IsRegularFile(file)) return kVid_NoEngineIndex;
  for (std::int32_t i = 0; i < Vid_InventoryCount(); ++i) {
    if (Vid_InventoryProbe(i, file)) return i;
  }
  return Vid_ProbeLastTwo(file) ? kVid_LastEngineIndex : kVid_NoEngineIndex;
}

void Vid_SetFrameRateAll(double framesPerSecond) {
  for (std::int32_t i = 0; i < Vid_InventoryCount(); ++i) {
    if (Vid_Compressor* compressor = Vid_InventoryCompressor(i)) compressor->SetFrameRate(framesPerSecond);
  }
}

std::unique_ptr<Vid_Engine> Vid_SelectReadEngine(const Atlas::FS_Locator& file) {
  // Every probe and reader opens the file: none may wait on a FIFO.
  if (!Atlas::FS_IsRegularFile(file)) throw Vid_ExceptionX();
  std::uint32_t type = file.Kind();
  if (type == 0) {
    FWDynamicString extension;
    file.GetExtension(extension);
    type = Atlas::FS_TypeForExtension(extension);
  }
  const std::int32_t count = Vid_InventoryCount();
  // The search goes from strict to loose in three passes. In this first one the type is compared
  // before the probe, so inventories that don't accept it never open the file.
  for (std::int32_t i = 0; i < count; ++i) {
    if (Vid_InventoryAcceptsFileType(i, type) && Vid_InventoryProbe(i, file))
      return Created(Vid_InventoryCreateEngine(i, file, kVid_Read));
  }
  // The movie engine reads what the JPEG probe accepts as well.
  if (Vid_ProbeLastTwo(file)) return Created(Vid_CreateLastEngine(file, kVid_Read));
  // In the last pass the type is ignored, so a file with a misleading extension can still find its
  // engine. The last two inventories have had their turn above: with 5 registered this tries 0, 1
  // and 2, and with 2 or fewer nothing.
  for (std::int32_t i = 0; i < count - 2; ++i) {
    if (Vid_InventoryProbe(i, file)) return Created(Vid_InventoryCreateEngine(i, file, kVid_Read));
  }
  throw Vid_ExceptionX();
}

// The choice goes by engine code alone and probes nothing, so it doesn't need the file to exist
// yet. A kind that no inventory claims goes to the last one, and an empty registry ends in
// Vid_ExceptionX through Created.
std::unique_ptr<Vid_Engine> Vid_SelectWriteEngine(const Atlas::FS_Locator& file) {
  for (std::int32_t i = 0; i < Vid_InventoryCount(); ++i) {
    if (Vid_InventoryEngineCode(i) == file.Kind()) return Created(Vid_InventoryCreateEngine(i, file, kVid_Write));
  }
  return Created(Vid_CreateLastEngine(file, kVid_Write));
}

}  // namespace VideoImage
