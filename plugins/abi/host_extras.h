#pragma once
// Host exports beyond the host API's list, for plug-ins that poll the
// user's input while they run a loop of their own.  Each is looked up by
// name like the host API; a host without it means "not down".
#include <cstdint>

extern "C" {
// 1 while the key (a PC virtual-key number) is held now, else 0.
std::int32_t TWX_IsKeyDownNow(std::int32_t key);
// 1 when a press of the left button on the dialog's window waits in the
// queue, with its point in the window's client pixels; the press stays
// queued.  0 when none waits (h and v unchanged).
std::int32_t TWX_PeekLeftButtonDown(std::int32_t* h, std::int32_t* v, struct TW_DialogRec* dialog);
}
