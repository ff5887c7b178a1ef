#pragma once
// The path window's channel set as the program changes it: channels and
// the chosen channels of elements added as rows, rows and entries removed
// with their channels or elements, display scales, row labels and the edited
// channel.  Change code 42 marks the project modified, 5 redraws the
// path window.
#include <cstdint>
#include <string>

#include "animator/channels/fcurve_view.h"

struct Channel;
struct Element;
class FWChannelFolder;
class PathChannelList;

// The program-wide channel options of the add-elements command (bits 0-1
// the mode: 1 every channel, 2 the layout window's, 3 by channel group in
// bits 25-31; bit 16 a folder row per element).
constexpr std::uint32_t kPathChannelOptionsDefault = 0xFE000001;

// A row's label from string list 25121: the channel's and its element's
// names, a speed curve's mark, its folders and the scale in percent.
std::string PathEntry_FormatLabel(Channel* channel, double scale);

// One channel, or the scalar and three-component channels of a folder
// channel's run: scalars always, three-component channels only with their
// speed curve on, colours never.  With `convert` a scalar's speed curve is
// turned off first.  True when a row was added (change code 42 posted).
bool PathState_AddChannel(FCurveView& state, PathChannelList& rows, Channel* channel, bool convert,
                          FWChannelFolder* folder);
// The element's channels the options choose, offered one by one as above.
bool PathState_AddElementChannels(FCurveView& state, PathChannelList& rows, Element* element,
                                  std::uint32_t options, bool convert, FWChannelFolder* folder);
// Every entry of the channel (of the element's channels) with its rows; the
// edited channel among them leaves none edited.  Change code 5 always, 42
// when something went.
bool PathState_RemoveChannel(FCurveView& state, PathChannelList& rows, Channel* channel);
bool PathState_RemoveElement(FCurveView& state, PathChannelList& rows, Element* element);
// The entry's scale; the edited channel's display scale with it (0 is
// 0.00001).  Nothing for a channel not listed.
void PathState_SetChannelScale(FCurveView& state, Channel* channel, double scale);
// The entry's channel becomes the edited one (0: none), with its scale.
void FCurveView_SelectSetEntry(FCurveView& state, std::int32_t key);
// After a project read: each unbound entry is bound to the channel its
// element kind, index and channel id name, or erased with its rows; rows
// whose key no entry has go.  Without rows, one row per entry is made; the
// rows are labelled again.
void PathState_RebindEntries(FCurveView& state, PathChannelList& rows);
// Every row labelled again from its entry (change code 17).
void PathState_RelabelRows(FCurveView& state, PathChannelList& rows);
