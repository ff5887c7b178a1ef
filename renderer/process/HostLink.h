#pragma once
// The renderer process's side of the link to its host: the handshake, the
// turn-taking by which every request reaches the host, the watchdog that
// notices a vanished host, and the callbacks the renderer calls through its
// job record.
#include <cstdint>
#include <mutex>

#include "renderer/bridge/BridgeBlock.h"

// The process entry: connects to the host, runs the job and says goodbye.
// Returns the exit code (0, -1 or a system error number).
int RendererProcessMain();
// The steps of that entry: the hand-shake with the host that created the
// block named after the working folder (0, or the exit code of a failure:
// its text is on standard output), and the goodbye after 'ENDR'.
int ConnectToHost();
void DisconnectFromHost();
// The job record inside the block; null while not connected.
unsigned char* GetBridgeHostRecord();

// Serves a host-to-client call ('PCMD'): given the command record, answers
// the result sent back with 'CCNT'.  Without one the answer is 0.
using BridgeCallHandler = std::int32_t (*)(unsigned char* commandRecord);
void SetBridgeCallHandler(BridgeCallHandler handler);

// The command record (block offset 18396); null while not connected.
unsigned char* GetBridgeCommandRecord();
std::int32_t GetBridgeArgument();
BridgeCommandCode GetBridgeCommand();
// One thread at a time fills the command record, sends it and reads the
// answer: whoever fills it holds this from the first byte written to the
// last byte read.  It is the host-API proxies' lock, and recursive, so a
// callback inside a request may send one of its own.
std::unique_lock<std::recursive_mutex> LockHostRecord();
// Sends a request and waits until the host has answered (or is gone), with
// the record's lock held.  False when there is no link.
bool SendBridgeCommand(BridgeCommandCode code, std::int32_t argument);
// Writes the head of a 'MOVE' of count bytes to the destination offset in
// the host's preview image and returns where the caller puts the bytes;
// null when count does not fit the command record.
unsigned char* BeginHostMove(std::uint32_t destination, std::uint32_t count);

// The callbacks placed in the job record for the renderer.
void HostProgressCallback();
std::int32_t HostTextCallback(const char* text);

// Names of the link's objects.
void HostSemaphoreName(std::int32_t hostId, char* out, int capacity);
void ClientSemaphoreName(std::int32_t clientId, std::int32_t hostId, char* out, int capacity);
