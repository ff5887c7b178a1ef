#pragma once
// The shell every plug-in of the kit is built on.  The kit exports the one
// entry, "Main", keeps a stack of call contexts so the host may call back in
// while a call is open, checks record sizes and dispatches each selector to
// the handler the plug-in lists; handlers talk back to the host through
// CallHost, HostAlloc and HostFree, which act on the innermost call.
#include <cstddef>
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/abi/plugin_records.h"

// One open call.
struct PlugInCallContext {
  std::uint32_t selector = 0;
  std::int32_t size = 0;
  void* record = nullptr;
  std::int32_t lastError = 0;   // the latest callback's answer, or a handler's error
  std::int32_t savedError = 0;  // the latest non-zero error of the call: its answer
  PlugInCallHeader* Header() const { return static_cast<PlugInCallHeader*>(record); }
};

// A selector the plug-in answers: records smaller than the minimum get 3
// before the handler runs.  A handler's non-zero answer becomes the call's
// error.
using PlugInHandler = std::int32_t (*)(PlugInCallContext& call);
struct PlugInSelectorEntry {
  std::uint32_t selector;
  std::uint32_t minimumSize;
  PlugInHandler handler;
};

struct PlugInShellTable {
  const PlugInSelectorEntry* entries;
  std::size_t count;
  // The text of one of the plug-in's own codes (9 and up) into a 256-byte
  // counted string; null when it has none.
  void (*describe)(std::int32_t code, std::uint8_t* counted);
  // The plug-in's name: its resource file is "<name>.rsc" in its home
  // folder.  Null: it has none.
  const char* name = nullptr;
  // The selectors whose handlers need the resource file open; null: none.
  bool (*needsResources)(std::uint32_t selector) = nullptr;
};

// Defined by each plug-in: its table.
const PlugInShellTable& PlugInShell_Table();

inline constexpr int kPlugInMaxCalls = 10;

extern "C" __attribute__((visibility("default"))) std::int32_t Main(std::uint32_t selector, std::uint32_t size,
                                                                      void* record);

// A 'CHEK' handler: 0 for a selector the plug-in's table lists, else 3.
std::int32_t PlugInShell_CheckTable(PlugInCallContext& call);

// The innermost open call (null when none) and the number of open calls.
PlugInCallContext* PlugInShell_Current();
int PlugInShell_Depth();
// The open call of a selector, searched from the outermost; null when none.
PlugInCallContext* PlugInShell_FindCall(std::uint32_t selector);

// Calls the host callback of the current call; the answer becomes the last
// error and, when not 0, the saved error.  True for 0.
bool CallHost(std::uint32_t code, std::uint32_t size, void* block);
// size bytes from the host ('MMAL'); 0 gives null without a call.  Throws
// PlugInOutOfMemory when the host refuses.
void* HostAlloc(std::int64_t size);
// Gives a block back ('MFRE'); a failure is never reported.
void HostFree(void* block);
// Resizes the instance's data blocks ('ALOC'); a size of 0 keeps that
// block's size.  On success the call header takes the new blocks.
bool ResizeInstanceData(std::int32_t size, std::int32_t secondSize);
// The host's kind ('CREA'), asked once.
std::uint32_t GetHostKind();
// Discards the geometry generated for this instance ('RSET').
void ResetGeneratedGeometry();
// The resource-file bracket: whether a selector needs the plug-in's
// resource file, opening it from the home folder (type 'rsrc', extension
// "rsc") and closing it.  A call that needs it opens it unless an outer call
// did, and closes it when it ends; a file that cannot be opened answers 6.
bool PlugInShell_NeedsResources(std::uint32_t selector);
bool PlugInShell_OpenResources();
void PlugInShell_CloseResources();
// The open resource file (null when none), for dialogs and pictures.
TW_ResourceFileRef PlugInShell_ResourceFile();

// The frame of the last 'SETM' record (the program sends frame - 1), kept
// for the life of the library; 0 before the first.
void PlugInShell_SetModel(const PlugInSetModelRecord& record);
std::int32_t PlugInShell_ModelFrame();
// The id of the instance's own group ('GETG' 0); 0 when the host refuses,
// which is not the call's failure.
PlugInObjectId PlugInShell_GetObjectId();

// Sets an error for the current call.
void PlugInShell_SetError(std::int32_t code);
// Clears both error fields of the current call: a failure the caller
// expected and handled is not the call's answer.
void PlugInShell_ClearErrors();

struct PlugInOutOfMemory {
  const char* what() const { return "mem"; }
};

// The text of a shared code (0 to 8) into a 256-byte counted string; empty
// for other codes.
void PlugInShell_SharedErrorText(std::int32_t code, std::uint8_t* counted);
