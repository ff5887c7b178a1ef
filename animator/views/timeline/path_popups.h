#pragma once
// The path window's display menu (551: the graph's option bits) and key
// menu (559 with its interpolation and extrapolation submenus 560-562).
// Key commands act on the edited channel, or, with the list focused, on
// the channels of its selected rows; each change is one undo step.
#include <cstdint>
#include <vector>

#include "animator/channels/fcurve_view.h"
#include "base/fw_rect.h"

struct Channel;
class PathChannelList;

// The option bit that display menu item 1-9 toggles; -1 for none.
std::int32_t PathDisplay_ItemBit(std::int32_t item);
// Menu 551 at the global point; true when an item was chosen.
bool PathWindow_DisplayPopup(FCurveView& view, FWPoint at);
// Menu 559 at the global point; true when a channel changed.
bool PathWindow_KeyPopup(FCurveView& view, PathChannelList& rows, std::int32_t focus, FWPoint at);

// A note alert: item of the program's alert texts (string list 25102), its
// parameter put in.
void PathWindow_Note(std::int16_t item, const char* parameter = nullptr);

// The channels a command acts on: with the list focused those of the
// selected rows (one selected row: the edited channel), else the edited one.
std::vector<Channel*> PathKeys_Targets(FCurveView& view, PathChannelList& rows, std::int32_t focus);
// Those of them that may change: a locked one is left out, and when any is,
// note 25102/47 says so once.
std::vector<Channel*> PathKeys_EditableTargets(FCurveView& view, PathChannelList& rows, std::int32_t focus);
// The same for any list of channels; true when one is left.
bool PathChannels_DropLocked(std::vector<Channel*>& channels);

// The channel's keys as they are now (their flags included), for undo.
void PathChannel_RecordForUndo(Channel* channel);
// The same with its curves' type and extrapolation words, for edits that
// replace a whole curve.
void PathChannel_RecordCurveForUndo(Channel* channel);
// After an edit of its keys: rebuilt, re-timed and marked changed.
void PathChannel_Settle(Channel* channel);

// The key commands on one channel, each answering whether it changed it.
bool PathChannel_SetHold(Channel* channel, bool on);
bool PathChannel_SetInterpolation(Channel* channel, std::int32_t type);
// side 1 before the keys, 2 after; item 1-5 of menus 561 and 562.
bool PathChannel_SetExtrapolation(std::int32_t side, Channel* channel, std::int32_t item);
