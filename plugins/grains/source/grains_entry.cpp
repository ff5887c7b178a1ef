/*
 * Takes calls from the host, sends them through a table of selectors to their handlers and brings
 * the instance's memory into a usable state. An instance is two host-owned blocks, the settings
 * and the work block, and handlers that need them first have them checked, converted and resized.
 * The callback and its refcon go into the shared gGrains on the way, so each such call works for
 * the instance in its own header.
 */
#include "plugins/grains/source/grains_entry.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/byte_order.h"
#include "base/pstring_ring.h"
#include "plugins/abi/plugin_error_texts.h"
#include "plugins/grains/source/grains_frames.h"
#include "plugins/grains/source/grains_state.h"
#include "plugins/kit/api/plugin_entry.h"

namespace {

// Relies on the record starting with its call header, as the records handled here do.
PlugInCallHeader& Header(void* record) { return *static_cast<PlugInCallHeader*>(record); }

// What 'CHEK' answers is the table's.
std::int32_t ImageGrainsCheck(std::uint32_t, void* record);

std::int32_t ImageGrainsInfo(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInInfoRecord*>(record);
  r->id = kGrainsMagic;
  r->version = kGrainsVersion;
  CToCountedString(r->name, "Tidwell");
  CToCountedString(r->rights, "");
  CToCountedString(r->author, "The suite's developers");
  CToCountedString(r->description, "This model plugin  creates 3D height grains from Image movies.");
  r->flags = 0x1F;
  return 0;
}

// The plug-in's own image file error gets its own text; other codes take the shared one.
std::int32_t ImageGrainsDescribeError(std::uint32_t, void* record) {
  auto* r = static_cast<PlugInDescRecord*>(record);
  // The file is looked for in the plug-in's own folder.
  CToCountedString(r->text, r->code == kGrainsImageFileErr ? "Image File could not be opened, check to see if it is "
                                                             "present in the folder containing the Tidwell plug-in"
                                                           : PlugInSharedErrorText(r->code));
  return 0;
}

std::int32_t ImageGrainsInit(std::uint32_t, void* record) {
  GrainsModuleInit();
  // Settings that can be read are kept, while the head of the work block starts afresh.
  return ImageGrainsEnsureInstance(Header(record), false, true);
}

// The host frees the blocks; the formats kept for the work block go too.
std::int32_t ImageGrainsFinish(std::uint32_t, void* record) {
  // Formats are filed under the block's address, so an entry left behind could be taken for that
  // of a later block at the same place.
  if (const void* work = Header(record).secondData) GrainsForgetFormats(static_cast<const ImageGrainsWork*>(work));
  return 0;
}

std::int32_t ImageGrainsSettings(std::uint32_t, void* record) {
  const PlugInCallHeader& h = Header(record);
  // Tested before the dialog code ensures the instance, which would put defaults in place of a
  // short record. A 60-byte version 1 record is therefore refused here until another call has
  // converted it.
  if (!h.data || h.dataSize < std::int32_t(kGrainsParamsSize)) return kPlugInBadRecordErr;
  return ImageGrainsInterface(record);
}

// Generation calls back into the host from its first step.
const PlugInEntrySelector kSelectors[] = {
    {kPlugIn_CHEK, 56, false, ImageGrainsCheck},     {kPlugIn_DESC, 312, false, ImageGrainsDescribeError},
    {kPlugIn_FINI, 48, true, ImageGrainsFinish},     {kPlugIn_GENM, 56, true, ImageGrainsGenerate},
    {kPlugIn_INFO, 1088, false, ImageGrainsInfo},    {kPlugIn_INIT, 48, true, ImageGrainsInit},
    {kPlugIn_INTF, 48, false, ImageGrainsSettings},  {kPlugIn_SETM, 840, true, ImageGrainsSetModel},
};

std::int32_t ImageGrainsCheck(std::uint32_t, void* record) { return PlugInCheckSelector(kSelectors, record); }

}  // namespace

// Works on local copies: settings and work head are read out first, then the blocks are sized,
// then both are written back, since sizing may replace the memory they came from. An error from
// sizing returns before anything is written back.
std::int32_t ImageGrainsEnsureInstance(PlugInCallHeader& h, bool fromScratch, bool freshWork) {
  // Stored first because sizing the blocks already calls the host through GrainsCallHost.
  gGrains.callback = h.callback;
  gGrains.refcon = h.refcon;
  ImageGrainsParams params;
  bool writeParams = false;
  std::uint32_t magic = 0, version = 0;
  // Both words must be present before they are read; otherwise they stay 0 and match no known
  // record.
  if (h.data && h.dataSize >= 8) {
    std::memcpy(&magic, h.data, 4);
    std::memcpy(&version, static_cast<unsigned char*>(h.data) + 4, 4);
  }
  // Magic and version tell the byte order together: a record where they
  // disagree was written by no host.
  const bool native = magic == kGrainsMagic && version == std::uint32_t(kGrainsVersion);
  const bool reversed = magic == Atlas::ByteSwap32(kGrainsMagic) && version == Atlas::ByteSwap32(kGrainsVersion);
  // The size has to fit as well as the marks: 1120 bytes for a current record in either byte
  // order, 60 for version 1. Whatever fits neither is replaced by the defaults.
  if (!fromScratch && h.dataSize == std::int32_t(kGrainsParamsSize) && (native || reversed)) {
    std::memcpy(&params, h.data, sizeof params);
    if (reversed) {
      ImageGrainsParamsSwap(&params);
      writeParams = true;
    }
  } else if (!fromScratch && h.dataSize == std::int32_t(kGrainsV1Size) && magic == kGrainsMagic && version == 1) {
    ImageGrainsParamsFromV1(static_cast<const unsigned char*>(h.data), &params);
    writeParams = true;
  } else {
    ImageGrainsDefaultParams(&params);
    writeParams = true;
  }

  ImageGrainsWork head;
  const bool reset = freshWork || !h.secondData || h.secondSize < std::int32_t(kGrainsWorkHeadSize);
  if (reset) {
    std::memset(&head, 0, sizeof head);
    head.timeStep = 0.03333333;
    for (auto& m : head.matrix)
      for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
  } else {
    std::memcpy(&head, h.secondData, sizeof head);
  }

  PlugInBlocksChanged changed;
  if (const std::int32_t e = PlugInSizeInstanceBlocks(h, kGrainsParamsSize, kGrainsWorkSize, GrainsCallHost, changed))
    return e;
  // A changed block needs the record written even if it was already current and native.
  if (changed.data) writeParams = true;
  const bool moved = changed.second;
  if (writeParams) std::memcpy(h.data, &params, sizeof params);
  auto* work = static_cast<ImageGrainsWork*>(h.secondData);
  // A new or reset block holds no frame this process read, and a head
  // copied with another instance's block names that block's buffers.
  if (reset || moved) {
    GrainsForgetFormats(work);
    head.current = GrainsBuffer(work, 0);
    head.previous = GrainsBuffer(work, 1);
    head.next = GrainsBuffer(work, 2);
  }
  // A pointer that names none of this block's three buffers falls back to the first, even if the
  // block was neither reset nor moved.
  for (std::uint8_t** buffer : {&head.current, &head.previous, &head.next})
    if (GrainsSlotOf(work, *buffer) < 0) *buffer = GrainsBuffer(work, 0);
  std::memcpy(work, &head, sizeof head);
  return 0;
}

std::int32_t ImageGrainsMain(std::uint32_t selector, std::uint32_t size, void* record) {
  // Sets up the shared state on the first call, whichever selector it carries.
  if (!gGrains.Marked(kGrainsMagic, kGrainsStateMarker)) GrainsModuleInit();
  if (!record) return kPlugInBadRecordErr;
  // No exception may leave through the C entry into the host, so each one is turned into an error
  // code.
  try {
    return PlugInDispatchSelector(kSelectors, selector, size, record, 0);
  } catch (const std::bad_alloc&) {
    return kPlugInMemoryErr;
  } catch (...) {
    return kPlugInMemoryErr;
  }
}
