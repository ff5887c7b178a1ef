#pragma once
// The renderer's callbacks to the plug-ins it runs.  FlareHost serves the
// lens-flare plug-ins: it looks the code up in its table and answers in the
// block (0 done, 1 no memory, 2 not in the table, 3 a block too small or not
// valid, 4 the job is aborted).  The model table shares the memory handlers.
#include <cstdint>

#include "plugins/abi/plugin_records.h"

struct UFFileRec;

// A flare plug-in's refcon: the light's flare-plug-in record, which begins
// with the header values of the plug-in's calls.
struct FlarePluginContext {
  PlugInCallHeader header{};
  const UFFileRec* file = nullptr;  // the plug-in, named in reports
};

std::int32_t FlareHost(std::uint32_t code, std::uint32_t size, void* block);

// 'PMAL' and 'PFRE' of the model table: blocks of the general list.
std::int32_t DoPermMalloc(std::uint32_t size, void* block);
std::int32_t DoPermFree(std::uint32_t size, void* block);

// Releases the 'MMAL' blocks a plug-in run left, and forgets them.
void ReleasePluginTempBlocks();
// Forgets the 'PMAL' blocks (their list is released with the frame).
void ForgetPluginPermBlocks();
