// Channel records: creation from a declaration, freeing and deleting, the
// curves of each component, the lock test and the table of channel names.
#include <cstring>
#include <memory>

#include "animator/channels/channel.h"
#include "animator/channels/channel_prefs.h"
#include "animator/channels/channel_scene.h"
#include "animator/channels/channel_windows.h"
#include "base/string_lists.h"

// The part accessors answer null both for no channel and for a channel of another kind, so callers
// can test the kind by trying each part. The pointer leads into the channel and ends with it.
ScalarValue* Channel_ScalarPart(Channel* channel) {
  return channel ? std::get_if<ScalarValue>(&channel->value) : nullptr;
}
VectorValue* Channel_VectorPart(Channel* channel) {
  return channel ? std::get_if<VectorValue>(&channel->value) : nullptr;
}
ColourValue* Channel_ColourPart(Channel* channel) {
  return channel ? std::get_if<ColourValue>(&channel->value) : nullptr;
}
const ScalarValue* Channel_ScalarPart(const Channel* channel) {
  return channel ? std::get_if<ScalarValue>(&channel->value) : nullptr;
}
const VectorValue* Channel_VectorPart(const Channel* channel) {
  return channel ? std::get_if<VectorValue>(&channel->value) : nullptr;
}
const ColourValue* Channel_ColourPart(const Channel* channel) {
  return channel ? std::get_if<ColourValue>(&channel->value) : nullptr;
}

// Answers null for an unknown value kind before anything is allocated. The new channel belongs to
// the caller: it is in no list yet, and setting its parent changes no counters.
Channel* Channel_Create(const ChannelDeclaration& d) {
  if (d.valueKind != ChannelFolder && d.valueKind != ChannelScalar && d.valueKind != ChannelThree &&
      d.valueKind != ChannelColour)
    return nullptr;
  // ChannelCreateUnlockedBit is a request to this function and is not stored. It only keeps the
  // preference from adding a lock; a ChannelLockedBit already in the declaration stays.
  std::uint32_t flags = d.flags;
  if (flags & ChannelCreateUnlockedBit)
    flags &= ~ChannelCreateUnlockedBit;
  else if (!AnimationPrefs().newChannelsUnlocked)
    flags |= ChannelLockedBit;

  // Held by a unique_ptr until the end, so an exception while the value part is set up frees the
  // record.
  auto channel = std::make_unique<Channel>();
  Atlas::ObjectNodeInit(channel.get(), 0, 0);
  channel->id = d.id;
  channel->source = d.source;
  channel->valueKind = d.valueKind;
  channel->group = d.group;
  channel->selection = d.selection;
  channel->nameIndex = d.nameIndex;
  channel->flags = flags;
  channel->element = d.element;
  channel->handler = d.handler;
  channel->parent = d.parent;
  // The default value is read bytewise: callers hand in whatever buffer holds it.
  switch (d.valueKind) {
    case ChannelScalar: {
      double value = 0;
      if (d.defaultValue) std::memcpy(&value, d.defaultValue, sizeof value);
      ScalarValue_Init(&channel->value.emplace<ScalarValue>(), value, std::uint32_t(d.speedOn), d.interpolation,
                       d.unit);
      break;
    }
    case ChannelThree: {
      Atlas::Vector3 value;
      if (d.defaultValue) std::memcpy(&value, d.defaultValue, 3 * sizeof(double));
      VectorValue_Init(&channel->value.emplace<VectorValue>(), value, std::uint32_t(d.speedOn), d.interpolation);
      break;
    }
    case ChannelColour: {
      Atlas::ColorARGB colour;  // opaque white
      if (d.defaultValue) std::memcpy(&colour, d.defaultValue, 4);
      ColourValue& part = channel->value.emplace<ColourValue>();
      // A colour has no speed curve, hence the fixed 0 where the other kinds pass speedOn.
      ColourValue_Init(&part, colour, 0, d.interpolation);
      // Must follow the init call, which sets up the whole part.
      if (d.valueType == ValueTypeOpaqueColour) part.alphaOn = 0;
      break;
    }
    default:
      break;
  }
  return channel.release();
}

// Does not unlink, so the caller must have taken the channel out of its list or be freeing the
// whole list. The null answer lets a caller clear its pointer in the same statement.
Channel* Channel_Free(Channel* channel) {
  if (!channel) return nullptr;
  // Every way a channel goes ends here; a pending re-evaluation must not
  // outlive it.
  Channel_Scene().ChannelFreed(channel);
  if (ScalarValue* s = Channel_ScalarPart(channel)) ScalarValue_Free(s);
  if (VectorValue* v = Channel_VectorPart(channel)) VectorValue_Free(v);
  if (ColourValue* c = Channel_ColourPart(channel)) ColourValue_Free(c);
  delete channel;
  return nullptr;
}

namespace {

// What deleting a channel tells the windows that may show it, and the
// release of its editable name.
void Release(Channel* channel) {
  // Without installed windows there is nothing to tell, but the name below is still released.
  if (ChannelWindowServices* windows = ChannelWindows::Get()) {
    if (windows->KeyChannelDialog_Shows(channel)) windows->KeyChannelDialog_Close();
    windows->PathWindow_RemoveChannel(channel);
  }
  // A negative index marks an editable name owned by the channel; other indices leave the table
  // alone.
  if (channel->nameIndex < 0) ChannelNameTable().FreeEditable(channel->nameIndex);
}

}  // namespace

// Adds the notice to the windows and the release of the name to Channel_Free. The channel has to
// be unlinked first, as Channel_DeleteChildren does.
Channel* Channel_Delete(Channel* channel) {
  if (!channel) return nullptr;
  Release(channel);
  return Channel_Free(channel);
}

// Runs in two passes, so the windows are told about each channel while the whole chain still
// exists.
Channel* ChannelList_Free(Channel* head) {
  for (Channel* c = head; c; c = Channel_Next(c)) Release(c);
  return ChannelList_FreeAll(head);
}

// Frees the records without telling the windows or releasing editable names; ChannelList_Free does
// that first.
Channel* ChannelList_FreeAll(Channel* head) {
  while (head) {
    // Read before the free, which destroys the link.
    Channel* next = Channel_Next(head);
    Channel_Free(head);
    head = next;
  }
  return nullptr;
}

std::int16_t Channel_GetValueKind(const Channel* channel) { return channel ? channel->valueKind : 0; }

// The main curve is the value of a scalar, x of a vector and red of a colour; a folder has none.
CurveBlock* Channel_GetMainCurve(Channel* channel) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) return &s->valueCurve;
  if (VectorValue* v = Channel_VectorPart(channel)) return &v->xCurve;
  if (ColourValue* c = Channel_ColourPart(channel)) return &c->redCurve;
  return nullptr;
}

const CurveBlock* Channel_GetMainCurve(const Channel* channel) {
  // The cast only shares the lookup above, which changes nothing in the channel.
  return Channel_GetMainCurve(const_cast<Channel*>(channel));
}

// Answers the curve even while speedOn is off, unlike component 1 of Channel_GetCurve.
CurveBlock* Channel_GetSpeedCurve(Channel* channel) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) return &s->speedCurve;
  if (VectorValue* v = Channel_VectorPart(channel)) return &v->speedCurve;
  return nullptr;
}

// Components without a case of their own fall back to the main curve, so component 1 of a colour
// gives red. Only a speed curve that is switched off, a folder or a null channel gives null.
CurveBlock* Channel_GetCurve(Channel* channel, int component) {
  if (ScalarValue* s = Channel_ScalarPart(channel)) {
    if (component == 1) return s->speedOn ? &s->speedCurve : nullptr;
    return &s->valueCurve;
  }
  if (VectorValue* v = Channel_VectorPart(channel)) {
    switch (component) {
      case 1: return v->speedOn ? &v->speedCurve : nullptr;
      case 3: return &v->yCurve;
      case 4: return &v->zCurve;
      default: return &v->xCurve;
    }
  }
  if (ColourValue* c = Channel_ColourPart(channel)) {
    switch (component) {
      case 2: return &c->alphaCurve;
      case 4: return &c->greenCurve;
      case 5: return &c->blueCurve;
      default: return &c->redCurve;
    }
  }
  return nullptr;
}

// Splits an id into channel and component: 123 looks for channel 120 and answers component 3, the
// y curve of a vector. A missing channel passes through Channel_GetCurve as null.
CurveBlock* Channel_FindComponentCurve(Channel* start, std::int32_t componentId) {
  const std::int32_t digit = componentId % 10;
  return Channel_GetCurve(Channel_FindById(start, componentId - digit), digit);
}

void Channel_CallHandler(Channel* channel, int message, std::int16_t valueType, void* value) {
  if (channel && channel->handler) channel->handler(channel, message, valueType, value);
}

void Channel_CopyCurve(const Channel* source, Channel* target) {
  // Equal kinds guarantee that the target has the same part as the source, so the target parts
  // below are not null. Copying a channel onto itself is left out.
  if (!source || !target || source == target || source->valueKind != target->valueKind) return;
  if (const ScalarValue* s = Channel_ScalarPart(source)) ScalarValue_Copy(s, Channel_ScalarPart(target));
  if (const VectorValue* v = Channel_VectorPart(source)) VectorValue_Copy(v, Channel_VectorPart(target));
  if (const ColourValue* c = Channel_ColourPart(source)) ColourValue_Copy(c, Channel_ColourPart(target));
}

// Three locks are asked in turn: the channel and the folders above it, its element, and the
// preference that covers all channels. One of them is enough to refuse the edit.
bool Channel_IsEditable(const Channel* channel) {
  if (!channel) return false;
  // A folder locks its run; the walk is bounded in case the links loop.
  int steps = 0;
  for (const Channel* c = channel; c && steps < 65536; c = c->parent, ++steps)
    if (c->flags & ChannelLockedBit) return false;
  if (Channel_Scene().AnimationLocked(channel->element)) return false;
  return !AnimationPrefs().allChannelsLocked;
}

namespace {

std::unique_ptr<StringTable>& NameTable() {
  static std::unique_ptr<StringTable> table;
  return table;
}

}  // namespace

// Builds the table on first use, so no start-up call is needed before a name is read.
StringTable& ChannelNameTable() {
  if (!NameTable()) ChannelNameTable_Build();
  return *NameTable();
}

// A repeated call replaces the table and destroys the old one, so references from earlier
// ChannelNameTable calls must not be kept across it.
void ChannelNameTable_Build() { NameTable() = std::make_unique<StringTable>(ChannelNameListId); }
