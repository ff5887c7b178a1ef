#pragma once
// The 32-bit bridge process: it holds one 32-bit plug-in library for the
// renderer's bridge client, calls its entry with the records the client
// sends, and answers the plug-in's callbacks, asking the client for what
// lives in the renderer.
#include <cstddef>
#include <cstdint>

#include "renderer/bridge32/BridgeChannel.h"

namespace Bridge32 {

// Callback answers, as the renderer's callbacks give them.
inline constexpr std::int32_t kAnswerDone = 0, kAnswerNoMemory = 1, kAnswerUnsupported = 2,
                              kAnswerInvalid = 3, kAnswerAborted = 4, kAnswerNotSupported = 8;

// The channel to the client (descriptor 3).  A frame that fails its checks
// is written to standard error and ends the process with status 3.
void SetChannel(int socket);
[[noreturn]] void DamagedFrame(const std::string& reason);
// Sends one of the bridge's requests during a call and waits for its
// 'ANSW'; answers the answer's body.  `count`, `code` and `length` say what
// the answer may hold ('PMMM' count; 'MDAT' code and length).
Frame AskClient(std::uint32_t kind, const unsigned char* body, std::size_t length, std::uint32_t count = 0,
                std::uint32_t code = 0, std::uint32_t requestLength = 0);
// Whether a 'CALL' runs: the bridge may ask the client only then, as the
// client serves requests only while it waits for 'DONE'.  A plug-in's
// request outside a call (a library initialiser's host-API call, a thread
// after its call returned) is refused in the bridge.
bool InCall();
// The last 'ANSW' of 4 (the renderer's abort) holds until the next library.
bool BridgeAborted();
void SetBridgeAborted(bool aborted);

// The bridge's memory budget for the plug-in's blocks, the instance data
// copy, the group list and the kept answers.  Null when it is spent.
void SetBridgeBudget(std::size_t bytes);
void* BudgetAllocate(std::size_t size);
void* BudgetResize(void* block, std::size_t size);
void BudgetFree(void* block);
std::size_t BudgetLeft();

// The client's requests.
void OpenLibrary(const char* path, std::int32_t* status, unsigned char errorText[256]);
std::int32_t CloseLibrary();
// One selector call on `record` (size bytes); the renderer's address of the
// instance data feeds 'INIT'.  Sets an error code and text when the bridge
// itself failed.
std::int32_t CallPlugin(std::uint32_t selector, unsigned char* record, std::uint32_t size,
                        std::uint64_t instanceAddress, std::int32_t* errorCode, unsigned char errorText[256]);

// The callback the plug-in calls (header field 4).
std::int32_t ModelHost64(std::uint32_t code, std::uint32_t size, void* block);
using HostCallbackAddress = std::int32_t (*)(std::uint32_t code, std::uint32_t size, void* block);

// The bridge's copy of the instance data and the second block, which later
// selectors see in the header ('ALOC' resizes them).
void* InstanceData(std::uint32_t* size);
void* SecondInstanceData(std::uint32_t* size);
void SetInstanceData(void* data, std::uint32_t size, void* second, std::uint32_t secondSize);
// The model-data requests (Begin/Finish of the record conversion).  Sets
// `answer` and answers false when the request is settled without the
// renderer; otherwise the request record is in `request` (`length` bytes).
bool BeginCallClient64(std::uint32_t code, std::uint32_t size, unsigned char* record, unsigned char* request,
                       std::uint32_t* length, std::int32_t* answer);
// Converts the renderer's reply (answer 0) back into the plug-in's record;
// may answer 1 when a kept answer cannot be stored.
std::int32_t FinishCallClient64(std::uint32_t code, unsigned char* record, const unsigned char* reply,
                                std::uint32_t replyLength);
// Releases the group list and its kept answers ('FINI').
void FinishHostCallbacks();
// Releases the plug-in's own blocks ('FINI' for 'MMAL' blocks).
void ReleasePluginBlocks();

}  // namespace Bridge32
