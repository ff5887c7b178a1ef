#include "plugins/kit/library_services.h"

#include "base/ticks.h"

void SharedErrorText(std::int32_t code, PStr255& out) {
  switch (code) {
    case 100:
      PStrPrintf(out, "Child object %ld holds particles, which cannot be used here", 0L);
      return;
    case 101:
      PStrPrintf(out, "%s", "The geometry of the child group(s) could not be found");
      return;
    case 102:
      out = PStrFrom("temporary file write error");
      return;
    case 103:
      out = PStrFrom("temporary file read error");
      return;
    case 200:
      out = PStrFrom("invalid source particle lines");
      return;
    case 300:
    case 301:
    case 302:
    case 303:
      out = CustomErrorText();
      return;
    case 304:
      out = PStrFrom("All profile groups should have same topology");
      return;
    case 350:
      out = PStrFrom("Child group has no UV's and/or texture uses them");
      return;
    default:
      PStrPrintf(out, "unknown error (%ld)", long(code));
  }
}

PStr255& CustomErrorText() {
  static PStr255 text;
  return text;
}

std::uint32_t TickCount60FromMs(std::uint64_t milliseconds) {
  return std::uint32_t(std::uint32_t(milliseconds) * 60u) / 1000u;
}

std::uint32_t TickCount60() { return TickCount60FromMs(FWNowNanoseconds() / 1000000u); }

void StatusRecord::SetText(PStr255 phase, std::int32_t phaseTotal, bool currentObjectSet) {
  text = phase;
  total = phaseTotal;
  counters[0] = counters[1] = counters[2] = 0;
  further = false;
  hadCurrentObject = currentObjectSet;
  startTicks = TickCount60();
}

StatusRecord& LibraryStatus() {
  static StatusRecord record;
  return record;
}

namespace {
// The library's resource cache: nothing fills it, the shell clears it.
struct CachedResource {
  bool inUse = false;
  void* handle = nullptr;
};
CachedResource gCache[128];
}  // namespace

TW_ResourceFileRef OpenPlugInResourceFile(const char* name) {
  TW_DirectoryRef dir = TW_GetHomeDirectory();
  TW_FileRef file = TW_MakeFileRef(dir, name, Atlas::MakeFourCC("rsrc"), "rsc");
  TW_ResourceFileRef result = file ? TW_OpenResourceFile(file) : nullptr;
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(dir);
  return result;
}

void ResetResourceCache() {
  for (CachedResource& entry : gCache)
    if (entry.inUse) entry.handle = nullptr;
}
