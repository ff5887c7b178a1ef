#pragma once
// Small services of the kit's class library: the texts of the shared codes
// 100 and up, a 1/60-second tick count, the status record of the current
// phase, and opening the plug-in's resource file.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"

void SharedErrorText(std::int32_t code, PStr255& out);
// The custom text of codes 300 to 303 (empty until set).
PStr255& CustomErrorText();

// Milliseconds times 60 in unsigned 32-bit arithmetic (the product wraps),
// divided by 1000.  Never a unique name: two calls may give one count.
std::uint32_t TickCount60FromMs(std::uint64_t milliseconds);
std::uint32_t TickCount60();

struct StatusRecord {
  PStr255 text;
  std::int32_t total = 0;
  std::uint32_t startTicks = 0;
  bool hadCurrentObject = false;
  std::int32_t counters[3] = {};
  bool further = false;
  void SetText(PStr255 phase, std::int32_t phaseTotal, bool currentObjectSet);
};
StatusRecord& LibraryStatus();

// "<name>.rsc"-style lookup in the plug-in's home folder; null when absent.
TW_ResourceFileRef OpenPlugInResourceFile(const char* name);
void ResetResourceCache();
