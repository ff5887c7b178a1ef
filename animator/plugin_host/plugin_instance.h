#pragma once
// A plug-in instance: one plug-in library bound to one scene element, with
// the plug-in's data blocks, its support cache and the state flags the group
// and light code read.  Every live instance is in one list, in creation order.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/object_list.h"
#include "plugins/abi/plugin_records.h"

struct Element;
class PlugInGallery;

// Plug-in kinds and gallery creator codes.
inline constexpr std::uint32_t kPlugInKindFlare = Atlas::MakeFourCC("TWpF");
inline constexpr std::uint32_t kPlugInKindModel = Atlas::MakeFourCC("TWpM");
inline constexpr std::uint32_t kPlugInKindNone = Atlas::MakeFourCC("????");
inline constexpr std::uint32_t kPlugInCreatorFlare = Atlas::MakeFourCC("TWCF");
inline constexpr std::uint32_t kPlugInCreatorModel = Atlas::MakeFourCC("TWCM");

// Bits of the state flag word.
enum PlugInStateBit : int {
  kPlugInGeometryStale = 0,
  kPlugInChannelsChanged = 1,
  kPlugInTransformsStale = 2,
  kPlugInResetGeometry = 3,
  kPlugInGenerateFailed = 4,
  kPlugInReloadChannels = 5,
  kPlugInAlertShowing = 28,
  kPlugInRegenerating = 29,
  kPlugInRestored = 30,
  kPlugInMemoryFailed = 31,
};

inline constexpr std::uint16_t kPlugInInstanceNodeKind = 9;

struct PlugInInstance {
  Atlas::ObjectNode node;  // the live list; kind 9, class 0
  std::uint32_t stateFlags = 0;
  std::uint32_t capabilityFlags = 7;
  std::uint32_t supportCache[4] = {};  // 2-bit fields, one per cache slot
  std::uint32_t kind = kPlugInKindNone;
  std::uint32_t creator = 0;
  Atlas::FS_Locator location;
  HostCallbackProc callback = nullptr;
  std::int32_t libraryIndex = 0;
  Element* element = nullptr;
  std::int16_t elementKind = 0;
  // The channel time of the channel callbacks.
  std::int16_t timeMode = 5;
  std::int32_t frame = 0;
  double time = 0;
  double time2 = 0;
  // The data blocks: counted blocks, null when the size is 0.
  std::int32_t secondSize = 0;
  void* secondData = nullptr;
  std::int32_t dataSize = 0;
  void* data = nullptr;
  // Records the host hands the plug-in during one call; released when the
  // call state is reset.  Each request gets its own block, so a record the
  // plug-in still holds is never overwritten by a later one of the same call.
  std::vector<std::unique_ptr<std::uint8_t[]>> scratch;
  // The value the last channel read handed the plug-in; valid until the next.
  alignas(8) std::uint8_t channelValue[24] = {};
  // Host calls of this instance under way (PlugInCallScope), and whether it
  // was freed during one: it is then freed when the outermost one ends.
  std::int32_t callDepth = 0;
  bool freeWhenIdle = false;
  // Suspensions of the change queue this plug-in made with 'BACK' and has
  // not lifted; those left when its outermost call ends are lifted then.
  std::int32_t queueSuspensions = 0;
};

// Brackets host code that calls an instance's plug-in and then uses the
// instance.  Scratch records live until the outermost bracket ends, and an
// instance freed inside one (a callback deleting the plug-in's own element)
// stops being live at once but is freed only then.
class PlugInCallScope {
 public:
  explicit PlugInCallScope(PlugInInstance* instance);
  ~PlugInCallScope();
  PlugInCallScope(const PlugInCallScope&) = delete;
  PlugInCallScope& operator=(const PlugInCallScope&) = delete;

 private:
  PlugInInstance* instance_;
};

// The memory limit of a plug-in kind: 256 MiB, 50 MiB for flares.
std::int64_t PlugInMemoryLimit(std::uint32_t kind);

// A new instance, not linked, with a copy of the default data as its main
// block.  Shows the out-of-memory alert and rethrows when it cannot be made.
PlugInInstance* PlugInInstanceNew(std::uint32_t kind, const Atlas::FS_Locator& location, std::int32_t libraryIndex,
                                  HostCallbackProc callback, Element* element, std::uint32_t creator,
                                  const void* defaultData, std::int32_t defaultSize);
// An instance for an element from a gallery item (or the file chooser when the
// index is not valid), linked into the live list; null when no file was
// chosen, the file is of another kind, or its library does not load.
PlugInInstance* PlugInInstanceCreate(PlugInGallery& gallery, std::int32_t galleryIndex, HostCallbackProc callback,
                                     Element* element);
// Copies source into *destination (made when null) for an element and links
// the copy; the support cache starts empty.  On failure *destination is
// freed and null.
void PlugInInstanceCopy(const PlugInInstance* source, PlugInInstance** destination, Element* element);
// Sends 'FINI' when asked (never reported), then frees the instance (at the
// end of its outermost call when one is under way).  The caller unlinks it
// first.
void PlugInInstanceFree(PlugInInstance* instance, bool sendFini);
// Finishes and frees every live instance.
void PlugInFreeAll();

// The live list.
PlugInInstance* PlugInFirstInstance();
PlugInInstance* PlugInNextInstance(const PlugInInstance* instance);
void PlugInListInsertAfter(PlugInInstance* after, PlugInInstance* instance);
void PlugInListRemove(PlugInInstance* instance);
PlugInInstance* PlugInFindByLocation(const Atlas::FS_Locator& location);
// True for an instance made and not yet freed: the refcon test of every
// callback.
bool PlugInIsLiveInstance(const void* refcon);

void PlugInRebindLibrary(PlugInInstance* instance);
std::int32_t PlugInGalleryIndexOf(const PlugInInstance* instance, const PlugInGallery& gallery);
void PlugInSetTime(PlugInInstance* instance, std::int16_t timeMode, std::int32_t frame, double time);

// The 'INFO' flags word (0 when 'INFO' is not answered), and the capability
// flags rewritten from it.
std::uint32_t PlugInInfoFlags(PlugInInstance* instance);
void PlugInApplyInfoFlags(PlugInInstance* instance);
// The capability flags for an 'INFO' flag word.
std::uint32_t PlugInCapabilitiesFromInfo(std::uint32_t capabilities, std::uint32_t infoFlags);

// n bytes (zeroed) for a record handed to the plug-in, valid until the
// outermost call of the instance ends; null for n <= 0.
void* PlugInScratchAlloc(PlugInInstance* instance, std::int32_t n);

// After a project's files were collected: warns about plug-ins that may not
// be copied ('INFO' bit 31); true when there are none.
bool PlugInCollectCheck();
