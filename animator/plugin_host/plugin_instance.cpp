#include "animator/plugin_host/plugin_instance.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_set>

#include "animator/plugin_host/plugin_galleries.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/feedback/user_feedback_services.h"
#include "base/counted_alloc.h"

static_assert(std::is_standard_layout_v<PlugInInstance>, "the list node leads the instance");

namespace {

PlugInInstance* gFirst = nullptr;
std::unordered_set<const void*> gLive;
Atlas::TemporaryIds gIds;

PlugInInstance* FromNode(Atlas::ObjectNode* node) { return reinterpret_cast<PlugInInstance*>(node); }

// A counted copy of n bytes; null for n <= 0.  Throws AllocException.
void* CopyBlock(const void* bytes, std::int32_t n) {
  if (n <= 0 || !bytes) return nullptr;
  void* block = Atlas::AllocWithHeader(std::size_t(n));
  std::memcpy(block, bytes, std::size_t(n));
  return block;
}

void LiftQueueSuspensions(PlugInInstance* instance) {
  for (; instance->queueSuspensions > 0; --instance->queueSuspensions) ChangeQueue_SuspendPop();
}

void Discard(PlugInInstance* instance) {
  LiftQueueSuspensions(instance);
  gLive.erase(instance);
  Atlas::FreeWithHeader(instance->data);
  Atlas::FreeWithHeader(instance->secondData);
  delete instance;
}

void ShowOutOfMemory() {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWStr<255> text;
    text.SetFromStringList(kPlugInAlertList, 87);
    feedback->ShowAlert(kAlertCaution, text);
  }
}

PlugInInstance* MakeEmpty() {
  auto* instance = new PlugInInstance;
  instance->node.kind = kPlugInInstanceNodeKind;
  instance->node.id = gIds.Next();
  gLive.insert(instance);
  return instance;
}

}  // namespace

std::int64_t PlugInMemoryLimit(std::uint32_t kind) { return kind == kPlugInKindFlare ? 52428800 : 268435456; }

PlugInInstance* PlugInInstanceNew(std::uint32_t kind, const Atlas::FS_Locator& location, std::int32_t libraryIndex,
                                  HostCallbackProc callback, Element* element, std::uint32_t creator,
                                  const void* defaultData, std::int32_t defaultSize) {
  PlugInInstance* instance = nullptr;
  try {
    instance = MakeEmpty();
    instance->kind = kind;
    instance->creator = creator;
    instance->location = location;
    instance->libraryIndex = libraryIndex;
    instance->callback = callback;
    instance->element = element;
    instance->elementKind = element ? std::int16_t(element->kind) : 0;
    instance->data = CopyBlock(defaultData, defaultSize);
    instance->dataSize = instance->data ? defaultSize : 0;
  } catch (...) {
    if (instance) Discard(instance);
    ShowOutOfMemory();
    throw;
  }
  return instance;
}

PlugInInstance* PlugInInstanceCreate(PlugInGallery& gallery, std::int32_t galleryIndex, HostCallbackProc callback,
                                     Element* element) {
  // Locating a file by hand needs the open-file dialog, which the program
  // does not have yet: an item that is not in the gallery gives no instance.
  if (!gallery.IsValid(galleryIndex)) return nullptr;
  Atlas::FS_Locator location;
  gallery.Location(galleryIndex, location);
  if (!IsPlugInFileOfKind(location, gallery.Kind())) return nullptr;
  const std::int32_t library = PlugInLibraryFor(gallery.Kind(), location);
  if (library == 0) return nullptr;
  std::vector<std::uint8_t> defaults;
  PlugInReadDefaultData(location, gallery.Creator(), defaults);
  PlugInInstance* instance = nullptr;
  try {
    instance = PlugInInstanceNew(gallery.Kind(), location, library, callback, element, gallery.Creator(),
                                 defaults.data(), std::int32_t(defaults.size()));
  } catch (const Atlas::AllocException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  PlugInListInsertAfter(nullptr, instance);
  return instance;
}

void PlugInInstanceCopy(const PlugInInstance* source, PlugInInstance** destination, Element* element) {
  if (!source || !destination) return;
  try {
    if (!*destination) *destination = MakeEmpty();
    PlugInInstance* copy = *destination;
    copy->stateFlags = source->stateFlags;
    copy->capabilityFlags = source->capabilityFlags;
    copy->kind = source->kind;
    copy->creator = source->creator;
    copy->location = source->location;
    copy->libraryIndex = source->libraryIndex;
    copy->callback = source->callback;
    copy->timeMode = source->timeMode;
    copy->frame = source->frame;
    copy->time = source->time;
    copy->time2 = source->time2;
    // The new blocks are made before the old ones go: the source may be the
    // destination itself.
    std::unique_ptr<void, void* (*)(void*)> data(CopyBlock(source->data, source->dataSize), Atlas::FreeWithHeader);
    std::unique_ptr<void, void* (*)(void*)> second(CopyBlock(source->secondData, source->secondSize),
                                                   Atlas::FreeWithHeader);
    const std::int32_t dataSize = data ? source->dataSize : 0;
    const std::int32_t secondSize = second ? source->secondSize : 0;
    Atlas::FreeWithHeader(copy->data);
    copy->data = data.release();
    copy->dataSize = dataSize;
    Atlas::FreeWithHeader(copy->secondData);
    copy->secondData = second.release();
    copy->secondSize = secondSize;
    std::memset(copy->supportCache, 0, sizeof copy->supportCache);
    copy->element = element;
    copy->elementKind = element ? std::int16_t(element->kind) : 0;
    PlugInListRemove(copy);  // a live destination is moved, not linked twice
    PlugInListInsertAfter(nullptr, copy);
  } catch (...) {
    if (*destination) {
      PlugInListRemove(*destination);
      PlugInInstanceFree(*destination, false);  // after its call, when one is under way
    }
    *destination = nullptr;
  }
}

PlugInCallScope::PlugInCallScope(PlugInInstance* instance) : instance_(instance) {
  if (instance_) ++instance_->callDepth;
}

PlugInCallScope::~PlugInCallScope() {
  if (!instance_ || --instance_->callDepth > 0) return;
  instance_->scratch.clear();
  LiftQueueSuspensions(instance_);
  if (instance_->freeWhenIdle) Discard(instance_);
}

void PlugInInstanceFree(PlugInInstance* instance, bool sendFini) {
  // An instance freed already (or waiting for its call to end) is left alone.
  if (!PlugInIsLiveInstance(instance)) return;
  if (sendFini) {
    PlugInSetReportSwitch(0);
    PlugInPlainRecord record{};
    std::int16_t result = 0;
    PlugInSendCall(instance, kPlugIn_FINI, sizeof record, &record.header, &result);
    PlugInSetReportSwitch(1);
  }
  if (instance->callDepth > 0) {
    // Host frames of a call of this instance are still under way: its refcon
    // is refused from now on and the last of them frees it.
    gLive.erase(instance);
    instance->freeWhenIdle = true;
    return;
  }
  instance->scratch.clear();
  Discard(instance);
}

void PlugInFreeAll() {
  while (PlugInInstance* instance = gFirst) {
    PlugInListRemove(instance);
    PlugInSetReportSwitch(0);
    PlugInInstanceFree(instance, true);
  }
  PlugInSetReportSwitch(1);
}

PlugInInstance* PlugInFirstInstance() { return gFirst; }

PlugInInstance* PlugInNextInstance(const PlugInInstance* instance) {
  return instance && instance->node.next ? FromNode(instance->node.next) : nullptr;
}

void PlugInListInsertAfter(PlugInInstance* after, PlugInInstance* instance) {
  if (!instance) return;
  if (!gFirst) {
    instance->node.previous = instance->node.next = nullptr;
    gFirst = instance;
    return;
  }
  if (!after) {
    after = gFirst;
    while (after->node.next) after = FromNode(after->node.next);
  }
  instance->node.previous = &after->node;
  instance->node.next = after->node.next;
  if (after->node.next) after->node.next->previous = &instance->node;
  after->node.next = &instance->node;
}

void PlugInListRemove(PlugInInstance* instance) {
  if (!instance) return;
  Atlas::ObjectNode& node = instance->node;
  if (gFirst == instance) gFirst = node.next ? FromNode(node.next) : nullptr;
  if (node.previous) node.previous->next = node.next;
  if (node.next) node.next->previous = node.previous;
  node.previous = node.next = nullptr;
}

PlugInInstance* PlugInFindByLocation(const Atlas::FS_Locator& location) {
  for (PlugInInstance* i = gFirst; i; i = PlugInNextInstance(i))
    if (i->location.Equals(location)) return i;
  return nullptr;
}

bool PlugInIsLiveInstance(const void* refcon) { return refcon && gLive.count(refcon) != 0; }

void PlugInRebindLibrary(PlugInInstance* instance) {
  if (!instance) return;
  instance->libraryIndex = PlugInFindLibrary(instance->kind, instance->location);
  if (instance->libraryIndex == 0 && IsPlugInFileOfKind(instance->location, instance->kind))
    instance->libraryIndex = PlugInAddLibrary(instance->kind, instance->location);
}

std::int32_t PlugInGalleryIndexOf(const PlugInInstance* instance, const PlugInGallery& gallery) {
  if (!instance) return 0;
  const std::int32_t index = gallery.IndexOfLocation(instance->location);
  return index > 0 ? index : 0;
}

void PlugInSetTime(PlugInInstance* instance, std::int16_t timeMode, std::int32_t frame, double time) {
  if (!instance) return;
  instance->timeMode = timeMode;
  instance->frame = frame;
  instance->time = time;
  instance->time2 = time;
}

std::uint32_t PlugInInfoFlags(PlugInInstance* instance) {
  if (!instance) return 0;
  PlugInCallScope scope(instance);
  PlugInInfoRecord record{};
  record.id = Atlas::MakeFourCC("????");
  std::int16_t result = 0;
  if (PlugInSendCall(instance, kPlugIn_INFO, sizeof record, &record.header, &result) != PlugInCallOutcome::kCalled)
    return 0;
  if (result != 0) {
    PlugInReportError(instance, result, PlugInSelectorContexts(kPlugIn_INFO).error);
    return 0;
  }
  return record.flags;
}

std::uint32_t PlugInCapabilitiesFromInfo(std::uint32_t capabilities, std::uint32_t info) {
  if (!(info & 1u)) return capabilities & ~6u;
  if (!(info & 2u)) capabilities &= ~1u;
  if (!(info & 4u)) capabilities &= ~2u;
  if (!(info & 8u)) capabilities &= ~4u;
  if (info & 16u) capabilities |= 16u;
  return capabilities;
}

void PlugInApplyInfoFlags(PlugInInstance* instance) {
  if (!instance) return;
  instance->capabilityFlags = PlugInCapabilitiesFromInfo(instance->capabilityFlags, PlugInInfoFlags(instance));
}

void* PlugInScratchAlloc(PlugInInstance* instance, std::int32_t n) {
  if (!instance || n <= 0) return nullptr;
  instance->scratch.push_back(std::make_unique<std::uint8_t[]>(std::size_t(n)));
  return instance->scratch.back().get();
}

bool PlugInCollectCheck() {
  // A plug-in's 'INFO' may change the list (its own element deleted).
  std::vector<PlugInInstance*> instances;
  for (PlugInInstance* i = gFirst; i; i = PlugInNextInstance(i)) instances.push_back(i);
  int count = 0;
  for (PlugInInstance* i : instances)
    if (PlugInIsLiveInstance(i) && (PlugInInfoFlags(i) & 0x80000000u)) ++count;
  if (count == 0) return true;
  if (UserFeedbackServices* feedback = UserFeedback::Get()) {
    FWStr<255> text;
    text.SetFromStringList(kPlugInAlertList, count == 1 ? 89 : 90);
    feedback->ShowAlert(kAlertNote, text);
  }
  return false;
}
