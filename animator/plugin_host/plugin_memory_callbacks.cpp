#include <new>
#include <unordered_set>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "base/counted_alloc.h"

namespace {

void* DefaultResize(void* block, std::size_t size) {
  return block ? Atlas::ReallocWithHeader(block, size) : Atlas::AllocWithHeader(size);
}

PlugInBlockResizer gResize = DefaultResize;

// The blocks 'MMAL' and 'PMAL' gave and that are not freed: the plug-in may
// only free or resize these.
std::unordered_set<void*>& Blocks() {
  static std::unordered_set<void*> blocks;
  return blocks;
}

// Null when the allocator refuses.
void* Resize(void* block, std::size_t size) {
  try {
    return gResize(block, size);
  } catch (const Atlas::AllocException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// A result other than 0 and 4 marks the instance.
std::int16_t Mark(PlugInInstance* instance, std::int16_t result) {
  if (instance && result != kPlugInNoErr && result != kPlugInCanceledErr)
    instance->stateFlags |= 1u << kPlugInMemoryFailed;
  return result;
}

// One data block towards a wanted size; false when the allocator refuses
// (the block is then unchanged).
bool ResizeDataBlock(void*& data, std::int32_t& size, std::int32_t wanted) {
  if (wanted < 1) {
    data = Atlas::FreeWithHeader(data);
    size = 0;
    return true;
  }
  void* fresh = Resize(data, std::size_t(wanted));
  if (!fresh) return false;
  data = fresh;
  size = wanted;
  return true;
}

}  // namespace

PlugInBlockResizer PlugInSetBlockResizer(PlugInBlockResizer resizer) {
  PlugInBlockResizer previous = gResize;
  gResize = resizer ? resizer : DefaultResize;
  return previous;
}

std::int16_t PlugInCallbackALOC(std::uint32_t, void* block) {
  PlugInInstance* instance = PlugInBlockInstance(block);
  if (!instance) return kPlugInBadRecordErr;
  auto* alloc = static_cast<HostAllocBlock*>(block);
  if (alloc->dataSize < 0 || alloc->secondSize < 0) return Mark(instance, kPlugInBadRecordErr);
  PlugInMemoryRequest& request = PlugInLastMemoryRequest();
  request = PlugInMemoryRequest{};
  request.limit = PlugInMemoryLimit(instance->kind);
  if (alloc->secondSize != instance->secondSize) request.requested += alloc->secondSize;
  if (alloc->dataSize != instance->dataSize) request.requested += alloc->dataSize;
  if (alloc->secondSize != instance->secondSize) {
    if (!ResizeDataBlock(instance->secondData, instance->secondSize, alloc->secondSize)) {
      request.failedBlock = 11;
      return Mark(instance, kPlugInMemoryErr);
    }
    alloc->secondData = instance->secondData;
  }
  if (alloc->dataSize != instance->dataSize) {
    if (!ResizeDataBlock(instance->data, instance->dataSize, alloc->dataSize)) {
      request.failedBlock = 1;
      return Mark(instance, kPlugInMemoryErr);
    }
    alloc->data = instance->data;
  }
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackFREE(std::uint32_t, void* block) {
  PlugInInstance* instance = PlugInBlockInstance(block);
  if (!instance) return kPlugInBadRecordErr;
  static_cast<HostFreeMemoryBlock*>(block)->limit = PlugInMemoryLimit(instance->kind);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackMMAL(std::uint32_t, void* block) {
  PlugInInstance* instance = PlugInBlockInstance(block);
  if (!instance) return kPlugInBadRecordErr;
  auto* request = static_cast<HostMemAllocBlock*>(block);
  if (request->size < 0) return Mark(instance, kPlugInBadRecordErr);
  if (request->block && !Blocks().count(request->block)) return Mark(instance, kPlugInBadRecordErr);
  void* fresh = Resize(request->block, std::size_t(request->size));
  if (!fresh) return Mark(instance, kPlugInMemoryErr);
  if (request->block) Blocks().erase(request->block);
  Blocks().insert(fresh);
  request->block = fresh;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackMFRE(std::uint32_t, void* block) {
  PlugInInstance* instance = PlugInBlockInstance(block);
  if (!instance) return kPlugInBadRecordErr;
  auto* request = static_cast<HostMemFreeBlock*>(block);
  if (!request->block || !Blocks().erase(request->block)) return Mark(instance, kPlugInBadRecordErr);
  request->block = Atlas::FreeWithHeader(request->block);
  return kPlugInNoErr;
}

void PlugInFreeAllMemoryBlocks() {
  for (void* block : Blocks()) Atlas::FreeWithHeader(block);
  Blocks().clear();
}

std::size_t PlugInMemoryBlockCount() { return Blocks().size(); }
