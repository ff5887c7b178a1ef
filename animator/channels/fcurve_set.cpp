/*
 * Stores the curves shown together in a map and hands out their keys from a counter that starts at
 * 1, which leaves 0 free to mean "no entry". The accessors look a key up through Find and tolerate
 * one that is absent; CurveSet_Entry inserts it instead. Removal works on two sides, the map and
 * the outline rows whose id equals the key. The channels are only pointed to, so removing an entry
 * leaves its channel alone.
 */
#include "animator/channels/fcurve_set.h"

#include <vector>

#include "base/color.h"
#include "framework/controls/outline_view.h"

// Numbering starts over, so a key kept from before the clear may later name another channel.
// Outline rows are not touched here.
void CurveSet_Clear(FCurveSet& set) {
  set.entries.clear();
  set.nextHue = 0;
  set.nextKey = 1;
}

std::int32_t CurveSet_AddChannel(FCurveSet& set, Channel* channel, double scale) {
  if (CurveSet_KeyOfChannel(set, channel)) return 0;
  Atlas::ColorARGB rgb;
  Atlas::HueToColor(rgb, set.nextHue);
  FCurveEntry entry;
  entry.flags = kCurveEntryShown | kCurveEntryChanged;
  entry.colour = FWColor::RGB(rgb.red, rgb.green, rgb.blue, 255);
  entry.scale = scale;
  entry.channel = channel;
  const std::int32_t key = set.nextKey;
  try {
    if (!set.entries.emplace(key, entry).second) return 0;
  } catch (...) {
    return 0;
  }
  // The counters move only once the entry is stored, so running out of memory uses up neither a
  // hue nor a key. Hues run 0, 60 and so on to 300, and the seventh channel gets 0 again.
  set.nextHue += 60;
  if (set.nextHue >= 360) set.nextHue = 0;
  ++set.nextKey;
  return key;
}

std::int32_t CurveSet_KeyOfChannel(const FCurveSet& set, const Channel* channel) {
  for (const auto& [key, entry] : set.entries)
    if (entry.channel == channel) return key;
  return 0;
}

namespace {
const FCurveEntry* Find(const FCurveSet& set, std::int32_t key) {
  auto it = set.entries.find(key);
  return it == set.entries.end() ? nullptr : &it->second;
}
FCurveEntry* Find(FCurveSet& set, std::int32_t key) {
  auto it = set.entries.find(key);
  return it == set.entries.end() ? nullptr : &it->second;
}
}  // namespace

Channel* CurveSet_Channel(const FCurveSet& set, std::int32_t key) {
  const FCurveEntry* e = Find(set, key);
  return e ? e->channel : nullptr;
}

std::uint32_t CurveSet_Flags(const FCurveSet& set, std::int32_t key) {
  const FCurveEntry* e = Find(set, key);
  return e ? e->flags : 0;
}

void CurveSet_SetFlags(FCurveSet& set, std::int32_t key, std::uint32_t flags) {
  if (FCurveEntry* e = Find(set, key)) e->flags = flags;
}

void CurveSet_Colour(const FCurveSet& set, std::int32_t key, FWColor& colour) {
  if (const FCurveEntry* e = Find(set, key)) colour = e->colour;
}

void CurveSet_SetColour(FCurveSet& set, std::int32_t key, const FWColor& colour) {
  if (FCurveEntry* e = Find(set, key)) e->colour = colour;
}

double CurveSet_Scale(const FCurveSet& set, std::int32_t key) {
  const FCurveEntry* e = Find(set, key);
  return e ? e->scale : 1.0;
}

void CurveSet_SetScale(FCurveSet& set, std::int32_t key, double scale) {
  if (FCurveEntry* e = Find(set, key)) e->scale = scale;
}

bool CurveSet_Contains(const FCurveSet& set, std::int32_t key) { return Find(set, key) != nullptr; }

// The inserted entry has no flags, no channel and a scale of 0, unlike the 1.0 CurveSet_Scale
// gives for an absent key. The reference stays good while other entries come and go.
FCurveEntry& CurveSet_Entry(FCurveSet& set, std::int32_t key) {
  FCurveEntry blank;
  blank.colour = FWColor::RGB(255, 255, 255, 255);
  return set.entries.try_emplace(key, blank).first->second;
}

bool CurveSet_Remove(FCurveSet& set, std::int32_t key, FWOutlineView* outline) {
  set.entries.erase(key);
  ChannelOutline_RemoveRows(outline, key);
  return true;
}

bool CurveSet_RemoveSelected(FCurveSet& set, FWOutlineView* outline) {
  // The keys are gathered first because CurveSet_Remove erases from the map this loop walks.
  std::vector<std::int32_t> marked;
  for (const auto& [key, entry] : set.entries)
    if (entry.flags & kCurveEntryMarked) marked.push_back(key);
  for (std::int32_t key : marked) CurveSet_Remove(set, key, outline);
  return !marked.empty();
}

void ChannelOutline_RemoveRows(FWOutlineView* outline, std::int32_t key) {
  if (!outline) return;
  auto* root = dynamic_cast<FWChannelNode*>(outline->GetRoot());
  if (!root) return;
  PreorderTraversal<FWChannelNode> walk(root, true);
  std::vector<FWChannelNode*> doomed;
  // Rows are deleted after the walk, which so never reads a deleted node.
  for (FWChannelNode* n = walk.First(); n; n = walk.Next()) {
    auto* item = dynamic_cast<FWChannelItem*>(n);
    if (item && item->GetId() == key) doomed.push_back(item);
  }
  if (doomed.empty()) return;
  for (FWChannelNode* row : doomed) {
    // The next peer is read before the delete unlinks the row. The test is repeated for each row,
    // so a new root that is doomed as well is passed over too; with no peer left the root becomes
    // null.
    if (row == root) root = row->TreeNode<FWChannelNode>::NextPeer();
    delete row;  // unlinks itself
  }
  outline->SetRoot(root);
  outline->Invalidate();
}
