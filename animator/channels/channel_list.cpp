// Channel lists: lookup, the global filter of filtered walks, splicing, the
// tree counters, runs, copying a list into another element and free ids.
#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_values.h"

namespace {

// One filter serves every walk, so a filtered walk started inside another replaces the outer one's
// filter. Mode 1 tests the group and mode 2 the selection; modes 0 and 3 let everything pass.
ChannelFilter gFilter;

// Bounds every walk up the parent links, which a damaged list could loop.
constexpr int kMaxDepth = 65536;

// A positive value asks for that exact number, a negative one sets an upper bound: 20 passes only
// 20, while -20 passes 20, 7 and also 0. Zero passes everything.
bool Matches(std::int16_t number, std::int16_t value) {
  if (value > 0) return number == value;
  if (value < 0) return number <= -value;
  return true;
}

bool Passes(const Channel* channel) {
  switch (gFilter.mode) {
    case 1: return Matches(channel->group, gFilter.value);
    case 2: return Matches(channel->selection, gFilter.value);
    default: return true;
  }
}

Channel* Unlink(Channel* head, Channel* channel) {
  return static_cast<Channel*>(Atlas::ObjectNodeUnlink(head, channel));
}

// Detaches `count` channels from `first` on into a chain of their own, in
// their order; answers the remaining list's head.
Channel* DetachChain(Channel* head, Channel* first, std::int32_t count) {
  // The channels are gathered before the first unlink, because unlinking changes the links this
  // walk follows. From A B C D, first B and count 2 leave the list A D and the chain B C; a count
  // past the end takes what is left.
  std::vector<Channel*> block;
  for (Channel* c = first; c && std::int32_t(block.size()) < count; c = Channel_Next(c)) block.push_back(c);
  for (Channel* c : block) head = Unlink(head, c);
  for (size_t i = 1; i < block.size(); ++i) Atlas::ObjectNodeInsertAfter(block[i - 1], block[i]);
  return head;
}

// Counts the channel itself, so one without sub-channels gives 1. It relies on the parent links
// through Channel_RunEnd and not on descendantCount, which is out of date while
// ChannelList_CopyInto is at work.
std::int32_t RunLength(Channel* channel) {
  std::int32_t n = 1;
  for (Channel* c = channel; c != Channel_RunEnd(channel); c = Channel_Next(c)) ++n;
  return n;
}

// Links a chain behind `after`, or makes it the list when there is no list.
Channel* LinkChainAfter(Channel* head, Channel* after, Channel* chain) {
  if (!head) return chain;
  Atlas::ObjectNodeInsertChainAfter(after, chain);
  return head;
}

}  // namespace

Channel* Channel_DeleteChildren(Channel* head, Channel* folder, bool withFolder) {
  if (!head || !folder) return head;
  // Each round takes the channel right behind the folder, since unlinking brings the next one up.
  // This needs an unbroken run and a current descendantCount: a count too high would reach
  // channels behind the run. The counters of folders above are not adjusted here.
  for (std::int32_t i = 0; i < folder->descendantCount; ++i) {
    Channel* c = Channel_Next(folder);
    if (!c) break;
    head = Unlink(head, c);
    Channel_Delete(c);
  }
  if (withFolder) {
    head = Unlink(head, folder);
    Channel_Delete(folder);
  }
  return head;
}

void Channel_DeleteGroup(Element* element, std::int32_t id) {
  Channel* head = Channel_Scene().ChannelList(element);
  Channel* channel = Channel_FindById(head, id);
  if (!channel) return;
  // The element gets its remaining list before the block is freed, so it does not hold a freed
  // head in between. After the move `channel` heads the detached chain.
  Channel_Scene().SetChannelList(element, ChannelList_MoveBlock(head, channel));
  ChannelList_Free(channel);
}

Channel* Channel_FindById(Channel* start, std::int32_t id) {
  for (Channel* c = start; c; c = Channel_Next(c))
    if (c->id == id) return c;
  return nullptr;
}

// ObjectNodeAt is given n + 1 because n counts steps from this channel: n = 1 asks for position 2,
// the next one. Zero and negative n answer the channel itself.
Channel* Channel_Nth(Channel* channel, std::int32_t n) {
  if (!channel || n <= 0) return channel;
  return static_cast<Channel*>(Atlas::ObjectNodeAt(channel, n + 1));
}

ChannelFilter Channel_CurrentFilter() { return gFilter; }

Channel* Channel_ClearFilter(Channel* head) {
  gFilter = {0, 0};
  return head;
}

namespace {

// A zero value is stored but starts no walk, although Matches would pass everything for it. When
// nothing matches, the filter stays set.
Channel* StartFilter(Channel* head, std::int16_t mode, std::int16_t value) {
  gFilter = {mode, value};
  if (value == 0) return nullptr;
  for (Channel* c = head; c; c = Channel_Next(c))
    if (Passes(c)) return c;
  return nullptr;
}

}  // namespace

Channel* Channel_SetFilter(Channel* head, std::int16_t value) { return StartFilter(head, 1, value); }

Channel* Channel_SetSelectionFilter(Channel* head, std::int16_t value) { return StartFilter(head, 2, value); }

// Mode 3 makes Passes accept everything, so Channel_NextFiltered then visits each following
// channel. The walk begins behind `head`, which is not answered itself.
Channel* Channel_FirstFiltered(Channel* head) {
  gFilter.mode = 3;
  return Channel_Next(head);
}

// Reaching the end switches the filter off through mode 0; a walk left early keeps it until
// Channel_ClearFilter or a new start.
Channel* Channel_NextFiltered(Channel* channel) {
  for (Channel* c = Channel_Next(channel); c; c = Channel_Next(c))
    if (Passes(c)) return c;
  gFilter.mode = 0;
  return nullptr;
}

// Without `after` the chain goes to the end. An empty list becomes the chain itself, so the caller
// must keep the answered head.
Channel* ChannelList_Append(Channel* head, Channel* chain, Channel* after) {
  if (!chain) return head;
  return LinkChainAfter(head, after ? after : static_cast<Channel*>(Atlas::ObjectNodeLast(head)), chain);
}

// Takes the channel and its descendantCount followers, 4 channels for a count of 3, so the
// counters must be current. The block stays linked behind `channel` for the caller to free or
// reuse.
Channel* ChannelList_MoveBlock(Channel* head, Channel* channel) {
  if (!head || !channel) return head;
  return DetachChain(head, channel, channel->descendantCount + 1);
}

// Rebuilds the counters from the parent links alone, each channel adding itself to all folders
// above it. With A holding B and B holding C, A gets childCount 1 and descendantCount 2, and C
// gets depth 2. True reports a loop and leaves the counters partly filled.
bool Channel_ResetRefCounts(Channel* head) {
  std::int32_t length = 0;
  for (Channel* c = head; c; c = Channel_Next(c)) {
    c->childCount = c->descendantCount = c->depth = 0;
    ++length;
  }
  for (Channel* c = head; c; c = Channel_Next(c)) {
    if (!c->parent) continue;
    c->parent->childCount += 1;
    std::int32_t steps = 0;
    for (Channel* p = c->parent; p; p = p->parent) {
      // In a list of n channels one can have at most n - 1 folders above it, so a climb still
      // going after n steps must be in a loop.
      if (steps == length) return true;
      ++steps;
      c->depth += 1;
      p->descendantCount += 1;
    }
  }
  return false;
}

bool Channel_HasAncestor(const Channel* channel, const Channel* ancestor) {
  if (!channel || !ancestor) return false;
  int steps = 0;
  for (const Channel* p = channel->parent; p && steps < kMaxDepth; p = p->parent, ++steps)
    if (p == ancestor) return true;
  return false;
}

// The run ends before the first follower that does not lie below `channel`; without sub-channels
// the answer is the channel itself.
Channel* Channel_RunEnd(Channel* channel) {
  Channel* end = channel;
  for (Channel* c = Channel_Next(channel); c && Channel_HasAncestor(c, channel); c = Channel_Next(c)) end = c;
  return end;
}

Channel* Channel_InsertionPoint(Channel* head, Channel* parent, Channel* after) {
  if (!head) return nullptr;
  if (after) {
    if (after == parent) return parent;
    // Climb to the child of `parent` that holds `after`; its run ends where
    // the new channel can go without splitting any run.
    Channel* holder = after;
    // With A and B in P and A1 in A, `after` = A1 climbs to A, and the new channel goes behind A's
    // run, before B. If `after` is not below `parent`, no holder is found and the end of the
    // parent's run is used.
    for (int steps = 0; holder && holder->parent != parent && steps < kMaxDepth; ++steps) holder = holder->parent;
    if (holder && holder->parent == parent) return Channel_RunEnd(holder);
  }
  if (parent) return Channel_RunEnd(parent);
  return static_cast<Channel*>(Atlas::ObjectNodeLast(head));
}

// Each channel goes to the end of its parent's run (or of the list), so
// that every folder's run stays unbroken and deleting a folder's sub-channels
// deletes exactly them.
Channel* ChannelList_CopyInto(Channel* source, Channel* target, Element* element) {
  Channel* head = target;
  for (Channel* s = source; s; s = Channel_Next(s)) {
    // The folder is looked up by id in the growing target list, so a source folder has to come
    // before its sub-channels. A new channel whose folder is not found lands at the top level.
    Channel* parent = s->parent ? Channel_FindById(head, s->parent->id) : nullptr;
    Channel* t = Channel_FindById(head, s->id);
    if (!t) {
      ChannelDeclaration d;
      d.valueKind = s->valueKind;
      d.id = s->id;
      d.source = s->source;
      d.group = s->group;
      d.selection = s->selection;
      d.nameIndex = s->nameIndex;
      d.flags = s->flags;
      d.handler = s->handler;
      d.element = element;
      t = Channel_Create(d);
      // A value kind that Channel_Create does not know is skipped, and the copy goes on.
      if (!t) continue;
      t->parent = parent;
      head = LinkChainAfter(head, Channel_InsertionPoint(head, parent, nullptr), t);
    } else if (s->parent && parent != t->parent) {
      // A found channel changing folders moves with its run to the end of
      // the new folder's run; a folder never moves into its own run.
      if (parent == t || Channel_HasAncestor(parent, t)) {
        // Taking over the present folder makes the last assignment of the loop change nothing.
        parent = t->parent;
      } else {
        // If the list consists of this run alone, `head` becomes null here and the run becomes the
        // list again below.
        head = DetachChain(head, t, RunLength(t));
        t->parent = parent;
        head = LinkChainAfter(head, Channel_InsertionPoint(head, parent, nullptr), t);
      }
    }
    if (t->valueKind == s->valueKind) Channel_CopyCurve(s, t);
    // Only the lock is taken from the source, which also overrides a lock that Channel_Create
    // added from the preferences.
    t->flags = (t->flags & ~ChannelLockedBit) | (s->flags & ChannelLockedBit);
    if (s->parent) t->parent = parent;
  }
  // One rebuild at the end is enough, because nothing in the loop reads the counters.
  Channel_ResetRefCounts(head);
  return head;
}

bool ChannelList_Equal(const Channel* a, const Channel* b) {
  // Two null channels count as unequal too.
  if (!a || !b || a->descendantCount != b->descendantCount) return false;
  for (std::int32_t i = 0; i <= a->descendantCount; ++i, a = Channel_Next(a), b = Channel_Next(b)) {
    if (!a || !b) return false;
    if (a->valueKind != b->valueKind || a->source != b->source || a->depth != b->depth ||
        Channel_GetUnit(a) != Channel_GetUnit(b))
      return false;
  }
  return true;
}

void ChannelList_CopyIds(const Channel* source, Channel* target) {
  if (!source || !target || source->descendantCount != target->descendantCount) return;
  for (std::int32_t i = 0; i <= source->descendantCount && source && target;
       ++i, source = Channel_Next(source), target = Channel_Next(target)) {
    target->id = source->id;
    target->source = source->source;
  }
}

// Ids advance in tens because the last digit names a component (Channel_FindComponentCurve). With
// 100, 110 and 130 in use and base 100 the answer is 120; without a gap it is the largest id plus
// 10. Ids from `base` on are expected to be distinct and a multiple of 10 away from it.
std::int32_t Channel_NextFreeId(const Channel* head, std::int32_t base) {
  std::vector<std::int32_t> ids;
  std::int32_t largest = base;
  bool any = false;
  for (const Channel* c = head; c; c = Channel_Next(c)) {
    if (c->id < base) continue;
    largest = any ? std::max(largest, c->id) : c->id;
    any = true;
  }
  if (!any) return base;
  try {
    for (const Channel* c = head; c; c = Channel_Next(c))
      if (c->id >= base) ids.push_back(c->id);
  } catch (const std::bad_alloc&) {
    // The largest id was found beforehand without allocating, so an id above all others can still
    // be answered when the copy does not fit in memory; gaps are then passed over.
    return largest + 10;
  }
  std::sort(ids.begin(), ids.end());
  std::int32_t expected = base;
  for (std::int32_t id : ids) {
    if (id != expected) return expected;
    expected += 10;
  }
  return largest + 10;
}
