/*
 * Runs each host call as an entry on a fixed stack of contexts: Main pushes and checks it, Run
 * dispatches it, and its savedError is the answer. CallHost, the memory functions and the error
 * functions work on the top entry, so a host callback that enters Main again gets an entry of its
 * own. The resource file, host kind and model frame are shared by all entries. This state has no
 * lock, so calls must nest rather than run in parallel.
 */
#include "plugins/kit/plugin_shell.h"

#include <cstring>

#include "plugins/abi/plugin_error_texts.h"
#include "plugins/kit/library_services.h"
#include "plugins/kit/plugin_memory.h"

namespace {

PlugInCallContext gCalls[kPlugInMaxCalls];
int gDepth = 0;
std::uint32_t gHostKind = 0;
TW_ResourceFileRef gResources = nullptr;
std::int32_t gModelFrame = 0;

// Closes the file when the call that opened it ends, also by an exception.
struct ResourceBracket {
  // Set only by the call that opened the file, so a nested call that finds it open leaves it to
  // the outer one.
  bool opened = false;
  ~ResourceBracket() {
    if (opened) PlugInShell_CloseResources();
  }
};

const PlugInSelectorEntry* FindEntry(std::uint32_t selector) {
  const PlugInShellTable& table = PlugInShell_Table();
  for (std::size_t i = 0; i < table.count; ++i)
    if (table.entries[i].selector == selector) return &table.entries[i];
  return nullptr;
}

void SetCounted(std::uint8_t* counted, const char* text) {
  const std::size_t n = std::strlen(text) > 255 ? 255 : std::strlen(text);
  counted[0] = std::uint8_t(n);
  std::memcpy(counted + 1, text, n);
}

// 'DESC': the shared texts, then the plug-in's own.  Always answers 0.
std::int32_t Describe(PlugInCallContext& call) {
  auto* record = static_cast<PlugInDescRecord*>(call.record);
  record->text[0] = 0;
  if (record->code >= 0 && record->code < kPlugInFirstOwnErr)
    PlugInShell_SharedErrorText(record->code, record->text);
  else if (const auto describe = PlugInShell_Table().describe; describe && record->code >= kPlugInFirstOwnErr)
    describe(record->code, record->text);
  return 0;
}

std::int32_t Run(PlugInCallContext& call) {
  // Main has refused the record, which may be null or short, so neither Describe nor a handler may
  // read it.
  if (call.lastError != 0) return call.lastError;
  ResourceBracket bracket;
  if (!gResources && PlugInShell_NeedsResources(call.selector)) {
    if (!PlugInShell_OpenResources()) return kPlugInResourceErr;
    bracket.opened = true;
  }
  std::int32_t answer = 0;
  if (call.selector == kPlugIn_DESC) {
    answer = Describe(call);
  } else if (const PlugInSelectorEntry* entry = FindEntry(call.selector)) {
    answer = entry->handler(call);
  }
  // A 0 from the handler does not clear savedError: if CallHost recorded a 4 on the way, the call
  // still answers 4 unless PlugInShell_ClearErrors ran.
  if (answer != 0) PlugInShell_SetError(answer);
  return call.savedError;
}

}  // namespace

extern "C" std::int32_t Main(std::uint32_t selector, std::uint32_t size, void* record) {
  if (gDepth >= kPlugInMaxCalls) return 0;
  // Nothing may run while a generation is under way.
  if (PlugInShell_FindCall(kPlugIn_GENM)) return 0;
  // Pushed only after both refusals, so the early returns need no pop and a starting kPlugIn_GENM
  // does not find itself.
  PlugInCallContext& call = gCalls[gDepth++];
  // The containers allocate through the innermost call.
  HostAllocHook = HostAlloc;
  HostFreeHook = HostFree;
  call = PlugInCallContext{};
  call.selector = selector;
  call.size = std::int32_t(size);
  call.record = record;
  // A selector the plug-in does not list counts as too small: 3, not 2.
  bool fits = selector == kPlugIn_DESC && size >= sizeof(PlugInDescRecord);
  if (const PlugInSelectorEntry* entry = FindEntry(selector)) fits = size >= entry->minimumSize;
  if (!fits || !record) call.lastError = kPlugInBadRecordErr;
  std::int32_t result;
  // No exception may leave this C entry. By the time the catch block runs, ResourceBracket has
  // closed its file; the entry is popped only after that.
  try {
    result = Run(call);
  } catch (...) {
    result = kPlugInMemoryErr;
  }
  // After a nested call the hooks stay set, as the outer call still allocates through them.
  if (--gDepth == 0) {
    HostAllocHook = nullptr;
    HostFreeHook = nullptr;
  }
  return result;
}

PlugInCallContext* PlugInShell_Current() { return gDepth > 0 ? &gCalls[gDepth - 1] : nullptr; }
int PlugInShell_Depth() { return gDepth; }

PlugInCallContext* PlugInShell_FindCall(std::uint32_t selector) {
  for (int i = 0; i < gDepth; ++i)
    if (gCalls[i].selector == selector) return &gCalls[i];
  return nullptr;
}

bool PlugInShell_NeedsResources(std::uint32_t selector) {
  const PlugInShellTable& table = PlugInShell_Table();
  return table.name && table.needsResources && table.needsResources(selector);
}

bool PlugInShell_OpenResources() {
  if (gResources) return true;
  const char* name = PlugInShell_Table().name;
  if (!name) return false;
  TW_DirectoryRef home = TW_GetHomeDirectory();
  if (!home) return false;
  TW_FileRef file = TW_MakeFileRef(home, name, Atlas::MakeFourCC("rsrc"), "rsc");
  if (file) gResources = TW_OpenResourceFile(file);
  TW_DestroyFileRef(file);
  TW_DestroyDirectoryRef(home);
  return gResources != nullptr;
}

void PlugInShell_CloseResources() {
  TW_CloseResourceFile(gResources);
  ResetResourceCache();
  gResources = nullptr;
}

TW_ResourceFileRef PlugInShell_ResourceFile() { return gResources; }

void PlugInShell_SetModel(const PlugInSetModelRecord& record) { gModelFrame = record.frame; }

std::int32_t PlugInShell_ModelFrame() { return gModelFrame; }

PlugInObjectId PlugInShell_GetObjectId() {
  HostGroupBlock block{};
  block.selector = 0;
  if (CallHost(kHost_GETG, sizeof block, &block)) return block.group;
  // Both errors go to 0, even one recorded earlier in the call; GetHostKind puts the earlier
  // values back instead.
  PlugInShell_ClearErrors();
  return 0;
}

void PlugInShell_SetError(std::int32_t code) {
  PlugInCallContext* call = PlugInShell_Current();
  if (!call) return;
  call->lastError = code;
  // A 0 resets lastError only: answers 5 then 0 leave lastError 0 and savedError 5.
  if (code != 0) call->savedError = code;
}

void PlugInShell_ClearErrors() {
  if (PlugInCallContext* call = PlugInShell_Current()) call->lastError = call->savedError = 0;
}

bool CallHost(std::uint32_t code, std::uint32_t size, void* block) {
  PlugInCallContext* call = PlugInShell_Current();
  if (!call || !call->Header() || !call->Header()->callback) return false;
  if (block) static_cast<HostCallbackBlock*>(block)->refcon = call->Header()->refcon;
  // The callback may enter Main again; those entries are popped when it returns, so the answer
  // lands on this call. It counts as signed 16 bits: low bits 0xFFFF give -1.
  const std::int32_t answer = std::int16_t(call->Header()->callback(code, size, block));
  PlugInShell_SetError(answer);
  return answer == 0;
}

void* HostAlloc(std::int64_t size) {
  if (size == 0) return nullptr;
  HostMemAllocBlock block{};
  block.size = size;
  bool done = false;
  try {
    done = CallHost(kHost_MMAL, sizeof block, &block);
  } catch (...) {
    done = false;
  }
  // CallHost has recorded any refusal code by now, so a handler that catches this and goes on must
  // clear the errors to answer 0.
  if (!done || !block.block) throw PlugInOutOfMemory{};
  return block.block;
}

void HostFree(void* pointer) {
  if (!pointer) return;
  PlugInCallContext* call = PlugInShell_Current();
  if (!call) return;
  // Cleanup must not change the call's outcome: with lastError 5, a successful release would
  // otherwise set it to 0. Exceptions are swallowed so that destructors can release.
  const std::int32_t last = call->lastError, saved = call->savedError;
  HostMemFreeBlock block{};
  block.block = pointer;
  try {
    CallHost(kHost_MFRE, sizeof block, &block);
  } catch (...) {
  }
  call->lastError = last;
  call->savedError = saved;
}

// Pointers copied from the header before a successful resize are stale; read them again from the
// header.
bool ResizeInstanceData(std::int32_t size, std::int32_t secondSize) {
  PlugInCallContext* call = PlugInShell_Current();
  if (!call || !call->Header()) return false;
  PlugInCallHeader* header = call->Header();
  HostAllocBlock block{};
  block.data = header->data;
  block.dataSize = size == 0 ? header->dataSize : size;
  block.secondData = header->secondData;
  block.secondSize = secondSize == 0 ? header->secondSize : secondSize;
  if (!CallHost(kHost_ALOC, sizeof block, &block)) return false;
  // Every open call of this instance takes the new blocks: an outer call's
  // header would otherwise keep pointers the host has freed.
  const void* refcon = header->refcon;
  for (int i = 0; i < gDepth; ++i) {
    PlugInCallHeader* open = gCalls[i].Header();
    // The size is tested before refcon is read, as a shorter record need not hold that field.
    if (!open || gCalls[i].size < std::int32_t(sizeof(PlugInCallHeader)) || open->refcon != refcon) continue;
    open->data = block.data;
    open->dataSize = block.dataSize;
    open->secondData = block.secondData;
    open->secondSize = block.secondSize;
  }
  return true;
}

std::uint32_t GetHostKind() {
  if (gHostKind != 0) return gHostKind;
  PlugInCallContext* call = PlugInShell_Current();
  if (!call) return 0;
  // An unanswered 'CREA' is not the call's failure, nor does it clear one.
  const std::int32_t last = call->lastError, saved = call->savedError;
  HostCreatorBlock block{};
  if (CallHost(kHost_CREA, sizeof block, &block)) gHostKind = block.kind;
  call->lastError = last;
  call->savedError = saved;
  return gHostKind;
}

void ResetGeneratedGeometry() {
  HostResetBlock block{};
  // A refusal is not returned, but CallHost records it, and it becomes the call's answer unless
  // cleared.
  CallHost(kHost_RSET, sizeof block, &block);
}

void PlugInShell_SharedErrorText(std::int32_t code, std::uint8_t* counted) {
  SetCounted(counted, PlugInSharedErrorText(code));
}

std::int32_t PlugInShell_CheckTable(PlugInCallContext& call) {
  // Relies on the table's minimum size for this selector covering PlugInCheckRecord; Main checks
  // it before the handler runs.
  const std::uint32_t asked = static_cast<const PlugInCheckRecord*>(call.record)->selector;
  const PlugInShellTable& table = PlugInShell_Table();
  for (std::size_t i = 0; i < table.count; ++i)
    if (table.entries[i].selector == asked) return 0;
  return kPlugInBadRecordErr;
}
