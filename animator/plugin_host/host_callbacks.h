#pragma once
// The host callbacks: the size table of every callback code, the three sets
// handed to plug-ins (model, flare, and the basic set of instances that only
// answer 'INFO'), and the handlers of this library.  Every handler takes the
// block size and block and answers a plug-in error code.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct Element;
struct PlugInInstance;

// 0 when the size is the code's (64-bit) block size, 3 when it differs, 2 for
// a code not in the table.
std::int16_t PlugInCallbackBlockSize(std::uint32_t code, std::uint32_t size);
// 0 for every code of the table, else 3.
std::int16_t PlugInCallbackSupported(std::uint32_t code);

std::int32_t PlugInHostCallbackModel(std::uint32_t code, std::uint32_t size, void* block);
std::int32_t PlugInHostCallbackFlare(std::uint32_t code, std::uint32_t size, void* block);
std::int32_t PlugInHostCallbackBasic(std::uint32_t code, std::uint32_t size, void* block);

// The instance a block names: null for a null block, a null refcon, or a
// refcon that is not a live instance.
PlugInInstance* PlugInBlockInstance(void* block);
// The block of a handler and its instance; null when it names none.
template <class Block>
Block* PlugInOpenBlock(void* block, PlugInInstance** instance) {
  *instance = PlugInBlockInstance(block);
  return *instance ? static_cast<Block*>(block) : nullptr;
}
// The element an object id of a block names: 0 the instance's own, else the
// element with that 32-bit id; a wider value names none.
Element* PlugInObjectOf(PlugInInstance* instance, PlugInObjectId id);

// Memory and instance callbacks.
std::int16_t PlugInCallbackALOC(std::uint32_t size, void* block);
std::int16_t PlugInCallbackFREE(std::uint32_t size, void* block);
std::int16_t PlugInCallbackMMAL(std::uint32_t size, void* block);
std::int16_t PlugInCallbackMFRE(std::uint32_t size, void* block);
// Frees every block 'MMAL' and 'PMAL' gave (at program end).
void PlugInFreeAllMemoryBlocks();
std::size_t PlugInMemoryBlockCount();

// The small callbacks.
std::int16_t PlugInCallbackCHEK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackCREA(std::uint32_t size, void* block);
std::int16_t PlugInCallbackVERS(std::uint32_t size, void* block);
std::int16_t PlugInCallbackBACK(std::uint32_t size, void* block);
std::int16_t PlugInCallbackCFIG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackDUPG(std::uint32_t size, void* block);
std::int16_t PlugInCallbackSTAT(std::uint32_t size, void* block);

// The 'STAT' progress display: armed by the group code when it resets a
// plug-in's generated geometry, closed when the regeneration ends.
void PlugInStatusArm();
void PlugInStatusClose();
bool PlugInStatusIsOpen();

// How the memory callbacks get and resize counted blocks: ReallocWithHeader
// (AllocWithHeader for a null block) unless replaced; a test installs a
// refusing one.  Answers the previous function.
using PlugInBlockResizer = void* (*)(void* block, std::size_t size);
PlugInBlockResizer PlugInSetBlockResizer(PlugInBlockResizer resizer);
