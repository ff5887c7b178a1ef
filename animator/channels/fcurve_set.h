#pragma once
// The channels the path window shows together: entries under 32-bit keys,
// each with its display settings, and the channel outline's rows that carry
// a key (found with the tree's PreorderTraversal).
#include <cstdint>
#include <map>
#include <vector>

#include "framework/channel_tree.h"
#include "framework/draw/fw_color.h"

struct Channel;
class FWOutlineView;

constexpr std::uint32_t kCurveEntryShown = 1u << 0;    // the row's check mark: drawn as a background curve
constexpr std::uint32_t kCurveEntryChanged = 1u << 1;  // added or rebound since the path window last looked
constexpr std::uint32_t kCurveEntryEdited = 1u << 2;   // in a project: the edited channel's entry
constexpr std::uint32_t kCurveEntryMarked = 1u << 31;  // the row is selected in the outline

struct FCurveEntry {
  std::uint32_t flags = 0;
  FWColor colour = FWColor::RGB(255, 255, 255, 255);
  double scale = 0;
  // Filled when the set comes from a project, so the entry can be bound to
  // its channel again; 0 for entries added here.
  std::uint32_t elementKind = 0;
  std::uint32_t channelId = 0;
  std::uint32_t elementIndex = 0;
  Channel* channel = nullptr;  // not owned
};

struct FCurveSet {
  std::map<std::int32_t, FCurveEntry> entries;
  double nextHue = 0;
  std::int32_t nextKey = 1;
};

void CurveSet_Clear(FCurveSet& set);
// The new entry's key, or 0 when the channel is in the set already or the
// entry cannot be stored.  Channels added in a row get hues 60 degrees apart.
std::int32_t CurveSet_AddChannel(FCurveSet& set, Channel* channel, double scale);
std::int32_t CurveSet_KeyOfChannel(const FCurveSet& set, const Channel* channel);
Channel* CurveSet_Channel(const FCurveSet& set, std::int32_t key);
std::uint32_t CurveSet_Flags(const FCurveSet& set, std::int32_t key);
void CurveSet_SetFlags(FCurveSet& set, std::int32_t key, std::uint32_t flags);
// Absent keys leave the colour as it is and change nothing.
void CurveSet_Colour(const FCurveSet& set, std::int32_t key, FWColor& colour);
void CurveSet_SetColour(FCurveSet& set, std::int32_t key, const FWColor& colour);
// 1.0 for an absent key.
double CurveSet_Scale(const FCurveSet& set, std::int32_t key);
void CurveSet_SetScale(FCurveSet& set, std::int32_t key, double scale);
bool CurveSet_Contains(const FCurveSet& set, std::int32_t key);
// The entry, a default one inserted when the key is absent.
FCurveEntry& CurveSet_Entry(FCurveSet& set, std::int32_t key);
// Erases the entry and the outline's rows carrying its key.
bool CurveSet_Remove(FCurveSet& set, std::int32_t key, FWOutlineView* outline);
// Every entry marked as selected, with its rows; true when any went.
bool CurveSet_RemoveSelected(FCurveSet& set, FWOutlineView* outline);
// Deletes every channel row carrying the key; when any went, the outline is
// given its (possibly new) root again and redrawn.
void ChannelOutline_RemoveRows(FWOutlineView* outline, std::int32_t key);
