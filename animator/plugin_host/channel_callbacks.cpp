/*
 * Answers the host callbacks through which a plug-in adds, reads, writes, renames and deletes the
 * channels of an element and their keys. Each callback opens its parameter block, which also
 * yields the plug-in instance, and most then look up a channel by id. Incoming values pass through
 * TakeValue, or through EvaluateText when they are text, into a ChannelValue; outgoing ones pass
 * through GiveValue into the instance's single value slot, which the next read overwrites.
 * Structural changes are also noted in the instance's state flags, and key edits are followed by a
 * retiming of the channel.
 */
#include "animator/plugin_host/channel_callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/custom_channels.h"
#include "animator/scene/layout_services.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/dirty_channels.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/fw_string.h"
#include "base/number_format.h"
#include "base/string_lists.h"

namespace {

// A value in the channel's representation.
struct ChannelValue {
  // Selects which of the members below holds the value; the others keep their defaults.
  std::int16_t valueType = ValueTypeNone;
  double scalar = 0;
  double three[3] = {};
  std::uint8_t colour[4] = {};  // alpha, red, green, blue
  // The pointer leads into this object, so it holds only as long as the value does. Null while no
  // type has been set.
  const void* Data() const {
    switch (valueType) {
      case ValueTypeDouble: return &scalar;
      case ValueTypeThree: return three;
      case ValueTypeColour: return colour;
      default: return nullptr;
    }
  }
};

// A null element gives a null channel, so callers can pass on a failed object lookup and test just
// the channel.
Channel* ChannelOf(Element* element, std::int32_t id) {
  return element ? Channel_FindById(Element_GetChannels(element), id) : nullptr;
}

// Separates a malformed request from a mismatch: an unknown type is answered as a bad record, a
// known one that does not fit the channel as a value type error.
bool KnownType(std::uint32_t type) {
  switch (type) {
    case kValueREAL: case kValueUREL: case kValueSINT: case kValueUINT: case kValueBOOL:
    case kValueCORD: case kValueARGB: case kValueCRGB: case kValueLABL: case kValueLEND:
    case kValueAHSV: case kValueCHSV: case kValuePSTR:
      return true;
    default:
      return false;
  }
}

bool IsScalarType(std::uint32_t type) {
  return type == kValueREAL || type == kValueUREL || type == kValueSINT || type == kValueUINT || type == kValueBOOL;
}

// Floored and kept in the 32-bit range a plug-in's integer holds.
double IntegerValue(double v) {
  // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
  // Otherwise -2.5 gives -3 and 1e12 gives 2147483647.
  if (std::isnan(v)) return 0;
  return std::clamp(std::floor(v), double(std::numeric_limits<std::int32_t>::min()),
                    double(std::numeric_limits<std::int32_t>::max()));
}

// Fills the detail text of a type error: parameter 0 is the channel's name, 1 its id, 2 the
// four-character code of the type, 3 the word for the channel's kind.
void MismatchDetail(Channel* channel, std::uint32_t type) {
  FWDynamicString detail;
  detail.SetFromStringList(kPlugInContextList, 19);
  FWStr<255> name;
  ChannelNameTable().Get(channel->nameIndex, name);
  const int kindItem = channel->valueKind == ChannelScalar ? 15
                       : channel->valueKind == ChannelThree ? 16
                       : channel->valueKind == ChannelColour ? 17
                                                             : 18;
  FWStr<255> kind;
  kind.SetFromStringList(kPlugInContextList, kindItem);
  const std::string code = Atlas::FourCCText(type);
  detail.SubstituteParam(name, 0);
  detail.SubstituteParam(FWStr<31>(std::to_string(channel->id).c_str()), 1);
  detail.SubstituteParam(FWStr<31>(code.c_str()), 2);
  detail.SubstituteParam(kind, 3);
  PlugInSetDetailText(detail);
}

// The plug-in's value as the channel takes it.  `clampNegatives` is false
// for 'SCHN', which takes unsigned values as they stand.
std::int16_t TakeValue(Channel* channel, std::uint32_t type, const void* value, bool clampNegatives,
                       ChannelValue* out) {
  // Text is refused here because it needs an operand; 'SCHK' evaluates it by itself. The two HSV
  // types are known, so they go on to the mismatch at the end.
  if (!KnownType(type) || type == kValuePSTR) return kPlugInBadRecordErr;
  switch (channel->valueKind) {
    case ChannelScalar:
      if (!IsScalarType(type)) break;
      out->valueType = ValueTypeDouble;
      if (type == kValueBOOL) {
        // A missing value counts as true for a boolean, whereas the other scalar types take it as
        // 0.
        out->scalar = !value || *static_cast<const std::uint8_t*>(value) != 0 ? 1 : 0;
      } else if (type == kValueREAL || type == kValueUREL) {
        out->scalar = 0;
        // Copied bytewise, since the plug-in's pointer need not be aligned for a double.
        if (value) std::memcpy(&out->scalar, value, sizeof(double));
      } else {
        std::int32_t i = 0;
        // Signed and unsigned integers are both read as signed 32-bit, which is how an unsigned
        // one can come out negative and meet the clamp below.
        if (value) std::memcpy(&i, value, sizeof i);
        out->scalar = i;
      }
      if (clampNegatives && (type == kValueUREL || type == kValueUINT) && out->scalar < 0) out->scalar = 0;
      return kPlugInNoErr;
    case ChannelThree:
      if (type != kValueCORD) break;
      out->valueType = ValueTypeThree;
      if (value) std::memcpy(out->three, value, sizeof out->three);
      return kPlugInNoErr;
    case ChannelColour: {
      if (type != kValueARGB && type != kValueCRGB) break;
      out->valueType = ValueTypeColour;
      // Without a value the colour is opaque white.
      std::fill(out->colour, out->colour + 4, 255);
      if (value) {
        // Three-component colours are copied in from the second place, behind an alpha preset to
        // full, so both layouts end as alpha, red, green, blue.
        std::uint16_t c[4] = {65535, 0, 0, 0};
        std::memcpy(type == kValueARGB ? c : c + 1, value, (type == kValueARGB ? 4 : 3) * sizeof(std::uint16_t));
        // 257 maps 16 bits onto 8 exactly at both ends: 65535 gives 255 and 32768 gives 127.
        // GiveValue multiplies by the same number, so a byte survives the trip out and back.
        for (int i = 0; i < 4; ++i) out->colour[i] = std::uint8_t(c[i] / 257);
      }
      return kPlugInNoErr;
    }
    default:
      break;
  }
  // Reached when the type is known but does not suit the channel, and for a folder, which takes no
  // value at all.
  MismatchDetail(channel, type);
  return kHostValueTypeErr;
}

// Values are read at the instance's own time, which need not be the project's current one.
ChannelTiming InstanceTime(const PlugInInstance* instance) {
  ChannelTiming timing;
  ChannelTiming_Init(&timing, instance->timeMode, TimingNoStoreBit, instance->frame, instance->time,
                     Time_FrameDuration());
  return timing;
}

// The channel's value in the plug-in's representation, written to the
// instance's value slot.  False for a folder.
bool GiveValue(PlugInInstance* instance, Channel* channel, const ChannelTiming* timing, std::uint32_t* type,
               const void** value) {
  std::uint8_t* slot = instance->channelValue;
  // The size is that of the member, as the local pointer would give only a pointer's size.
  // Clearing first keeps bytes of an earlier, longer value from reaching the plug-in.
  std::memset(slot, 0, sizeof instance->channelValue);
  *value = slot;
  switch (channel->valueKind) {
    case ChannelScalar: {
      double v = 0;
      Channel_Evaluate(channel, timing, ValueTypeDouble, &v);
      switch (Channel_GetUnit(channel)) {
        case 3:
        case 4: {
          *type = Channel_GetUnit(channel) == 3 ? kValueSINT : kValueUINT;
          // Clamped before the floor in IntegerValue, so -0.5 in an unsigned channel reads as 0.
          if (*type == kValueUINT && v < 0) v = 0;
          const std::int32_t i = std::int32_t(IntegerValue(v));
          std::memcpy(slot, &i, sizeof i);
          return true;
        }
        case 5:
        case 6:
          *type = Channel_GetUnit(channel) == 5 ? kValueREAL : kValueUREL;
          if (*type == kValueUREL && v < 0) v = 0;
          std::memcpy(slot, &v, sizeof v);
          return true;
        case 7:
          *type = kValueBOOL;
          // The same threshold is used when 'SCHN' compares a boolean and when ByCurveType stores
          // one, so 0.5 is true in all three.
          slot[0] = v >= 0.5 ? 1 : 0;
          return true;
        // A scalar of another unit is named a real but comes with a null value pointer, and still
        // counts as success. Callers must not take true to mean that there is a value to read.
        default:
          *type = kValueREAL;
          *value = nullptr;
          return true;
      }
    }
    case ChannelThree: {
      double v[3] = {};
      Channel_Evaluate(channel, timing, ValueTypeThree, v);
      *type = kValueCORD;
      std::memcpy(slot, v, sizeof v);
      return true;
    }
    case ChannelColour: {
      std::uint8_t c[4] = {};
      Channel_Evaluate(channel, timing, ValueTypeColour, c);
      const bool alpha = Channel_HasAlpha(channel);
      *type = alpha ? kValueARGB : kValueCRGB;
      std::uint16_t out[4] = {};
      // Without alpha the components move down one place: red lands in the first word and the
      // fourth stays 0. A byte of 128 goes out as 32896.
      const int first = alpha ? 0 : 1;
      for (int i = first; i < 4; ++i) out[i - first] = std::uint16_t(c[i] * 257);
      std::memcpy(slot, out, sizeof out);
      return true;
    }
    default:
      // The type is left as the caller had it, so a caller that reports the mismatch names the
      // type that came in the block.
      return false;
  }
}

// After a key was added: the layout window's rows of the element follow,
// the key bars are redrawn, and the owner is re-evaluated.
void AfterKeyAdded(Element* element, Channel* channel, std::int32_t keysBefore, std::int32_t samplesBefore) {
  Channel_RetimeCurrent(channel);
  // The layout service may be absent; the rest of the update does not depend on it.
  if (LayoutServices* layout = Layout::Get()) layout->Layout_UpdateElement(channel, true);
  // The sample count is looked at only when the number of keys is unchanged, so at most one of the
  // two redraws is posted. The row and geometry changes below are posted in either case.
  if (Channel_MainKeyCount(channel) != keysBefore)
    Element_PostChange(kChangeLayoutRedraw31, nullptr);
  else if (Channel_SampleCount(channel) != samplesBefore)
    Element_PostChange(kChangeLayoutRedraw30, nullptr);
  Element_PostChange(kChangeLayoutRow, nullptr);
  Element_PostChange(kChangeGeometry, element);
  DirtyChannels_AddObject(channel);
}

// With a null channel the answer is for the element alone. Otherwise a lock on the channel itself
// or on one of its descendants makes it read-only.
bool Writable(const Element* element, const Channel* channel) {
  if (Element_FlagBit2(element)) return false;
  if (!channel) return true;
  if (channel->flags & ChannelLockedBit) return false;
  // Every channel of the run that follows it.
  const Channel* c = channel;
  // Descendants follow their folder directly in the channel order, so a count of 3 checks the next
  // three channels. The walk also ends if the list does.
  for (std::int32_t i = 0; i < channel->descendantCount && (c = Channel_Next(c)); ++i)
    if (c->flags & ChannelLockedBit) return false;
  return true;
}

// Zero stands for a type that no channel can be made of: the HSV pair, text and unknown codes.
std::int32_t CustomTypeOf(std::uint32_t type) {
  switch (type) {
    case kValueLABL: return CustomLabel;
    case kValueLEND: return CustomLabelEnd;
    case kValueREAL: return CustomReal;
    case kValueUREL: return CustomUnsignedReal;
    case kValueSINT: return CustomSignedInteger;
    case kValueUINT: return CustomUnsignedInteger;
    case kValueBOOL: return CustomBoolean;
    case kValueCRGB: return CustomRGB;
    case kValueARGB: return CustomARGB;
    case kValueCORD: return CustomCoordinates;
    default: return 0;
  }
}

// 'ACHN' and 'PCHN'.
std::int16_t AddChannel(PlugInInstance* instance, std::int32_t tag, std::uint32_t type, const std::uint8_t* name,
                        const void* defaultValue, std::int32_t after, std::int32_t parent, std::int32_t* newId) {
  *newId = 0;
  // HSV requests succeed without making a channel; the plug-in can tell from the new id, which
  // stays 0.
  if (type == kValueAHSV || type == kValueCHSV) return kPlugInNoErr;
  const std::int32_t custom = CustomTypeOf(type);
  if (custom == 0) return kPlugInBadRecordErr;
  // Defaults in the channel's representation.
  double scalar = 0;
  double three[3] = {};
  std::uint8_t colour[4] = {255, 255, 255, 255};
  // Stays null when the plug-in gave no default, which Channel_AddCustom must be able to tell from
  // a default of zero.
  const void* given = nullptr;
  if (defaultValue) {
    if (IsScalarType(type)) {
      if (type == kValueREAL || type == kValueUREL) {
        std::memcpy(&scalar, defaultValue, sizeof scalar);
      } else if (type == kValueBOOL) {
        scalar = *static_cast<const std::uint8_t*>(defaultValue) ? 1 : 0;
      } else {
        std::int32_t i = 0;
        std::memcpy(&i, defaultValue, sizeof i);
        scalar = i;
      }
      // An unsigned channel never starts below zero: a default of -3 becomes 0.
      if ((type == kValueUREL || type == kValueUINT) && scalar < 0) scalar = 0;
      given = &scalar;
    } else if (type == kValueCORD) {
      std::memcpy(three, defaultValue, sizeof three);
      given = three;
    } else if (type == kValueARGB || type == kValueCRGB) {
      std::uint16_t c[4] = {65535, 0, 0, 0};
      std::memcpy(type == kValueARGB ? c : c + 1, defaultValue, (type == kValueARGB ? 4 : 3) * sizeof(std::uint16_t));
      for (int i = 0; i < 4; ++i) colour[i] = std::uint8_t(c[i] / 257);
      given = colour;
    }
  }
  // The name is a counted string with its length in the first byte. It is cut at an embedded zero
  // as well: length 5 with A, B, 0, C, D gives "AB".
  std::string text(reinterpret_cast<const char*>(name + 1), name[0]);
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  // The plug-in's tag travels in the channel's source pointer and is never dereferenced here;
  // 'GCHN' turns it back into the number.
  const void* source = reinterpret_cast<const void*>(static_cast<std::intptr_t>(tag));
  std::int32_t id = 0;
  try {
    // A folder end closes the open folder and makes no channel. The new id stays 0 and no change
    // is flagged on this path.
    if (type == kValueLEND) {
      CustomChannels_EndFolder();
      return kPlugInNoErr;
    }
    id = Channel_AddCustom(custom, source, text.c_str(), CurveLinear, true, false, given, after, parent);
  } catch (...) {
    return kHostChannelNotCreatedErr;
  }
  if (id == 0) return kHostChannelNotCreatedErr;
  *newId = id;
  // Flagged only once a channel exists, after every failing exit.
  instance->stateFlags |= 1u << kPlugInChannelsChanged;
  return kPlugInNoErr;
}

}  // namespace

std::int16_t PlugInCallbackACHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddChannelBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  // Parent 0 is what sets this apart from 'PCHN', which names a folder.
  return AddChannel(instance, b->tag, b->type, b->name, b->defaultValue, b->after, 0, &b->newId);
}

std::int16_t PlugInCallbackPCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostAddChannelInFolderBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  const std::int16_t answer = AddChannel(instance, b->tag, b->type, b->name, b->defaultValue, b->after, b->parent,
                                         &b->newId);
  // Set whatever the answer was, so a refused or failed addition also marks the channels as
  // changed.
  instance->stateFlags |= 1u << kPlugInChannelsChanged;
  return answer;
}

std::int16_t PlugInCallbackGCHI(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelInfoBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  Channel* channel = ChannelOf(element, b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  const void* ignored = nullptr;
  // The answer for a folder, whose value is not read.
  b->type = kValueLABL;
  if (channel->valueKind != ChannelFolder) {
    const ChannelTiming timing = InstanceTime(instance);
    // Called for the type alone, but it still overwrites the instance's value slot: a pointer
    // obtained from an earlier read now shows this channel's value.
    GiveValue(instance, channel, &timing, &b->type, &ignored);
  }
  b->curveType = channel->valueKind == ChannelScalar ? Channel_GetUnit(channel) : 0;
  b->keyCount = Channel_MainKeyCount(channel);
  b->hasKeys = b->keyCount > 0 ? 1 : 0;
  b->writable = Writable(element, channel) ? 1 : 0;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelValueBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  // Looks in the instance's own element, unlike the callbacks that take an object from the block.
  Channel* channel = ChannelOf(instance->element, b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  b->tag = std::int32_t(reinterpret_cast<std::intptr_t>(channel->source));
  const ChannelTiming timing = InstanceTime(instance);
  if (!GiveValue(instance, channel, &timing, &b->type, &b->value)) {
    MismatchDetail(channel, b->type);
    return kHostValueTypeErr;
  }
  return kPlugInNoErr;
}

// Writes a value only when it differs from what the plug-in would have read at the instance's
// time, so handing back an unchanged value does not touch the channel.
std::int16_t PlugInCallbackSCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelValueBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(instance->element, b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  ChannelValue next;
  if (const std::int16_t taken = TakeValue(channel, b->type, b->value, false, &next)) return taken;
  const ChannelTiming timing = InstanceTime(instance);
  bool differs = false;
  if (next.valueType == ValueTypeDouble) {
    double old = 0;
    Channel_Evaluate(channel, &timing, ValueTypeDouble, &old);
    const int unit = Channel_GetUnit(channel);
    if (unit == 7) {
      // The old value is brought to the form the plug-in saw. A boolean channel holding 0.7 reads
      // as 1, and writing 1 back is no change.
      old = old >= 0.5 ? 1 : 0;
    } else if (b->type == kValueSINT || b->type == kValueUINT) {
      // Likewise for integers: a channel at 2.7 reads as 2, and setting 2 leaves the 2.7 in place
      // instead of losing its fraction.
      old = IntegerValue(unit == 4 && old < 0 ? 0 : old);
    }
    differs = std::fabs(next.scalar - old) > 1e-7;
  } else if (next.valueType == ValueTypeThree) {
    double old[3] = {};
    Channel_Evaluate(channel, &timing, ValueTypeThree, old);
    for (int i = 0; i < 3; ++i) differs = differs || std::fabs(next.three[i] - old[i]) > 1e-7;
  } else {
    std::uint8_t old[4] = {};
    Channel_Evaluate(channel, &timing, ValueTypeColour, old);
    // TakeValue made the missing alpha 255. The channel's own alpha is put back so that it neither
    // counts as a difference nor gets written.
    if (b->type == kValueCRGB && !Channel_HasAlpha(channel)) next.colour[0] = old[0];
    differs = std::memcmp(old, next.colour, 4) != 0;
  }
  // The last argument 0 is what 'SCHK' passes for its mode 1.
  if (differs) Channel_SetValue(channel, next.valueType, next.Data(), 0);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGCHK(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  const std::int32_t mode = b->get.mode;
  const std::int32_t key = b->get.key;
  // Mode 10 reads the value of a key, mode 11 its time. Keys are numbered from 1.
  if (mode != 10 && mode != 11) return kPlugInBadRecordErr;
  if (channel->valueKind == ChannelFolder) {
    MismatchDetail(channel, kValueLABL);
    return kHostValueTypeErr;
  }
  // A key the channel does not have reads nothing.
  if (key < 1 || key > Channel_MainKeyCount(channel)) return kHostNoSuchChannelErr;
  // The time goes out through the same slot as values do, typed as a real.
  if (mode == 11) {
    std::memset(instance->channelValue, 0, sizeof instance->channelValue);
    const double time = Channel_KeyTime(channel, key);
    std::memcpy(instance->channelValue, &time, sizeof time);
    b->type = kValueREAL;
    b->value = instance->channelValue;
    return kPlugInNoErr;
  }
  ChannelTiming timing;
  // Timing mode 1 takes the key number where other modes take a frame, so the evaluation lands on
  // the key itself and not on the instance's time.
  ChannelTiming_Init(&timing, 1, TimingNoStoreBit, key, 0, Time_FrameDuration());
  // The result needs no test, because a folder was turned away above.
  GiveValue(instance, channel, &timing, &b->type, &b->value);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackACHK(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  Channel* channel = ChannelOf(element, b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  ChannelValue value;
  if (const std::int16_t taken = TakeValue(channel, b->type, b->value, true, &value)) return taken;
  // Tested after the value, so a wrong type on a locked channel is reported as the type error.
  if (channel->flags & ChannelLockedBit) return kHostChannelLockedErr;
  // Both counts must be taken before the insertion; AfterKeyAdded compares them with the new ones
  // to choose the redraw.
  const std::int32_t keys = Channel_MainKeyCount(channel), samples = Channel_SampleCount(channel);
  if (!Channel_InsertKey(channel, b->time, value.valueType, value.Data())) return kPlugInMemoryErr;
  AfterKeyAdded(element, channel, keys, samples);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackTINF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostTimeInfoBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  const ProjectTime& p = gProjectTime;
  b->startTime = p.startTime;
  b->currentTime = p.currentTime;
  b->framesPerSecond = p.framesPerSecond;
  b->fields = p.fields ? 1 : 0;
  b->frameCount = Time_FrameCount();
  // The plug-in gets the number of frames skipped between two steps: a step of 3 is given as 2,
  // and modes other than 1 give 0.
  b->frameStep = p.stepMode == 1 ? p.frameStep - 1 : 0;
  // Frames count from 1 in the project and from 0 for the plug-in, so a range of 1 to 90 goes out
  // as 0 to 89.
  b->renderFirst = p.rangeFirst - 1;
  b->renderLast = p.rangeLast - 1;
  return kPlugInNoErr;
}

namespace {

// The plug-in's key selector as the channels' (n > 0 key n, 0 all, -2 the
// selected); 0 for anything else.
bool KeySelector(std::int32_t n, int* out) {
  // On false the output is left untouched, so callers must test the answer before using it; -1,
  // for example, is refused.
  if (n > 0) *out = n;
  else if (n == 0) *out = KeyAll;
  else if (n == -2) *out = KeySelected;
  else return false;
  return true;
}

// Key times strictly increasing: the key list a channel can hold.
bool KeyTimesValid(const Channel* channel) {
  const std::int32_t count = Channel_MainKeyCount(channel);
  // Written as a negated comparison so that NaN fails as well as equal times. A channel with no
  // key or one key passes.
  for (std::int32_t n = 2; n <= count; ++n)
    if (!(Channel_KeyTime(channel, n) > Channel_KeyTime(channel, n - 1))) return false;
  return true;
}

// Sets the time first and checks the whole list after, putting the old times back if the order no
// longer holds. The caller retimes the channel on success.
std::int16_t SetKeyTime(Channel* channel, std::int32_t key, std::uint32_t type, const void* value) {
  // Text and unknown codes are bad records; a known type other than a real is a type error.
  if (type != kValueREAL) return type == kValuePSTR || !KnownType(type) ? kPlugInBadRecordErr : kHostValueTypeErr;
  const std::int32_t count = Channel_MainKeyCount(channel);
  if (key < 1 || key > count || !value) return kHostNoSuchChannelErr;
  // The times of all keys are saved, not just that of the one being moved, so the undo can restore
  // the complete list.
  std::vector<double> times;
  for (std::int32_t n = 1; n <= count; ++n) times.push_back(Channel_KeyTime(channel, n));
  double time = 0;
  std::memcpy(&time, value, sizeof time);
  try {
    Channel_SetKeyTime(channel, key, time);
    // With keys at 0, 1 and 2, moving the second to 1.5 is kept, while 2.5 breaks the order and
    // brings back 0, 1, 2.
    if (std::isfinite(time) && KeyTimesValid(channel)) return kPlugInNoErr;
    for (std::int32_t n = 1; n <= count; ++n) Channel_SetKeyTime(channel, n, times[std::size_t(n - 1)]);
    return kHostKeyTimesErr;
  } catch (...) {
    // The channel is restored here too before the separate exception error is returned.
    for (std::int32_t n = 1; n <= count; ++n) Channel_SetKeyTime(channel, n, times[std::size_t(n - 1)]);
    return kHostKeyTimesExceptionErr;
  }
}

// The component a 'PSTR' text replaces: an index into the value's
// components, or -1 for all of them.
int ComponentIndex(std::uint32_t code, std::int16_t valueKind) {
  using Atlas::MakeFourCC;
  // The tables are in storage order, so the position found is directly the index into the value:
  // alpha is 0 and blue is 3.
  if (valueKind == ChannelColour) {
    static constexpr std::uint32_t kColour[] = {MakeFourCC("CPCA"), MakeFourCC("CPCR"), MakeFourCC("CPCG"),
                                                MakeFourCC("CPCB")};
    for (int i = 0; i < 4; ++i)
      if (code == kColour[i]) return i;
  } else if (valueKind == ChannelThree) {
    static constexpr std::uint32_t kCoordinate[] = {MakeFourCC("CPPX"), MakeFourCC("CPPY"), MakeFourCC("CPPZ")};
    for (int i = 0; i < 3; ++i)
      if (code == kCoordinate[i]) return i;
  }
  // A code that does not belong to the channel's kind also ends here, and then the text applies to
  // all components.
  return -1;
}

// A scalar as its curve type keeps it.
double ByCurveType(double v, int unit) {
  switch (unit) {
    case 3: return IntegerValue(v);
    // Floored towards minus infinity; the unsigned case below first raises negatives to 0.
    case 4: return IntegerValue(std::max(v, 0.0));
    case 6: return std::max(v, 0.0);
    case 7: return v >= 0.5 ? 1 : 0;
    default: return v;
  }
}

// 'PSTR': the value the text computes from `old` (in the channel's
// representation) for the named component or all of them.  False when the
// text gives no finite number.
bool EvaluateText(const std::uint8_t* text, std::uint32_t component, const Channel* channel, ChannelValue* value) {
  constexpr int kPlain = 4;
  // The operand is the component's present value, so one text applied to three coordinates can
  // give three different results.
  auto evaluate = [text](double operand, double* out) {
    *out = ParsePStringNumber(text, operand, kPlain);
    return std::isfinite(*out);
  };
  const int index = ComponentIndex(component, channel->valueKind);
  switch (value->valueType) {
    case ValueTypeDouble:
      if (!evaluate(value->scalar, &value->scalar)) return false;
      value->scalar = ByCurveType(value->scalar, Channel_GetUnit(channel));
      return true;
    case ValueTypeThree:
      // On failure the components before the failing one are already changed; the caller must drop
      // the value, as 'SCHK' does.
      for (int i = 0; i < 3; ++i)
        if ((index < 0 || index == i) && !evaluate(value->three[i], &value->three[i])) return false;
      return true;
    case ValueTypeColour:
      for (int i = 0; i < 4; ++i) {
        double c = 0;
        if (index >= 0 && index != i) continue;
        if (!evaluate(value->colour[i], &c)) return false;
        // Colour texts work on the 8-bit components, not on the plug-in's 16-bit ones. The result
        // is rounded and clamped: 127.5 gives 128, 300 gives 255 and -4 gives 0.
        value->colour[i] = std::uint8_t(std::clamp(std::floor(c + 0.5), 0.0, 255.0));
      }
      return true;
    default:
      return false;
  }
}

// The value a 'PSTR' works from: the value at the instance's time (modes 1
// to 3), at key n (mode 10 with n > 0) or, for all or the selected keys, at
// the instance's time too.
ChannelValue OperandValue(PlugInInstance* instance, Channel* channel, std::int32_t mode, std::int32_t key) {
  ChannelValue value;
  // Whatever is neither scalar nor three-part is read as a colour, so folders must be refused
  // before the call.
  value.valueType = channel->valueKind == ChannelScalar  ? ValueTypeDouble
                    : channel->valueKind == ChannelThree ? ValueTypeThree
                                                         : ValueTypeColour;
  ChannelTiming timing = InstanceTime(instance);
  if (mode == 10 && key > 0) ChannelTiming_Init(&timing, 1, TimingNoStoreBit, key, 0, Time_FrameDuration());
  void* out = value.valueType == ValueTypeDouble ? static_cast<void*>(&value.scalar)
              : value.valueType == ValueTypeThree ? static_cast<void*>(value.three)
                                                  : static_cast<void*>(value.colour);
  Channel_Evaluate(channel, &timing, value.valueType, out);
  return value;
}

}  // namespace

std::int16_t PlugInCallbackRCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  if (!PlugInOpenBlock<HostCallbackBlock>(block, &instance)) return kPlugInBadRecordErr;
  // Nothing is reloaded during the call; the request is only noted for whoever handles the
  // instance's flags.
  instance->stateFlags |= 1u << kPlugInReloadChannels;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackDCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostDeleteChannelBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  // Set before the lookup, so deleting a channel that does not exist succeeds and still marks the
  // channels as changed.
  instance->stateFlags |= 1u << kPlugInChannelsChanged;
  Element* element = instance->element;
  // Also covers an instance without an element, which therefore never reaches the deletion.
  if (!ChannelOf(element, b->channel)) return kPlugInNoErr;
  Channel_DeleteGroup(element, b->channel);
  Channel_ResetRefCounts(Element_GetChannels(element));
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackNCHI(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelNameInfoBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->base.object), b->base.channel);
  if (!channel) return kHostNoSuchChannelErr;
  FWStr<255> name;
  ChannelNameTable().Get(channel->nameIndex, name);
  PlugInSetCountedString(b->base.name, sizeof b->base.name, name);
  const CurveBlock* curve = Channel_GetMainCurve(channel);
  b->curveFlags = curve ? curve->flags : 0;
  // A negative name index marks a custom name, the kind that 'CCHN' agrees to change.
  b->nameFlags = channel->nameIndex < 0 ? 1 : 0;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackDCHK(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostDeleteKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  int selector = 0;
  if (!KeySelector(b->selector, &selector)) return kPlugInBadRecordErr;
  const std::int32_t count = Channel_MainKeyCount(channel);
  // Deleting from a channel without keys, or a key past the last one, is a success that changes
  // nothing.
  if (count == 0 || (selector > 0 && selector > count)) return kPlugInNoErr;
  Channel_DeleteKeys(channel, selector, 0);
  if (selector == KeyAll) channel->flags &= ~ChannelOffKeyMarkBit;
  // No key selected: nothing changed, nothing to tell.
  if (selector == KeySelected && Channel_MainKeyCount(channel) == count) return kPlugInNoErr;
  Channel_RetimeCurrent(channel);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackSCHK(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostSetChannelKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  if (channel->valueKind == ChannelFolder) {
    MismatchDetail(channel, b->type);
    return kHostValueTypeErr;
  }
  const bool text = b->type == kValuePSTR;
  // Other types may come without a value and get TakeValue's defaults; a text has to be there to
  // be evaluated.
  if (text && !b->value) return kPlugInBadRecordErr;
  // Mode 11 sets a key's time and mode 10 a key's value; modes 1 to 3 set the channel's value.
  if (b->mode == 11) {
    double time = 0;
    const void* given = b->value;
    if (text) {
      // Checked before the key's present time is read as the operand. For a plain real, SetKeyTime
      // makes the same check.
      if (b->key < 1 || b->key > Channel_MainKeyCount(channel)) return kHostNoSuchChannelErr;
      time = ParsePStringNumber(static_cast<const std::uint8_t*>(b->value), Channel_KeyTime(channel, b->key), 4);
      // The computed time is passed on as a real, so texts and numbers share the order check and
      // the undo in SetKeyTime.
      given = &time;
    }
    const std::int16_t answer = SetKeyTime(channel, b->key, text ? kValueREAL : b->type, given);
    if (answer == kPlugInNoErr) Channel_RetimeCurrent(channel);
    return answer;
  }
  if (b->mode != 1 && b->mode != 2 && b->mode != 3 && b->mode != 10) return kPlugInBadRecordErr;
  ChannelValue value;
  if (text) {
    // Only keys past the end are caught here; zero and negative selectors are sorted out by
    // KeySelector below.
    if (b->mode == 10 && b->key > Channel_MainKeyCount(channel)) return kHostNoSuchChannelErr;
    value = OperandValue(instance, channel, b->mode, b->key);
    if (!EvaluateText(static_cast<const std::uint8_t*>(b->value), b->component, channel, &value))
      return kPlugInBadRecordErr;
  } else if (const std::int16_t taken = TakeValue(channel, b->type, b->value, true, &value)) {
    return taken;
  }
  if (b->mode == 10) {
    int selector = 0;
    if (!KeySelector(b->key, &selector)) return kPlugInBadRecordErr;
    if (selector > Channel_MainKeyCount(channel)) return kHostNoSuchChannelErr;
    // One value is stored for the whole selection. A text aimed at all keys is evaluated once, at
    // the instance's time, and not key by key.
    Channel_StoreValue(channel, selector, value.valueType, value.Data());
  } else {
    // The plug-in's modes 1, 2 and 3 become 0, 1 and 2.
    Channel_SetValue(channel, value.valueType, value.Data(), b->mode - 1);
  }
  Channel_RetimeCurrent(channel);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackCCHN(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelNameBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  // Built-in names belong to the program.
  if (channel->nameIndex >= 0) return kPlugInBadRecordErr;
  FWStr<255> name;
  PlugInGetCountedString(b->name, name);
  // The name is changed in the shared name table under the channel's index; the channel itself is
  // not touched.
  ChannelNameTable().Set(channel->nameIndex, name);
  instance->stateFlags |= 1u << kPlugInChannelsChanged;
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackGCHF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  ChannelTiming timing;
  // Timing mode 3 is given both the frame and its time, so the value read does not depend on the
  // instance's own time.
  ChannelTiming_Init(&timing, 3, TimingNoStoreBit, b->frame, Time_FrameToTime(b->frame), Time_FrameDuration());
  if (!GiveValue(instance, channel, &timing, &b->type, &b->value)) {
    MismatchDetail(channel, b->type);
    return kHostValueTypeErr;
  }
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackACHF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostChannelKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Element* element = PlugInObjectOf(instance, b->object);
  Channel* channel = ChannelOf(element, b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  ChannelValue value;
  if (const std::int16_t taken = TakeValue(channel, b->type, b->value, true, &value)) return taken;
  if (channel->flags & ChannelLockedBit) return kHostChannelLockedErr;
  // The largest integer is refused because the next line adds 1, which would overflow.
  if (b->frame < 0 || b->frame == std::numeric_limits<std::int32_t>::max()) return kPlugInBadRecordErr;
  // The plug-in's frames count from 0 and the project's from 1: frame 0 puts the key on project
  // frame 1.
  const std::int32_t frame = b->frame + 1;
  const std::int32_t keys = Channel_MainKeyCount(channel), samples = Channel_SampleCount(channel);
  if (!Channel_InsertKey(channel, Time_FrameToTime(frame), value.valueType, value.Data())) return kPlugInMemoryErr;
  // A key on the frame being shown also becomes the channel's current value, which would otherwise
  // lag behind its own key.
  if (frame == gProjectTime.currentFrame) Channel_StoreCurrent(channel, value.valueType, value.Data());
  AfterKeyAdded(element, channel, keys, samples);
  return kPlugInNoErr;
}

std::int16_t PlugInCallbackDCHF(std::uint32_t, void* block) {
  PlugInInstance* instance;
  auto* b = PlugInOpenBlock<HostDeleteKeyBlock>(block, &instance);
  if (!b) return kPlugInBadRecordErr;
  Channel* channel = ChannelOf(PlugInObjectOf(instance, b->object), b->channel);
  if (!channel) return kHostNoSuchChannelErr;
  // In this callback the block's selector is a frame counted from 0, not a key number, so the
  // special values of 'DCHK' do not apply and negatives are refused.
  if (b->selector < 0 || b->selector == std::numeric_limits<std::int32_t>::max()) return kPlugInBadRecordErr;
  const std::int32_t key = Channel_KeyOnFrame(channel, b->selector + 1);
  // No key on that frame: nothing to delete, and no error.
  if (key == 0) return kPlugInNoErr;
  Channel_DeleteKeys(channel, key, 0);
  Channel_RetimeCurrent(channel);
  return kPlugInNoErr;
}
