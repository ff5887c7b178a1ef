#pragma once
// The ordered registry of engine inventories, and the rules that pick the
// engine for a file.  The start-up sequence registers one inventory per
// format; the order is the probing order of every rule.  The last two
// inventories are the JPEG one and the movie one, the fallback reader and
// writer, and the rules treat them specially.
#include <cstdint>
#include <memory>

#include "animator/media/vid_engine.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"

namespace VideoImage {

class Vid_FileLocator;

// The type answered for a file nothing identifies.
inline constexpr std::uint32_t kVid_UnknownType = Atlas::MakeFourCC("????");
// Vid_FindInventoryIndex's answers besides a position.
inline constexpr std::int32_t kVid_LastEngineIndex = -1;
inline constexpr std::int32_t kVid_NoEngineIndex = -2;

// Appends an inventory; the registry owns it.
void Vid_RegisterInventory(std::unique_ptr<Vid_Engine_Inventory> inventory);
// Deletes every inventory (the program's end; tests between cases).
void Vid_DisposeInventories();
std::int32_t Vid_InventoryCount();

// Index i in registration order; out of range gives 0, null or false.
std::uint32_t Vid_InventoryEngineCode(std::int32_t i);
Vid_Compressor* Vid_InventoryCompressor(std::int32_t i);
bool Vid_InventoryAcceptsFileType(std::int32_t i, std::uint32_t fileType);
bool Vid_InventoryProbe(std::int32_t i, const Atlas::FS_Locator& file);
Vid_Engine* Vid_InventoryCreateEngine(std::int32_t i, const Atlas::FS_Locator& file, std::int32_t mode);
// The last inventory's engine; null with an empty registry.
Vid_Engine* Vid_CreateLastEngine(const Atlas::FS_Locator& file, std::int32_t mode);
// The second-to-last probe, else the last one.
bool Vid_ProbeLastTwo(const Atlas::FS_Locator& file);

// Some inventory's probe accepts the file.
bool Vid_CanReadFile(const Atlas::FS_Locator& file);
bool Vid_CanReadSource(const Vid_FileLocator& source);
// The type registered for the extension, else the code of the first engine
// whose probe accepts, else kVid_UnknownType (also when a probe throws).
std::uint32_t Vid_IdentifyFile(const Atlas::FS_Locator& file);
std::uint32_t Vid_IdentifySource(const Vid_FileLocator& source);
// The position of the inventory that reads an existing file of a known kind,
// kVid_LastEngineIndex when only the last two probes accept, else
// kVid_NoEngineIndex.
std::int32_t Vid_FindInventoryIndex(const Atlas::FS_Locator& file);
// Passes a frame rate to every format that has compression settings.
void Vid_SetFrameRateAll(double framesPerSecond);

// The engine of a reader: the first inventory that accepts both the file's
// type and its content; else the last engine when the last two probes
// accept; else the first of the other inventories whose probe accepts.
// Raises Vid_ExceptionX when none does.
std::unique_ptr<Vid_Engine> Vid_SelectReadEngine(const Atlas::FS_Locator& file);
// The engine of a writer: the first inventory whose engine code is the
// file's kind, else the last one.  Raises Vid_ExceptionX with an empty
// registry.
std::unique_ptr<Vid_Engine> Vid_SelectWriteEngine(const Atlas::FS_Locator& file);

}  // namespace VideoImage
