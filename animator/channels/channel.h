#pragma once
// Channels: every animatable parameter of an element is one channel of the
// element's channel list.  A list holds folders and value channels in display
// order; a folder's sub-channels follow it directly, so a folder and its
// descendants always form one unbroken run.  This header has the record, its
// creation request and the operations that treat channels as list nodes.
#include <cstdint>
#include <variant>

#include "animator/channels/curves/value_parts.h"
#include "base/object_list.h"

class StringTable;
struct Element;
struct Channel;

// What a channel holds.
enum ChannelValueKind : std::int16_t {
  ChannelFolder = 0,
  ChannelScalar = 1,
  ChannelThree = 3,  // three components X, Y, Z
  ChannelColour = 4,
};

// The type code of every typed value buffer handed to or filled by a channel.
enum ChannelValueType : std::int16_t {
  ValueTypeReal = 1,          // read as a double, written as a float
  ValueTypeColour = 2,        // four bytes alpha, red, green, blue
  ValueTypeOpaqueColour = 3,  // the same, alpha taken as 255
  ValueTypeDouble = 4,
  ValueTypeInt32 = 5,
  ValueTypeInt16 = 6,
  ValueTypeNone = 7,
  ValueTypeTruth = 8,  // one byte
  ValueTypeThree = 9,  // three doubles
};

// Bits of a channel's flag word.
constexpr std::uint32_t ChannelLockedBit = 1u << 1;  // takes values without keys; a folder locks its run
constexpr std::uint32_t ChannelCreateUnlockedBit = 1u << 27;  // declarations only
constexpr std::uint32_t ChannelOffKeyMarkBit = 1u << 28;
constexpr std::uint32_t ChannelOffKeyValueBit = 1u << 29;  // a locked, keyed channel took a value off its keys
constexpr std::uint32_t ChannelMarkedBit = 1u << 31;

// Converts a value between its edited and its stored form (message 1 or 2);
// may rewrite the buffer in place.
using ChannelHandler = void (*)(Channel* channel, int message, std::int16_t valueType, void* value);

using ChannelValuePart = std::variant<std::monostate, ScalarValue, VectorValue, ColourValue>;

// The node header's own id is a temporary object id; `id` below is the
// channel id, unique within one element.
struct Channel : Atlas::ObjectNode {
  std::int32_t id = 0;  // ChannelId: a value channel's id is a multiple of 10
  // Tag of the code that declared the channel (a plug-in's value, null for
  // built-in channels); compared and copied together with the id.
  const void* source = nullptr;
  std::int16_t valueKind = ChannelFolder;
  std::int16_t group = 0;      // key of filter mode 1
  std::int16_t selection = 0;  // key of filter mode 2
  // Index in ChannelNameTable; negative: an editable entry this channel owns.
  std::int16_t nameIndex = 0;
  std::uint32_t flags = 0;
  Element* element = nullptr;
  ChannelHandler handler = nullptr;
  Channel* parent = nullptr;  // the folder the channel belongs to
  // Derived from the parent links by Channel_ResetRefCounts.
  std::int32_t childCount = 0;
  std::int32_t descendantCount = 0;  // the length of the run that follows
  std::int32_t depth = 0;
  ChannelValuePart value;  // empty for folders
};

// The creation request of Channel_Create.
struct ChannelDeclaration {
  std::int16_t valueKind = ChannelFolder;
  std::int32_t id = 0;
  const void* source = nullptr;
  std::int16_t group = 0;
  std::int16_t selection = 0;
  std::int16_t nameIndex = 0;
  Element* element = nullptr;
  Channel* parent = nullptr;
  std::uint32_t flags = 0;
  std::int32_t speedOn = 0;  // scalar and three components: make the speed curve
  std::int32_t unit = 0;     // scalars only; three components take 5, colours 2
  ChannelHandler handler = nullptr;
  std::int32_t interpolation = CurveLinear;
  std::int16_t valueType = 0;  // for a colour, 3 means no alpha
  // One double, three doubles, or four colour bytes alpha, red, green, blue;
  // null gives 0, the zero vector or opaque white.
  const void* defaultValue = nullptr;
};

inline Channel* Channel_Next(const Channel* channel) {
  return channel ? static_cast<Channel*>(channel->next) : nullptr;
}
inline Channel* Channel_Previous(const Channel* channel) {
  return channel ? static_cast<Channel*>(channel->previous) : nullptr;
}

// The value part of a kind, or null.
ScalarValue* Channel_ScalarPart(Channel* channel);
VectorValue* Channel_VectorPart(Channel* channel);
ColourValue* Channel_ColourPart(Channel* channel);
const ScalarValue* Channel_ScalarPart(const Channel* channel);
const VectorValue* Channel_VectorPart(const Channel* channel);
const ColourValue* Channel_ColourPart(const Channel* channel);

// Records.
Channel* Channel_Create(const ChannelDeclaration& declaration);  // null for an unknown value kind
Channel* Channel_Free(Channel* channel);                          // answers null
// Closes the key channel dialog on it, drops it from the path window,
// releases an editable name and frees it; answers null.  Unlinking is the
// caller's.
Channel* Channel_Delete(Channel* channel);
// Deletes a folder's run (and the folder itself with the flag), unlinking
// each; answers the new head.
Channel* Channel_DeleteChildren(Channel* head, Channel* folder, bool withFolder);
Channel* ChannelList_Free(Channel* head);     // Channel_Delete on every channel; answers null
Channel* ChannelList_FreeAll(Channel* head);  // Channel_Free on every channel; answers null
// Detaches the channel with that id and its run from the element's list and
// frees them; the caller recounts the list.
void Channel_DeleteGroup(Element* element, std::int32_t id);

// Lookup.
Channel* Channel_FindById(Channel* start, std::int32_t id);
Channel* Channel_Nth(Channel* channel, std::int32_t n);  // n <= 0: the channel itself

// The one global filter of filtered walks; walks cannot be nested.
// Mode 0 none, 1 by group number, 2 by selection number, 3 started after a
// head.  A value v > 0 matches n == v, v < 0 matches n <= -v, 0 matches all.
struct ChannelFilter {
  std::int16_t mode = 0;
  std::int16_t value = 0;
};
ChannelFilter Channel_CurrentFilter();
Channel* Channel_ClearFilter(Channel* head);
Channel* Channel_SetFilter(Channel* head, std::int16_t value);
Channel* Channel_SetSelectionFilter(Channel* head, std::int16_t value);
Channel* Channel_FirstFiltered(Channel* head);
Channel* Channel_NextFiltered(Channel* channel);

// Splicing.
Channel* ChannelList_Append(Channel* head, Channel* chain, Channel* after);
Channel* ChannelList_MoveBlock(Channel* head, Channel* channel);
// Rebuilds childCount, descendantCount and depth; true when the parent links
// form a cycle (the counts are then incomplete).
bool Channel_ResetRefCounts(Channel* head);
// The last channel of the run of a channel (the channel itself when it has
// no sub-channels), found through the parent links.
Channel* Channel_RunEnd(Channel* channel);
// Whether `ancestor` is a proper ancestor of the channel.
bool Channel_HasAncestor(const Channel* channel, const Channel* ancestor);
// Where a new channel under `parent` goes: after `after` when that keeps
// every folder's run unbroken (after the run of the child of `parent` that
// holds it, or right after `parent` itself), else at the end of the parent's
// run; without a parent at the end of the top level.  Null: at the head of an
// empty list.
Channel* Channel_InsertionPoint(Channel* head, Channel* parent, Channel* after);

// Curves by component: head + 1 the speed curve, + 2 .. + 4 the X, Y, Z
// curves (the value curve of a scalar), colours + 2 alpha, + 3 .. + 5 red,
// green, blue.
std::int16_t Channel_GetValueKind(const Channel* channel);
CurveBlock* Channel_GetMainCurve(Channel* channel);
const CurveBlock* Channel_GetMainCurve(const Channel* channel);
CurveBlock* Channel_GetSpeedCurve(Channel* channel);
CurveBlock* Channel_GetCurve(Channel* channel, int component);
CurveBlock* Channel_FindComponentCurve(Channel* start, std::int32_t componentId);

void Channel_CallHandler(Channel* channel, int message, std::int16_t valueType, void* value);

// Copies.
void Channel_CopyCurve(const Channel* source, Channel* target);
Channel* ChannelList_CopyInto(Channel* source, Channel* target, Element* element);
bool ChannelList_Equal(const Channel* a, const Channel* b);
void ChannelList_CopyIds(const Channel* source, Channel* target);

std::int32_t Channel_NextFreeId(const Channel* head, std::int32_t base);
bool Channel_IsEditable(const Channel* channel);

// The names of channels: the fixed entries of string list 26000, texts
// interned later, and editable entries one channel owns each.
constexpr int ChannelNameListId = 26000;
StringTable& ChannelNameTable();
// Start-up: (re)builds the table from the open resource files.
void ChannelNameTable_Build();
