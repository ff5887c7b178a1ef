#pragma once
// Scene-wide setting blocks through the field transfer layer: the undo
// records of the time settings and of the order of the element list.
namespace Atlas {
class Strm_Stream;
}
struct NameList;
struct OffsetKeySettings;
struct RadiositySettings;
struct RenderLayerSettings;
struct ProjectTime;
struct ShockWaveSettings;

// Every field of the time record except the time mode and the grid number.
void TransferTimeSettings(Atlas::Strm_Stream& s, ProjectTime* time, int mode);
// The number of elements, then each element's kind and place within its
// kind, in list order.  Read, the global list is put in that order; pairs
// that name no element are left out.
void TransferElementOrder(Atlas::Strm_Stream& s, int mode);
// The enable bits, then the fifteen values.
void TransferOffsetKeySettings(Atlas::Strm_Stream& s, OffsetKeySettings* settings, int mode);
void TransferShockwaveSettings(Atlas::Strm_Stream& s, ShockWaveSettings* settings, int mode);
// A list of names in the program's string-list form, big-endian like the
// files: the head value, the count, each name's length and bytes.  A count
// or length past the data is refused before anything is made.
void TransferNameList(Atlas::Strm_Stream& s, NameList* list, int mode);
// Read, the solution read-back is closed first and the solution read back
// after.
void TransferRadiositySettings(Atlas::Strm_Stream& s, RadiositySettings* settings, int mode);
// Every field in its order, then the rotate handle's state by its own
// operation (read and written only).
void TransferRenderLayerSettings(Atlas::Strm_Stream& s, RenderLayerSettings* settings, int mode);
