#pragma once
// The host's half of the turn protocol: waiting for the client's request,
// answering it, and calling the client back while a request is served.
// Every wait is cut into slices of at most 100 ms; between slices the host
// looks after itself (its window, its watch on the client) and may give up.
#include <cstdint>
#include <functional>

#include "renderer/bridge/BridgeBlock.h"

class BridgeSemaphore;

// The link's error for a client that has gone.
constexpr std::int32_t kLinkClientCrashed = -105;

struct BridgeHostSide {
  unsigned char* block = nullptr;
  BridgeSemaphore* host = nullptr;    // released by the client
  BridgeSemaphore* client = nullptr;  // released by the host
};

// Runs between two wait slices; false ends the wait.
using BridgeBetweenSlices = std::function<bool()>;

std::uint32_t BridgeWord(const unsigned char* block, std::uint32_t offset);
void SetBridgeWord(unsigned char* block, std::uint32_t offset, std::uint32_t value);

// Waits for one release of the host semaphore; false when `between` gave up.
bool HostAwaitSignal(const BridgeHostSide& side, const BridgeBetweenSlices& between);
// Waits until the client's request is pending (the turn is the client's); a
// wake-up with the turn still the host's is ignored.  False when `between`
// gave up.
bool HostAwaitRequest(const BridgeHostSide& side, const BridgeBetweenSlices& between);
// Answers the pending request: 'CONT' with the argument, the turn to the
// client, one release of the client semaphore.
void HostAnswer(const BridgeHostSide& side, std::int32_t argument);
// Calls the client ('PCMD') with the request already in the command record
// and waits for its 'CCNT', serving the 'TASK' requests it makes meanwhile
// with `progress`.  Answers the client's result, or kLinkClientCrashed when
// `between` gave up.
std::int32_t HostCallClient(const BridgeHostSide& side, const std::function<void()>& progress,
                            const BridgeBetweenSlices& between);
