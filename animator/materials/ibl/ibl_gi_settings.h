#pragma once
// A preset's global-illumination settings (its four "TW_GI" sections) and
// the world's: the keys that drive the world's GI channels, the three
// choices kept in its GI values, applied when a preset loads and filled in
// when one is saved.
#include <cstdint>
#include <vector>

namespace Atlas {
class Strm_Stream;
}
class CINIEntry;
struct Element;
struct WorldElement;

// Each sets the world's channel at time 0 (opening an undo step when none
// is open) and answers whether the value changed; false without the
// channel.
bool SetSwitchChannel(Element* element, std::int32_t id, bool value);
bool SetIntegerChannel(Element* element, std::int32_t id, std::int32_t value);
bool SetRealChannel(Element* element, std::int32_t id, double value);
bool SetColorChannel(Element* element, std::int32_t id, int red, int green, int blue);

// The index of the name the entry's text equals ignoring case, 0 for none.
std::int32_t ChoiceIndex(const CINIEntry& entry, const char* const* names, std::int32_t count);
// Records the world's GI values for undo the first time it is called for
// one flag; answers whether it recorded.
bool RecordGIModeUndo(WorldElement* world, bool* flag);

// The chosen entries onto the world's channels and GI values; the world's
// change notices are posted whatever changed.
void ApplyGIEntries(const std::vector<CINIEntry*>& entries);

// A GI channel before the companion file's curves come in: recorded for
// undo, its keys removed and their selection cleared; false without it.
bool ClearGIChannel(WorldElement* world, std::int32_t id);
// After: a channel still without keys takes values again (the world's
// animation and the lock bit of it and its folders cleared, with undo);
// one with keys stays as read.  False without the channel.
bool FinishGIChannel(WorldElement* world, std::int32_t id);
// The 'TWGI' body of a preset's companion file (size bytes): the channels
// of the chosen entries take the curves it holds, the others are left
// alone; then the entries themselves are applied.
void ReadGIChannels(Atlas::Strm_Stream& s, const std::vector<CINIEntry*>& entries, std::uint32_t size);
// FORM 'TWGI': every channel of the world's GI folder (channel 2050) in its
// project-file form; empty without the folder.
void WriteGIChannels(Atlas::Strm_Stream& s);
