#pragma once
// A model plug-in group's channels, kept in folder 3010: declared by the
// plug-in's 'ICHN', compared with what the group had, and kept when the
// plug-in declares the same set again (their keys and ids stay).
#include <cstdint>

struct Element;
struct PlugInInstance;

inline constexpr std::int32_t kModelPlugInChannelFolder = 3010;

// 'ICHN' with the plug-in's channels going into folder 3010.
bool DeclareModelPlugInChannels(Element* group, PlugInInstance* instance);
// Folder 3010 with at least one channel in it.
bool HasModelPlugInChannels(const Element* element);
// While state bit 5 asks for it: the channels declared again, the old set
// kept when the new one equals it (state bit 1 clear), else the new one
// (bit 1 set).  Clears bit 5.
void SettleModelPlugInChannels(Element* group);
// The plug-in's settings edited: its channels re-timed to the current
// time, 'LCHN' and 'INTF', then 'UCHN' and a new 'SETM' due when both went
// through, and the channel set settled.  A group whose last generation
// failed gets a reset due.  True when the channel set changed.
bool EditModelPlugInSettings(Element* group);
// The settings edited as above; a changed channel set refreshes the
// layout's row of folder 3010.  True when the set changed.
bool UpdateEditedPlugInChannels(Element* group);
// The views' edit of an element (a double click): a model plug-in group
// shows its plug-in's settings and keeps its channels in step; false, with
// nothing sent, for any other element.
bool OpenModelPlugInSettings(Element* element);
// The plug-in started again ('INIT', 'ICHN'): 257 for a changed set, 1 for
// the same set (or a folder that could not be declared), 0 when the plug-in
// refused; then the group keeps no instance and no folder 3010, and the
// caller frees the instance with 'FINI'.  A group whose mesh lacks its
// polygons or face list gets a reset due (state bit 3).
std::int16_t ReloadModelPlugInChannels(Element* group);
