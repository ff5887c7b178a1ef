#pragma once
// The smoke kind (element kind 10): an emitter the renderer draws a lit
// volume for.  Its channels are the transform (position as one vector, or
// as three scalars by the position-mode preference), the smoke folder 3000
// and the parameters 2000-2100.  Smoke_Install puts the kind and its channel
// rows into the scene's tables at start-up.
#include <cstdint>
#include <span>

class FWString;
struct Element;
struct SmokeElement;

// The program's work point: where the move drag puts its plane, and where a
// new smoke starts.
inline double gWorkPoint[3] = {0, 0, 0};

// A new smoke named by the text, or "Smoke n" from the kind's name list;
// not yet in the scene.  A failure frees the half-made element and passes on.
Element* Smoke_Create(const FWString* name);
// Null accepted.
void Smoke_Free(Element* smoke);
// The common part and the smoke's own settings; null arguments are ignored.
void Smoke_Copy(const Element* source, Element* target);
SmokeElement* SmokeRecord(Element* element);

// The channel-name list entry of an id the smoke declares; 0 for others.
std::int16_t Smoke_ChannelNameIndex(std::int32_t id);
// The same for the 18 rows of the layout window's channel choice.
std::int16_t Smoke_KeyableChannelNameIndex(std::int32_t id);
// The id of row i (1-18); 0 outside.
std::int32_t Smoke_ChannelByIndex(std::int32_t i);
// The rows' bits (4-21) in the element's channel-selection bytes; bits
// past the end read as clear.
std::int32_t Smoke_CountSelected(std::span<const std::uint8_t> bits);
std::int32_t Smoke_FirstSelected(std::span<const std::uint8_t> bits);
bool Smoke_IsSelected(std::span<const std::uint8_t> bits, std::int32_t id);
void Smoke_SetSelected(std::span<std::uint8_t> bits, std::int32_t id, bool on);

void Smoke_Install();
void Smoke_Uninstall();
