// Deep copies of the manager's records and their release.  A copy keeps the
// source's capacities; a shortage leaves the affected list empty.
#include <omp.h>

#include <cstring>

#include "renderer/Source/BufferCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/Layers/LayerSets.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

// The target is emptied first and then takes the source's capacity, not just its count: 3 values
// in a capacity of 8 stay 3 in 8. After a shortage the capacity is 0, which is how CopyPixelState
// notices it.
template <class T>
void CopyPlain(TVector<T>& target, const TVector<T>& source) {
  target.SetCapacity(0);
  if (!source.Capacity() || !target.SetCapacity(source.Capacity())) return;
  for (const T& value : source) target.Append(value);
}

}  // namespace

void CopyLayerRecord(LayerRecord& target, const LayerRecord& source) {
  target.info = source.info;
  target.dataOffset = source.dataOffset;
  target.dataSize = source.dataSize;
  target.transId = source.transId;
  target.shader = source.shader;
  std::memcpy(target.inlineValue, source.inlineValue, sizeof target.inlineValue);
  target.valueSet = source.valueSet;
  target.bitNumber = source.bitNumber;
  target.group = source.group;
  target.channelInfoPos = source.channelInfoPos;
  CopyPlain(target.chunks, source.chunks);
  target.valueBuffer.SetCapacity(0);
  if (source.valueBuffer.Capacity() && target.valueBuffer.SetCapacity(source.valueBuffer.Capacity())) {
    // Fills the buffer up to its capacity, so the copy's count can exceed the source's: 4 bytes in
    // a capacity of 16 become 16 bytes, the last 12 zero.
    for (std::uint32_t i = 0; i < source.valueBuffer.Capacity(); ++i)
      target.valueBuffer.Append(i < source.valueBuffer.Count() ? source.valueBuffer[i] : std::uint8_t(0));
  }
}

void CopyLayerSet(LayerSet& target, const LayerSet& source) {
  ClearLayerList(target);
  // Room for all layers is reserved before the loop, so appending needs no further memory for the
  // list itself. If that fails the list stays empty, and the caller can tell by the count.
  if (source.layers.Capacity() && target.layers.SetCapacity(source.layers.Capacity())) {
    for (const LayerRecord& layer : source.layers) CopyLayerRecord(*target.layers.AppendNew(), layer);
  }
  CopyPlain(target.name, source.name);
  target.touched = source.touched;
  target.dataOffset = source.dataOffset;
  target.dataSize = source.dataSize;
  target.kindFlags = source.kindFlags;
}

bool CopyPixelState(LayerPixelState& target, const LayerPixelState& source) {
  target.recordSize = source.recordSize;
  CopyPlain(target.defaultRecord, source.defaultRecord);
  CopyPlain(target.oldRecord, source.oldRecord);
  CopyPlain(target.newRecord, source.newRecord);
  std::memcpy(target.slots, source.slots, sizeof target.slots);
  target.boundPage = source.boundPage;
  // The old layers go before the sets that hold them, and the target ends with copies of the
  // source's sets alone.
  for (LayerSet& set : target.sets) ClearLayerList(set);
  target.sets.SetCapacity(0);
  if (source.sets.Capacity() && !target.sets.SetCapacity(source.sets.Capacity())) return false;
  for (const LayerSet& set : source.sets) {
    LayerSet* copy = target.sets.AppendNew();
    CopyLayerSet(*copy, set);
    // CopyLayerSet returns nothing, so a shortage is recognised by a count that differs from the
    // source's.
    if (copy->layers.Count() != set.layers.Count() || copy->name.Count() != set.name.Count()) return false;
  }
  // The three record buffers were copied without a result too; a capacity that differs from the
  // source's reveals a failed one.
  return target.defaultRecord.Capacity() == source.defaultRecord.Capacity() &&
         target.oldRecord.Capacity() == source.oldRecord.Capacity() &&
         target.newRecord.Capacity() == source.newRecord.Capacity();
}

void ClearLayerList(LayerSet& set) { set.layers.SetCapacity(0); }

void ReleasePixelStates(TVector<LayerPixelState>& states) { states.SetCapacity(0); }

bool InitLayersManager(CLayersManager& manager, std::int32_t threads) {
  if (manager.initialised) DestroyLayersManager(manager);
  // Set before anything is allocated: DestroyLayersManager returns at once for a manager not
  // marked so, and a half-finished set-up could not be released.
  manager.initialised = true;
  for (std::int32_t i = 0; i < threads; ++i) {
    if (!manager.states.AppendNew()) {
      SetMemError(sizeof(LayerPixelState));
      return false;
    }
  }
  if (!manager.pageBuffer.SetCapacity(65536)) return SetMemError(65536), false;
  // Room for the longest run UnpackLayerPages reads at once, 16 pages of 65536 bytes.
  if (!manager.runBuffer.SetCapacity(1048576)) return SetMemError(1048576), false;
  return true;
}

// May be called repeatedly: pointers and grid size are cleared, so LayersWritePSD can free the
// pages early and DestroyLayersManager can call it again.
void FreeLayerPages(CLayersManager& manager) {
  if (manager.pageTable) {
    const std::int64_t n = std::int64_t(manager.pagesAcross) * manager.pagesDown;
    for (std::int64_t i = 0; i < n; ++i) {
      CachePage* page = manager.pageTable[i].page.load();
      if (page) FreeCachePage(page);
    }
    // The table is a plain memory block, so its entries are destroyed by hand before the block is
    // released.
    for (std::int64_t i = 0; i < n; ++i) manager.pageTable[i].~CachePageEntry();
    ReleaseMemoryBlock(manager.pageTable);
    manager.pageTable = nullptr;
  }
  if (manager.cacheSlot) FreeCacheSlot(manager.cacheSlot);
  manager.cacheSlot = nullptr;
  manager.pagesAcross = manager.pagesDown = 0;
}

void DestroyLayersManager(CLayersManager& manager) {
  if (!manager.initialised) return;
  ReleasePixelStates(manager.states);
  manager.runBuffer.SetCapacity(0);
  manager.pageBuffer.SetCapacity(0);
  manager.edgeMask.SetCapacity(0);
  FreeLayerPages(manager);
  ReleaseLayerBandRows(manager);
  // The PSD reference decides the temp file's fate, so it is tested here before being released
  // below. With a PSD the temp file is deleted; without one it is closed and kept, so that a later
  // record can reopen its layers.
  if (manager.tempFile) {
    if (manager.tempMode == 2) {
      if (manager.psdFile) DeleteOutFile(manager.tempFile);
      else CloseOutFile(manager.tempFile);
    } else if (manager.tempMode == 1) {
      if (manager.psdFile) DeleteInFile(manager.tempFile);
      else CloseInFile(manager.tempFile);
    }
    UFReleaseFile(manager.tempFile);
    manager.tempFile = nullptr;
  }
  manager.tempMode = 0;
  if (manager.psdFile) UFReleaseFile(manager.psdFile);
  manager.psdFile = nullptr;
  manager.currentMask = nullptr;
  manager.initialised = false;
}
