/*
 * Carries channels, curves and keys between memory and a stream, with one routine per structure
 * serving reading, writing and skipping, so that the field order is stated once. A channel list
 * passes each channel's header on to its value part, that to its curves, and a curve to its keys
 * and frame table. The stream holds no lengths to resynchronise by: kinds, types, flags and counts
 * read earlier decide what is read next, so a skip must read them too. Lists and channels being
 * read are built aside and handed over only when complete. Separate routines name a curve or key
 * by its element's place in the scene instead of by pointer.
 */
#include "animator/files/channel_transfer.h"

#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"
#include "base/string_lists.h"

using Atlas::Strm_Stream;

namespace {

// Only the low twelve bits of a key's flags are written; a key read back has its whole flag word
// replaced by the stored one.
constexpr std::uint32_t kKeyFlagsCarried = 0xFFF;
// Cleared from the written copy of the flags, so the channel in memory keeps these two bits.
constexpr std::uint32_t kChannelFlagsDropped = 1u << 29 | 1u << 31;
// Two 32-bit words and a double, 4 + 4 + 8. It must match what TransferFrameEntry moves, since
// skipping a table and checking its size both rely on it.
constexpr std::size_t kFrameEntryBytes = 16;

bool Reading(int mode) { return TransferModeOf(mode) == kTransferRead; }
bool Writing(int mode) { return TransferModeOf(mode) == kTransferWrite; }

void TransferThreeFloats(Strm_Stream& s, CurveKey* k, int mode) {
  TransferFloat(s, &k->tension, mode);
  TransferFloat(s, &k->continuity, mode);
  TransferFloat(s, &k->bias, mode);
}

// The curve type alone decides which fields follow a key's time, and nothing in the stream marks
// their end. The type given here must therefore be the one the key was written with, or every
// later field is read from the wrong place. The weighted Bezier type is the one Bezier layout
// without the three leading floats.
void TransferKeyTail(Strm_Stream& s, CurveKey* k, int type, int mode) {
  switch (type) {
    case CurveLinear:
    case CurveSpline:
      TransferThreeFloats(s, k, mode);
      break;
    case CurveTCB:
      TransferThreeFloats(s, k, mode);
      TransferInt32(s, &k->tangentFlags, mode);
      break;
    case CurveHermite:
      TransferThreeFloats(s, k, mode);
      TransferDouble(s, &k->outTangent, mode);
      TransferDouble(s, &k->inTangent, mode);
      break;
    case CurveBezier:
      TransferThreeFloats(s, k, mode);
      TransferDouble(s, &k->outAngle, mode);
      TransferDouble(s, &k->inAngle, mode);
      TransferInt32(s, &k->tangentFlags, mode);
      break;
    case CurveWeightedBezier:
      TransferDouble(s, &k->outAngle, mode);
      TransferDouble(s, &k->inAngle, mode);
      TransferDouble(s, &k->outWeight, mode);
      TransferDouble(s, &k->inWeight, mode);
      TransferInt32(s, &k->tangentFlags, mode);
      break;
    case CurveSpeed:
      TransferFloat(s, &k->speed, mode);
      TransferDouble(s, &k->tolerance, mode);
      TransferFloat(s, &k->acceleration, mode);
      break;
    default:  // step and unknown types keep nothing
      break;
  }
}

// Raises, before anything is allocated, when the stream cannot hold n items.
void RequireBytes(Strm_Stream& s, std::int64_t count, std::size_t itemBytes) {
  // The sign is tested first because a negative count would turn into a huge unsigned one. Three
  // frame entries, for example, need 48 bytes left in the stream.
  if (count < 0 || std::uint64_t(count) * itemBytes > Atlas::Strm_BytesLeft(s)) throw Atlas::FS_EndOfDataX();
}

// The curves of a value part in their carried order.
struct PartCurves {
  // Borrowed pointers into the channel's value part. Four is the most a part yields: three axes
  // and a speed curve, or red, green, blue and alpha.
  CurveBlock* curves[4] = {};
  int count = 0;
};

}  // namespace

// Without a key the fields go through a scratch key, so the stream still moves on by exactly one
// key of this type.
void TransferKey(Strm_Stream& s, CurveKey* key, int type, int mode) {
  CurveKey scratch;
  CurveKey* k = key ? key : &scratch;
  std::uint32_t flags = k->flags & kKeyFlagsCarried;
  // A key with the second selection bit is written as not selected at all: both bits are taken out
  // of the copy, not out of the key.
  if (flags & KeySelected2Bit) flags &= ~(KeySelectedBit | KeySelected2Bit);
  TransferInt32(s, &flags, mode);
  TransferDouble(s, &k->value, mode);
  TransferDouble(s, &k->time, mode);
  TransferKeyTail(s, k, type, mode);
  if (Reading(mode)) k->flags = flags;
}

// The current key is carried as a position counted from 1, with 0 for none: if the second of three
// keys is current, the words are 2 and 3. Reading appends to the curve and does not clear it, so
// the curve must come in empty, as TransferCurve sees to with its reset.
void TransferKeyList(Strm_Stream& s, CurveBlock* curve, int mode) {
  if (Writing(mode)) {
    std::int32_t current = 0, count = 0;
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
      ++count;
      if (k == curve->currentKey) current = count;
    }
    TransferInt32(s, &current, mode);
    TransferInt32(s, &count, mode);
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) TransferKey(s, k, curve->type, mode);
    return;
  }
  // Both words are read even when skipping, since the count says how many keys to pass over.
  std::int32_t current = 0, count = 0;
  TransferInt32(s, &current, kTransferRead);
  TransferInt32(s, &count, kTransferRead);
  if (!Reading(mode)) {
    for (std::int32_t i = 0; i < count; ++i) TransferKey(s, nullptr, curve->type, mode);
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    CurveKey* key = Key_Create(0, 0, curve->type);
    if (!key) {
      // No key could be made, so its bytes are passed over and the rest of the list stays in step;
      // the curve ends up shorter than the stored count.
      TransferKey(s, nullptr, curve->type, kTransferSkip);
      continue;
    }
    try {
      TransferKey(s, key, curve->type, mode);
    } catch (...) {
      // The key belongs to no curve until it is appended, so a failed read must free it here.
      delete key;
      throw;
    }
    Curve_AppendKey(curve, key);
  }
  // The count of keys actually appended decides, not the stored one. A position of 0, or one at
  // which no key is found, makes the last key current.
  if (curve->count >= 2) {
    CurveKey* at = current >= 1 ? Curve_KeyAt(curve, current) : nullptr;
    curve->currentKey = at ? at : KeyList_Last(curve->firstKey);
  } else {
    Curve_SettleSingleKey(curve);
  }
}

void TransferFrameEntry(Strm_Stream& s, FrameEntry* entry, int mode) {
  FrameEntry scratch;
  FrameEntry* e = entry ? entry : &scratch;
  TransferInt32(s, &e->flags, mode);
  TransferInt32(s, &e->frame, mode);
  TransferDouble(s, &e->value, mode);
}

// A count of zero stands for no table, and nothing follows it. The count is read even in a skip,
// because it gives the length to pass over.
void TransferFrameTable(Strm_Stream& s, CurveBlock* curve, int mode) {
  std::int32_t count = curve->frameTable ? std::int32_t(curve->frameTable->size()) : 0;
  TransferInt32(s, &count, Writing(mode) ? mode : kTransferRead);
  if (count <= 0) return;
  if (Writing(mode)) {
    for (FrameEntry& e : *curve->frameTable) TransferFrameEntry(s, &e, mode);
    return;
  }
  // Checked before the table is allocated, so a damaged count cannot ask for more memory than the
  // stream has entries to fill.
  RequireBytes(s, count, kFrameEntryBytes);
  if (!Reading(mode)) {
    Atlas::StreamSkip(s, std::int32_t(count * kFrameEntryBytes));
    return;
  }
  FrameTable* table = nullptr;
  // Failing to get the table is not an error of the stream: the entries are skipped and the curve
  // is read on without them.
  try {
    table = Curve_FrameTableAlloc(curve, count);
  } catch (const std::exception&) {
    table = nullptr;
  }
  if (!table) {
    Atlas::StreamSkip(s, std::int32_t(count * kFrameEntryBytes));
    return;
  }
  for (FrameEntry& e : *table) TransferFrameEntry(s, &e, mode);
}

// Reading resets the curve first and fills it in place, so an exception halfway leaves it partly
// read; the caller has to discard it. Skipping leaves the given curve as it was.
void TransferCurve(Strm_Stream& s, CurveBlock* curve, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m != kTransferRead && m != kTransferWrite && m != kTransferSkip) return;
  if (m == kTransferRead) Curve_Reset(curve);
  std::int16_t type = curve->type, unit = curve->unit;
  // The key list carries the real count; the word only tells a list from a
  // constant.
  std::int16_t count = std::int16_t(curve->count > 0x7FFF ? 0x7FFF : curve->count);
  // Skipping still reads the words that tell what follows.
  const int headMode = m == kTransferSkip ? kTransferRead : mode;
  TransferUInt16(s, &type, headMode);
  TransferUInt16(s, &unit, headMode);
  TransferUInt16(s, &count, headMode);
  // The type has to be in the curve before its keys are read, because TransferKeyList takes the
  // key layout from there.
  if (m == kTransferRead) {
    curve->type = type;
    curve->unit = unit;
  }
  // Fewer than two keys are stored as a constant alone. The cap on the count matters here: 40000
  // keys are written as 32767, while a plain 16-bit cast would give -25536 and be taken for a
  // constant.
  if (count < 2) {
    double constant = curve->constant;
    TransferDouble(s, &constant, mode);
    if (m == kTransferRead) curve->constant = constant;
  } else {
    // When skipping, the key layout must follow the type just read, not that of the caller's
    // curve, so a scratch curve carries it.
    CurveBlock scratch;
    scratch.type = type;
    TransferKeyList(s, m == kTransferSkip ? &scratch : curve, mode);
  }
  if (m == kTransferSkip) {
    CurveBlock scratch;
    TransferFrameTable(s, &scratch, mode);
  } else {
    TransferFrameTable(s, curve, mode);
  }
  std::uint32_t before = curve->before, after = curve->after;
  double start = curve->startTime, end = curve->endTime;
  TransferInt32(s, &before, mode);
  TransferInt32(s, &after, mode);
  TransferDouble(s, &start, mode);
  TransferDouble(s, &end, mode);
  // The derived time range and segments are rebuilt last, once the keys, the frame table and the
  // stored range are all in place.
  if (m == kTransferRead) {
    curve->before = before;
    curve->after = after;
    curve->startTime = start;
    curve->endTime = end;
    Curve_UpdateTimeRange(curve);
    Curve_RebuildSegments(curve);
  }
}

namespace {

// The order here is the order in the stream. A speed curve counts only while its flag is on,
// whereas the alpha curve is listed whatever its flag says.
PartCurves CurvesOf(Channel* channel) {
  PartCurves p;
  if (ScalarValue* v = Channel_ScalarPart(channel)) {
    p.curves[p.count++] = &v->valueCurve;
    if (v->speedOn) p.curves[p.count++] = &v->speedCurve;
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    p.curves[p.count++] = &v->xCurve;
    p.curves[p.count++] = &v->yCurve;
    p.curves[p.count++] = &v->zCurve;
    if (v->speedOn) p.curves[p.count++] = &v->speedCurve;
  } else if (ColourValue* v = Channel_ColourPart(channel)) {
    p.curves[p.count++] = &v->redCurve;
    p.curves[p.count++] = &v->greenCurve;
    p.curves[p.count++] = &v->blueCurve;
    p.curves[p.count++] = &v->alphaCurve;
  }
  return p;
}

// The flag byte, then the curves the value part holds with it.
template <class ValuePart>
void TransferPart(Strm_Stream& s, Channel* channel, ValuePart* part, std::int32_t ValuePart::*flag, int mode,
                  void (*clearCache)(ValuePart*)) {
  // A channel without this kind of value part moves nothing, not even the flag byte.
  if (!part) return;
  std::uint8_t on = part->*flag ? 1 : 0;
  TransferBool(s, &on, mode);
  if (Reading(mode)) {
    part->*flag = on;
    if (clearCache) clearCache(part);
  }
  // The curves are listed only after the flag has been stored, since the flag decides their
  // number: a vector part read with the flag on takes four curves, otherwise three.
  PartCurves curves = CurvesOf(channel);
  for (int i = 0; i < curves.count; ++i) TransferCurve(s, curves.curves[i], mode);
}

}  // namespace

// Goes through the same curves that are transferred, so a speed curve that is switched off is not
// checked. The first bad key raises KeyIOException and ends the walk.
void RefuseNonFiniteChannelKeys(Channel* head) {
  for (Channel* c = head; c; c = Channel_Next(c)) {
    const PartCurves curves = CurvesOf(c);
    for (int i = 0; i < curves.count; ++i) RefuseNonFiniteKeys(*curves.curves[i]);
  }
}

void TransferScalarCurves(Strm_Stream& s, Channel* channel, int mode) {
  TransferPart(s, channel, Channel_ScalarPart(channel), &ScalarValue::speedOn, mode, &ScalarValue_ClearCache);
}

void TransferVectorCurves(Strm_Stream& s, Channel* channel, int mode) {
  TransferPart(s, channel, Channel_VectorPart(channel), &VectorValue::speedOn, mode, &VectorValue_ClearCache);
}

void TransferColorCurves(Strm_Stream& s, Channel* channel, int mode) {
  // The part type is spelled out because it cannot be deduced from a null function pointer; a
  // colour part has no cache cleared here.
  TransferPart<ColourValue>(s, channel, Channel_ColourPart(channel), &ColourValue::alphaOn, mode, nullptr);
}

namespace {

// The value the channel holds now.  A value stored off its keys (a frame
// entry of the current frame, a locked channel's value) is only there until
// the next evaluation: a channel brought back without it reads 0.
void TransferCurrentValue(Strm_Stream& s, Channel* channel, int mode) {
  if (ScalarValue* v = Channel_ScalarPart(channel)) {
    TransferDouble(s, &v->currentValue, mode);
  } else if (VectorValue* v = Channel_VectorPart(channel)) {
    for (int k = 0; k < 3; ++k) TransferDouble(s, &VectorAxis(v->currentValue, k), mode);
  } else if (ColourValue* v = Channel_ColourPart(channel)) {
    TransferInt32(s, &v->currentColour, mode);
  }
}

// Folders and unknown kinds have no value part and carry nothing after their header. For the
// others the current value follows the curves, so that it is stored after the caches were cleared.
void TransferValuePart(Strm_Stream& s, Channel* channel, int mode) {
  switch (channel->valueKind) {
    case ChannelScalar: TransferScalarCurves(s, channel, mode); break;
    case ChannelThree: TransferVectorCurves(s, channel, mode); break;
    case ChannelColour: TransferColorCurves(s, channel, mode); break;
    default: return;
  }
  TransferCurrentValue(s, channel, mode);
}

// May return null, for instance for a kind read from a damaged stream; the callers test for it.
Channel* NewChannelOfKind(std::int16_t valueKind) {
  ChannelDeclaration d;
  d.valueKind = valueKind;
  return Channel_Create(d);
}

}  // namespace

// In a read, a null channel pointer asks for a new channel, and a given channel is filled in
// place. The pointer is set only after everything was read, so a failure hands the caller no
// half-made channel, though a given channel may already have its new header.
void TransferChannel(Strm_Stream& s, Channel** channel, Channel* list, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    Channel* c = *channel;
    std::int32_t id = c->id;
    // The declaring code's tag is a pointer of this very program.
    std::uint64_t source = reinterpret_cast<std::uintptr_t>(c->source);
    std::int16_t valueKind = c->valueKind, group = c->group, selection = c->selection, nameIndex = c->nameIndex;
    std::uint32_t flags = c->flags & ~kChannelFlagsDropped;
    // The parent travels as an id, with 0 for none, and is looked up again in the list passed to
    // the reading call.
    std::int32_t parentId = c->parent ? c->parent->id : 0;
    FWStr<255> name;
    // The text is written for every channel, including those whose name index is not negative, so
    // the header has the same fields either way.
    ChannelNameTable().Get(c->nameIndex, name);
    TransferInt32(s, &id, mode);
    Atlas::Strm_Write64Native(s, source);
    TransferUInt16(s, &valueKind, mode);
    TransferUInt16(s, &group, mode);
    TransferUInt16(s, &selection, mode);
    TransferUInt16(s, &nameIndex, mode);
    TransferInt32(s, &flags, mode);
    TransferInt32(s, &parentId, mode);
    TransferFWString(s, &name, mode);
    TransferValuePart(s, c, mode);
    return;
  }
  if (m != kTransferRead && m != kTransferSkip) return;

  // The header is read in full even for a skip, because the value kind in it decides what follows.
  std::int32_t id = 0, parentId = 0;
  std::uint64_t source = 0;
  std::int16_t valueKind = 0, group = 0, selection = 0, nameIndex = 0;
  std::uint32_t flags = 0;
  FWStr<255> name;
  TransferInt32(s, &id, kTransferRead);
  s.Read(&source, 8);  // native order, as written
  TransferUInt16(s, &valueKind, kTransferRead);
  TransferUInt16(s, &group, kTransferRead);
  TransferUInt16(s, &selection, kTransferRead);
  TransferUInt16(s, &nameIndex, kTransferRead);
  TransferInt32(s, &flags, kTransferRead);
  TransferInt32(s, &parentId, kTransferRead);
  TransferFWString(s, &name, kTransferRead);

  // A skipped channel, or one whose stored kind does not fit the given
  // channel, is read into a scratch channel so the stream stays in step.
  Channel* target = m == kTransferRead ? *channel : nullptr;
  // A channel about to be made always fits, as it is created with the stored kind; a skip never
  // does.
  const bool fits = target ? target->valueKind == valueKind : m == kTransferRead;
  Channel* scratch = nullptr;
  Channel* made = nullptr;  // freed again when its value part cannot be read
  if (!target && m == kTransferRead) {
    target = made = NewChannelOfKind(valueKind);
    if (!target) throw Atlas::Strm_FormatErrorX();
  }
  if (!fits || m == kTransferSkip) {
    scratch = NewChannelOfKind(valueKind);
    if (!scratch && valueKind != ChannelFolder) throw Atlas::Strm_FormatErrorX();
  }
  if (m == kTransferRead) {
    target->id = id;
    target->source = reinterpret_cast<const void*>(std::uintptr_t(source));
    target->group = group;
    target->selection = selection;
    // A negative index denotes an editable name, which the channel gives back before taking
    // another.
    if (target->nameIndex < 0) ChannelNameTable().FreeEditable(target->nameIndex);
    // Stored editable indexes mean nothing in this table, so the text is added anew: if it gets
    // entry 12, the channel's index becomes -12 whatever negative number was stored. An index of
    // zero or more is kept and the text ignored.
    target->nameIndex = nameIndex < 0 ? std::int16_t(-ChannelNameTable().AddEditable(name)) : nameIndex;
    target->flags = flags;
    // The parent is found only if it is already in the list, so parents must come before their
    // children in the stream.
    target->parent = list && parentId ? Channel_FindById(list, parentId) : nullptr;
  }
  Channel* valueTarget = scratch ? scratch : target;
  try {
    // A skip reads here too, into the scratch channel: the flag byte settles how many curves
    // follow, and only a read stores it in the value part.
    if (valueTarget) TransferValuePart(s, valueTarget, kTransferRead);
  } catch (...) {
    if (scratch) Channel_Free(scratch);
    if (made) Channel_Delete(made);
    throw;
  }
  if (scratch) Channel_Free(scratch);
  if (made) *channel = made;
}

void TransferChannelList(Strm_Stream& s, Element* element, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m == kTransferWrite) {
    Channel* head = Element_GetChannels(element);
    std::int32_t count = 0;
    for (Channel* c = head; c; c = Channel_Next(c)) ++count;
    TransferInt32(s, &count, mode);
    // Writing does not change the pointer it is given, so the loop's own cursor can be passed.
    for (Channel* c = head; c; c = Channel_Next(c)) TransferChannel(s, &c, head, mode);
    return;
  }
  if (m != kTransferRead && m != kTransferSkip) return;
  std::int32_t count = 0;
  TransferInt32(s, &count, kTransferRead);
  Channel* head = nullptr;
  Channel* last = nullptr;
  // The new list grows apart from the element, so a failure frees just the channels read so far
  // and the element keeps its old list.
  try {
    for (std::int32_t i = 0; i < count; ++i) {
      Channel* c = nullptr;
      if (m == kTransferSkip) {
        TransferChannel(s, &c, nullptr, kTransferSkip);
        continue;
      }
      // The list built so far serves for the parent lookup, which ties each channel to its new
      // parent and not to one in the element's old list.
      TransferChannel(s, &c, head, kTransferRead);
      c->element = element;
      head = ChannelList_Append(head, c, last);
      last = c;
    }
  } catch (...) {
    ChannelList_Free(head);
    throw;
  }
  if (m == kTransferSkip) return;
  // The old channels go only now that the whole list has been read. Pointers held elsewhere to
  // them or to their curves and keys are invalid from here on.
  ChannelList_Free(Element_GetChannels(element));
  Element_SetChannels(element, head);
  Channel_ResetRefCounts(head);
  Element_DeriveTransformModes(element);
}

namespace {

// An element is named by its kind and its position within that kind, counted from 1; 0 stands for
// none. The third element of its kind is stored as 3 and read back as whichever element is third
// in the scene at that time.
void TransferElementPlace(Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId, int mode) {
  std::int32_t position = Writing(mode) && *element ? Element_IndexInKind(*element) : 0;
  TransferUInt16(s, kind, mode);
  TransferInt32(s, &position, mode);
  TransferInt32(s, channelId, mode);
  if (Reading(mode)) *element = position > 0 ? Element_NthOfKind(*kind, position) : nullptr;
}

CurveBlock* CurveOf(Element* element, std::int32_t channelId) {
  return element ? Channel_FindComponentCurve(Element_GetChannels(element), channelId) : nullptr;
}

}  // namespace

// All words are carried even without a key, so the record has a fixed length. Reading leaves the
// key null when none was named, when the element or curve is gone, or when no key of the curve has
// the stored id.
void TransferKeyRef(Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId, CurveKey** key,
                    int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m != kTransferRead && m != kTransferWrite && m != kTransferSkip) return;
  TransferElementPlace(s, kind, element, channelId, mode);
  // A word of its own tells no key from a key whose id is 0.
  std::uint16_t named = Writing(mode) && *key ? 1 : 0;
  std::int32_t keyId = Writing(mode) && *key ? (*key)->id : 0;
  TransferUInt16(s, &named, mode);
  TransferInt32(s, &keyId, mode);
  if (!Reading(mode)) return;
  *key = nullptr;
  if (named != 1) return;
  if (CurveBlock* curve = CurveOf(*element, *channelId))
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k))
      if (k->id == keyId) {
        *key = k;
        break;
      }
}

// Overwrites the values of an existing curve without making or removing keys. Neither type nor key
// count is stored, so the curve must have the same type and number of keys when read as when
// written. Without a curve only the place is transferred.
void TransferCurveValues(Strm_Stream& s, std::int16_t* kind, Element** element, std::int32_t* channelId, int mode) {
  const std::int16_t m = TransferModeOf(mode);
  if (m != kTransferRead && m != kTransferWrite) return;
  TransferElementPlace(s, kind, element, channelId, mode);
  CurveBlock* curve = CurveOf(*element, *channelId);
  if (!curve) return;
  TransferDouble(s, &curve->constant, mode);
  // Same rule as for whole curves: below two keys the constant stands alone.
  if (curve->count >= 2)
    for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) TransferKey(s, k, curve->type, mode);
  TransferDouble(s, &curve->startTime, mode);
  TransferDouble(s, &curve->endTime, mode);
  // Key times and values have changed in place, so the segments computed from the old ones must be
  // rebuilt.
  if (Reading(mode)) Curve_RebuildSegments(curve);
}
