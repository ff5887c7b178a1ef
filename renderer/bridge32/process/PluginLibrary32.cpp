// The one open plug-in library of the bridge, its reference record and the
// selector calls on it.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/byte_order.h"
#include "plugins/abi/plugin_records32.h"
#include "renderer/bridge32/process/BridgeProcess.h"

namespace Bridge32 {
namespace {

using PlugInEntry32 = std::int32_t (*)(std::uint32_t selector, std::uint32_t size, void* record);

constexpr std::uint32_t kInit = Atlas::MakeFourCC("INIT");
constexpr std::uint32_t kFini = Atlas::MakeFourCC("FINI");

// The state of the open plug-in as the plug-in sees it: header field 5 is
// the address of its first matrix, so the fields keep this order.
struct PlugReferenceRec {
  double firstMatrix[16];
  double secondMatrix[16];
  std::uint32_t words[4];
  void* controlData;
  std::uint32_t controlSize;
  void* secondData;  // what 'ALOC' gave as the second block
  std::uint32_t secondSize;
  HostCallbackAddress callback;
  void* reference;
  void* library;
  PlugInEntry32 entry;
};

PlugReferenceRec gRef{};

void SetIdentity(double m[16]) {
  std::fill(m, m + 16, 0.0);
  // Steps of five hit the diagonal of a 4x4 matrix: elements 0, 5, 10 and 15.
  for (int i = 0; i < 4; ++i) m[5 * i] = 1.0;
}

// Overwrites the pointers without freeing anything, so whatever gRef owns must be released first.
void InitPlugReferenceRec() {
  gRef = PlugReferenceRec{};
  SetIdentity(gRef.firstMatrix);
  SetIdentity(gRef.secondMatrix);
  gRef.callback = ModelHost64;
  // Points into gRef itself, which works because gRef is static and never moves.
  gRef.reference = gRef.firstMatrix;
}

std::uint32_t Address(const void* p) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p)); }

// Writes a length byte and then the text, without a terminator. A message of 300 characters is cut
// to 255.
void SetCounted(unsigned char text[256], const char* c) {
  const std::size_t n = std::min<std::size_t>(std::strlen(c), 255);
  text[0] = static_cast<unsigned char>(n);
  std::memcpy(text + 1, c, n);
}

// Runs at 'FINI' and again in CloseLibrary; clearing the fields keeps the second run from freeing
// the same blocks twice.
void ReleaseControlData() {
  BudgetFree(gRef.controlData);
  BudgetFree(gRef.secondData);
  gRef.controlData = gRef.secondData = nullptr;
  gRef.controlSize = gRef.secondSize = 0;
}

// The plug-in's instance data, pulled out of the renderer in pieces of at
// most 4096 bytes.
bool CopyControlData(std::uint64_t address, std::uint32_t size, std::int32_t* errorCode, unsigned char text[256]) {
  ReleaseControlData();
  if (size == 0) return true;
  auto* copy = static_cast<unsigned char*>(BudgetAllocate(size));
  if (!copy) {
    *errorCode = 11;
    const std::string t = "There is not enough memory for the plug-in's settings (" + std::to_string(size) + " bytes).";
    SetCounted(text, t.c_str());
    return false;
  }
  // For example, 10000 bytes arrive as 4096, 4096 and 1808.
  for (std::uint32_t done = 0; done < size;) {
    const std::uint32_t piece = std::min<std::uint32_t>(size - done, kMaxMemoryCount);
    unsigned char request[kMemoryRequestSize];
    Atlas::StoreLE64(request + kMemoryAddressAt, address + done);
    Atlas::StoreLE32(request + kMemoryCountAt, piece);
    const Frame answer = AskClient(kFrameMemory, request, sizeof request, piece);
    if (Atlas::LoadLE32(answer.body + kAnswerResultAt) != 0) {
      // gRef does not own the copy yet, so it has to be freed here.
      BudgetFree(copy);
      *errorCode = 11;
      SetCounted(text, "The plug-in's settings could not be read from the renderer.");
      return false;
    }
    std::memcpy(copy + done, answer.body + kAnswerMemoryAt, piece);
    done += piece;
  }
  gRef.controlData = copy;
  gRef.controlSize = size;
  return true;
}

}  // namespace

void* InstanceData(std::uint32_t* size) {
  *size = gRef.controlSize;
  return gRef.controlData;
}

void* SecondInstanceData(std::uint32_t* size) {
  *size = gRef.secondSize;
  return gRef.secondData;
}

// Frees nothing: the caller has already resized or released the blocks being replaced.
void SetInstanceData(void* data, std::uint32_t size, void* second, std::uint32_t secondSize) {
  gRef.controlData = data;
  gRef.controlSize = size;
  gRef.secondData = second;
  gRef.secondSize = secondSize;
}

void OpenLibrary(const char* path, std::int32_t* status, unsigned char errorText[256]) {
  // A second open replaces the first.
  if (gRef.library) CloseLibrary();
  InitPlugReferenceRec();
  errorText[0] = 0;
  if (!path[0]) {
    *status = 2;
    SetCounted(errorText, "no library path");
    return;
  }
  // RTLD_NOW makes an unresolved function fail here instead of in the middle of a call, and
  // RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
  gRef.library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (!gRef.library) {
    *status = 2;
    // dlerror clears its message when read, so it is called once and the result kept.
    const char* why = dlerror();
    SetCounted(errorText, why ? why : "the library did not load");
    return;
  }
  // The first name found wins. If none is, the status is 1 with an empty text, and the library
  // stays open until CloseLibrary while CallPlugin answers kAnswerUnsupported.
  for (const char* name : {"main", "Main", "MAIN"}) {
    if (void* p = dlsym(gRef.library, name)) {
      gRef.entry = reinterpret_cast<PlugInEntry32>(p);
      *status = 0;
      return;
    }
  }
  *status = 1;
}

std::int32_t CloseLibrary() {
  // Covers a plug-in that never got 'FINI'; after one, there is normally little left to release.
  FinishHostCallbacks();
  ReleasePluginBlocks();
  ReleaseControlData();
  std::int32_t status = 0;
  if (gRef.library && dlclose(gRef.library) != 0) status = -1;
  // The library is forgotten even when dlclose fails, so it is not closed a second time.
  gRef.library = nullptr;
  gRef.entry = nullptr;
  return status;
}

std::int32_t CallPlugin(std::uint32_t selector, unsigned char* record, std::uint32_t size,
                        std::uint64_t instanceAddress, std::int32_t* errorCode, unsigned char errorText[256]) {
  if (!gRef.entry) return kAnswerUnsupported;
  // The header fields are written below, so a shorter record would be overrun.
  if (size < sizeof(PlugIn32CallHeader)) return kAnswerInvalid;
  auto* header = reinterpret_cast<PlugIn32CallHeader*>(record);
  // Only 'INIT' fetches the data, using the size the client put in the header. If that fails the
  // plug-in is not called.
  if (selector == kInit && !CopyControlData(instanceAddress, static_cast<std::uint32_t>(header->dataSize),
                                            errorCode, errorText))
    return 1;
  // Filled in before every call, because an 'ALOC' during an earlier one may have moved or resized
  // the blocks.
  header->data = Address(gRef.controlData);
  header->dataSize = static_cast<std::int32_t>(gRef.controlSize);
  header->secondData = Address(gRef.secondData);
  header->secondSize = static_cast<std::int32_t>(gRef.secondSize);
  header->callback = Address(reinterpret_cast<void*>(gRef.callback));
  header->refcon = Address(gRef.reference);
  const std::int32_t result = gRef.entry(selector, size, record);
  // Released only after the entry returns, since the plug-in may still use its data during 'FINI',
  // and whatever result it gave.
  if (selector == kFini) {
    FinishHostCallbacks();
    ReleasePluginBlocks();
    ReleaseControlData();
  }
  return result;
}

}  // namespace Bridge32
