#pragma once
// Host exports beyond the host API's list, for plug-ins that poll the
// user's input while they run a loop of their own.  Each is looked up by
// name like the host API; a host without it means "not down".
#include <cstdint>

extern "C" {
// 1 while the key (a PC virtual-key number) is held now, else 0.
std::int32_t TWX_IsKeyDownNow(std::int32_t key);
}
