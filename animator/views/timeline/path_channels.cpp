/*
 * Keeps the curve set's entries and the list's rows in step, with the entry key serving as the row
 * id that ties the two together. Additions of a single channel, a folder's run or an element's
 * chosen channels pass one gate that decides what may be listed; the entry is made first and the
 * row from it. Removal works on keys and lets go of the edited channel before its entry is erased.
 * After a project read, entries are bound to live channels before rows are pruned, made and
 * labelled, since a label needs its channel.
 */
#include "animator/views/timeline/path_channels.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_services.h"
#include "animator/views/timeline/path_channel_list.h"
#include "animator/views/timeline/path_curve_edits.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/string_lists.h"
#include "framework/channel_tree.h"

namespace {

constexpr int kLabelList = 25121;
constexpr std::uint32_t kModifiedMask = 0x4FFFFF0;

// The first "^digit" of a text replaced.
void Put(FWDynamicString& text, const FWString& value, int digit) { text.SubstituteParam(value, digit); }

FWDynamicString Entry(int item) {
  FWDynamicString text;
  text.SetFromStringList(kLabelList, item);
  return text;
}

FWDynamicString ChannelName(const Channel* channel) {
  FWDynamicString name;
  ChannelNameTable().Get(channel->nameIndex, name);
  return name;
}

// The channels a row may show: scalars; three components with their speed.
bool Takes(const Channel* c) {
  if (c->valueKind == ChannelScalar) return true;
  return c->valueKind == ChannelThree && Channel_HasSpeedCurve(c);
}

// Only a scalar whose speed curve is on is touched. The flags go to undo before the switch, so the
// record holds the state to return to; without undo services the switch still happens.
void TurnOffSpeed(Channel* c) {
  if (c->valueKind != ChannelScalar || !Channel_HasSpeedCurve(c)) return;
  if (UndoServices* undo = Undo::Get()) undo->Undo_RecordChannelFlags(c->element, c->id);
  Channel_SetSpeedOn(c, false);
  DirtyChannels_AddObject(c);
  Element_PostChange(21, nullptr, kModifiedMask);
  Element_PostChange(26, ChangeNumber(1), kModifiedMask);
}

// The speed curve is turned off before the label is made, because the label marks a channel whose
// edit curve is a speed curve. Key 0 means the set made no entry, so no row follows.
bool AddOne(FCurveView& state, PathChannelList& rows, Channel* c, bool convert, FWChannelFolder* folder) {
  if (!Takes(c)) return false;
  if (convert) TurnOffSpeed(c);
  const std::int32_t key = CurveSet_AddChannel(state.curveSet, c, 1.0);
  if (!key) return false;
  const FCurveEntry& e = state.curveSet.entries.at(key);
  rows.AppendRow(PathEntry_FormatLabel(c, e.scale), e.colour, key, e.flags & kCurveEntryShown, folder);
  return true;
}

// A channel, or the channels of a folder channel's run.
bool AddRun(FCurveView& state, PathChannelList& rows, Channel* channel, bool convert, FWChannelFolder* folder) {
  if (!channel) return false;
  if (channel->valueKind != ChannelFolder) return AddOne(state, rows, channel, convert, folder);
  bool added = false;
  Channel* c = Channel_Next(channel);
  // A nested folder met on the way uses up one of the count, though AddOne turns it away: a count
  // of 3 over a folder and two scalars takes three steps and can give two rows. AddOne stands left
  // of the || so that it still runs after an earlier success.
  for (std::int32_t n = channel->descendantCount; n > 0 && c; --n, c = Channel_Next(c))
    added = AddOne(state, rows, c, convert, folder) || added;
  return added;
}

// Entries whose channel passes the test, erased with their rows.
template <class Match>
bool RemoveMatching(FCurveView& state, PathChannelList& rows, Match match) {
  // Keys are gathered first, because erasing an entry inside this loop would invalidate the
  // iterator standing on it. Unbound entries have no channel to test and stay.
  std::vector<std::int32_t> keys;
  for (const auto& [key, entry] : state.curveSet.entries)
    if (entry.channel && match(entry.channel)) keys.push_back(key);
  for (std::int32_t key : keys) {
    // Done while the entry still exists, so the view is not left editing a channel that the set
    // has dropped.
    if (state.curveSet.entries.at(key).channel == state.active) FCurveView_SelectSetEntry(state, 0);
    state.curveSet.entries.erase(key);
    rows.RemoveRows(key);
  }
  Element_PostChange(5);
  if (keys.empty()) return false;
  Element_PostChange(42);
  return true;
}

// The folder channels that mode 3 offers, by option bit, in their order.
struct GroupFolder {
  int bit;
  std::int32_t id;
};
// The table's order is the order in which rows are added, not that of the bits: with bits 28 and
// 29 both set, folder 2000 comes before folder 30000.
constexpr GroupFolder kGroupFolders[] = {{31, 1000}, {30, 1970}, {28, 2000}, {29, 30000}, {27, 1000000}, {26, 20000}};

// Id 1000 is left out because the bit 25 pass turns it away itself, in its scalar case.
bool IsGroupFolder(std::int32_t id) {
  for (const GroupFolder& g : kGroupFolders)
    if (g.id == id && id != 1000) return true;
  return false;
}

}  // namespace

std::string PathEntry_FormatLabel(Channel* channel, double scale) {
  if (!channel) return {};
  FWDynamicString text = Entry(2), elementName;
  Put(text, ChannelName(channel), 0);
  if (channel->element) Element_GetName(channel->element, elementName);
  Put(text, elementName, 1);
  if (const CurveBlock* edit = Channel_EditCurve(channel); edit && edit->type == CurveSpeed) {
    FWDynamicString speed = Entry(1);
    Put(speed, text, 0);
    text = speed;
  }
  if (channel->parent) {
    std::vector<const Channel*> ancestors;
    // Inserting at the front puts the outermost folder first and the direct parent last.
    for (const Channel* p = channel->parent; p; p = p->parent) ancestors.insert(ancestors.begin(), p);
    FWDynamicString nested = Entry(11);
    Put(nested, text, 0);
    text = nested;
    // Each level but the last brings a fresh ^1 into the text, which the next round fills. Writing
    // entry 11 as E(^0, ^1), ancestors A and B around a text T give E(T, ^1), then E(T, E(A, ^1)),
    // then E(T, E(A, B)).
    for (std::size_t n = 0; n < ancestors.size(); ++n) {
      if (n + 1 == ancestors.size()) {
        Put(text, ChannelName(ancestors[n]), 1);
      } else {
        FWDynamicString level = Entry(11);
        Put(level, ChannelName(ancestors[n]), 0);
        Put(text, level, 1);
      }
    }
  }
  FWDynamicString scaled = Entry(12), percent;
  Put(scaled, text, 0);
  // The scale is a factor, so 0.5 is shown as 50 and the 1.0 of a newly added entry as 100.
  percent.SetFloat(scale * 100, 0, std::int16_t(FWFloatPrecision()), false);
  Put(scaled, percent, 1);
  return scaled.CString();
}

bool PathState_AddChannel(FCurveView& state, PathChannelList& rows, Channel* channel, bool convert,
                          FWChannelFolder* folder) {
  const bool added = AddRun(state, rows, channel, convert, folder);
  if (added) Element_PostChange(42);
  return added;
}

bool PathState_AddElementChannels(FCurveView& state, PathChannelList& rows, Element* element,
                                  std::uint32_t options, bool convert, FWChannelFolder* folder) {
  if (!element) return false;
  Channel* head = Element_GetChannels(element);
  bool added = false;
  // The low two bits choose the mode, and the group bits count only in mode 3: the default
  // 0xFE000001 is mode 1, so its bits 25 to 31 have no effect here.
  switch (options & 3u) {
    case 1:
      for (Channel* c = head; c; c = Channel_Next(c))
        if (c->valueKind != ChannelFolder) added = AddOne(state, rows, c, convert, folder) || added;
      break;
    case 3:
      for (const GroupFolder& g : kGroupFolders)
        if (options >> g.bit & 1u) added = AddRun(state, rows, Channel_FindById(head, g.id), convert, folder) || added;
      if (options >> 25 & 1u)
        for (Channel* c = head; c; c = Channel_Next(c)) {
          // Children are reached through their folder's run. Taken here as well, they would be
          // offered twice, and those of a group folder would come in although its own bit is off.
          if (c->parent) continue;
          if (c->valueKind == ChannelFolder) {
            if (!IsGroupFolder(c->id)) added = AddRun(state, rows, c, convert, folder) || added;
          } else if ((c->valueKind == ChannelScalar && c->id != 1000) || c->valueKind == ChannelThree) {
            added = AddOne(state, rows, c, convert, folder) || added;
          }
        }
      break;
    default: break;  // mode 2 needs the layout window's per-kind settings
  }
  if (added) Element_PostChange(42);
  return added;
}

bool PathState_RemoveChannel(FCurveView& state, PathChannelList& rows, Channel* channel) {
  if (!channel) return false;
  return RemoveMatching(state, rows, [channel](Channel* c) { return c == channel; });
}

bool PathState_RemoveElement(FCurveView& state, PathChannelList& rows, Element* element) {
  if (!element) return false;
  return RemoveMatching(state, rows, [element](Channel* c) { return c->element == element; });
}

void PathState_SetChannelScale(FCurveView& state, Channel* channel, double scale) {
  const std::int32_t key = channel ? CurveSet_KeyOfChannel(state.curveSet, channel) : 0;
  if (!key) return;
  CurveSet_SetScale(state.curveSet, key, scale);
  // The swap of 0 applies to the view's copy; the set is handed the scale as it came.
  // FCurveView_SelectSetEntry does the same, so both ways to a display scale agree.
  if (channel == state.active) state.channelScale = scale == 0 ? 0.00001 : scale;
}

void FCurveView_SelectSetEntry(FCurveView& state, std::int32_t key) {
  if (state.active) Channel_ClearSelection(state.active);
  Channel* chosen = CurveSet_Channel(state.curveSet, key);
  // Compared before the active channel is replaced. Choosing the same channel again keeps its clip
  // and reference, though its key selection has been cleared.
  const bool other = chosen != state.active;
  if (other) state.clipCurve.reset();
  state.active = chosen;
  // Must follow the assignment above, because the reference is copied from the curve of the active
  // channel.
  if (other) FCurveView_SetReference(state);
  const double scale = state.active ? CurveSet_Scale(state.curveSet, key) : 1.0;
  state.channelScale = scale == 0 ? 0.00001 : scale;
}

void PathState_RebindEntries(FCurveView& state, PathChannelList& rows) {
  auto& entries = state.curveSet.entries;
  for (auto it = entries.begin(); it != entries.end();) {
    FCurveEntry& e = it->second;
    if (!e.channel) {
      Element* element = Element_NthOfKind(std::int32_t(e.elementKind), std::int32_t(e.elementIndex));
      Channel* c = element ? Channel_FindById(Element_GetChannels(element), std::int32_t(e.channelId)) : nullptr;
      // The kind alone decides here: a three-component channel is kept even without a speed curve,
      // which Takes would ask for.
      if (!c || (c->valueKind != ChannelScalar && c->valueKind != ChannelThree)) {
        rows.RemoveRows(it->first);
        // The erase hands back the next entry, so the loop must not step forward as well.
        it = entries.erase(it);
        continue;
      }
      e.channel = c;
    }
    ++it;
  }
  for (FWChannelItem* item : rows.Items())
    if (!entries.count(item->GetId())) rows.RemoveRows(item->GetId());
  // A list that still has top-level nodes keeps its arrangement; new rows are made only for an
  // empty one, all outside folders.
  if (rows.TopLevel().empty())
    for (const auto& [key, e] : entries)
      rows.AppendRow(PathEntry_FormatLabel(e.channel, e.scale), e.colour, key, e.flags & kCurveEntryShown, nullptr);
  PathState_RelabelRows(state, rows);
  // The entry the project edited is edited again, its row selected.
  for (auto& [key, e] : entries) {
    if (!(e.flags & kCurveEntryEdited)) continue;
    // The mark is used up here, so a later rebind does not bring the edit back to this entry.
    e.flags &= ~kCurveEntryEdited;
    FWChannelItem* row = nullptr;
    for (FWChannelItem* item : rows.Items())
      if (item->GetId() == key) row = item;
    if (row) row->SetSelected(true);
    // Skipped for the channel already edited, since selecting it again would clear its key
    // selection.
    if (state.active != e.channel) FCurveView_SelectSetEntry(state, key);
  }
}

void PathState_RelabelRows(FCurveView& state, PathChannelList& rows) {
  for (FWChannelItem* item : rows.Items()) {
    const std::int32_t key = item->GetId();
    if (Channel* c = CurveSet_Channel(state.curveSet, key))
      item->SetTextC(PathEntry_FormatLabel(c, CurveSet_Scale(state.curveSet, key)).c_str());
  }
  Element_PostChange(5);
}
