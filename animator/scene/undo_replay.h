#pragma once
// Undoing a step: its records are applied newest first, and what has to be
// refreshed is collected as replay flags and done once after the last
// record.  The program's change messages and scene-wide updates follow the
// flags:
//   0-31 element dialogs (change 15, then 12 per dialog), 32 group dialog,
//   70 an element was touched (change 1), 71 camera views, 72 the three
//   views, 73 layout window, 74 hierarchy renumbering, 75 curve rebuilds,
//   77 camera parameters, 64 path window, 95 selection sets.
#include <bitset>
#include <cstdint>

namespace Atlas {
class Strm_Stream;
}
struct Element;

using UndoReplayFlags = std::bitset<96>;

// The ring's step replayer: applies the step of `length` record bytes.
void Undo_Replay(Atlas::Strm_Stream& stream, std::int32_t length);
