#pragma once
// The run's error codes that the shell itself produces.
#include <cstdint>
#include <cstdlib>

inline constexpr std::int32_t kRunNoSuchObject = -3001;
inline constexpr std::int32_t kRunMeshInconsistent = -3007;

// A host error e as a run state: always negative, -1000 - |e| (-77 gives
// -1077), so a host's positive code never reads as a running state.
inline std::int32_t HostErrorToRunState(std::int32_t e) { return -1000 - std::abs(e); }
