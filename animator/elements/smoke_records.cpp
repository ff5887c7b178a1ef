/*
 * Converts a smoke to and from its three object-file records: settings, density values and
 * particle values. Settings are copied between element fields and record fields, while the other
 * two go through channels picked by the id arrays below. SmokeRecordOwner runs the three
 * converters in turn and is what SmokeRecords_Install registers as the service. When filling a
 * record, defaults go in first, so a missing channel leaves its default there.
 */
#include "animator/elements/smoke_records.h"

#include <cmath>
#include <cstring>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/channel_edit.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/smoke_element.h"
#include "animator/files/object_element_records.h"
#include "animator/rigging/smoke_record_services.h"
#include "animator/scene/element_access.h"
#include "base/math/scalar.h"

namespace {

// An id's position here is its index in the record's values, for writing and reading alike: 2000
// goes to values[0] and 2060 to values[6]. Changing the order changes what stored files mean.
constexpr std::int32_t kDensityChannels[7] = {2000, 2010, 2020, 2030, 2040, 2050, 2060};
constexpr std::int32_t kParticleChannels[4] = {2070, 2080, 2090, 2100};
// The one bit of the element's value that the file keeps; it travels as bit 0 of flags1.
constexpr std::uint32_t kVariantBit = 1u << 31;

Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

double ChannelValue(Element* e, std::int32_t id, const ChannelTiming* request, double fallback) {
  Channel* c = ChannelOf(e, id);
  if (!c) return fallback;
  // Starts as the fallback, so the result is defined even if the evaluation writes nothing.
  double v = fallback;
  Channel_Evaluate(c, request, ValueTypeDouble, &v);
  return v;
}

// Readers apply the records to elements they have just made: the key at
// time 0 and the current value take the value.
void StoreAtZero(Element* e, std::int32_t id, double v) {
  if (!std::isfinite(v)) return;  // a damaged file keeps the element's own value
  // A channel the element doesn't have is skipped silently.
  if (Channel* c = ChannelOf(e, id)) Channel_SetValue(c, ValueTypeDouble, &v, 5);
}

class SmokeRecordOwner final : public SmokeRecordServices {
 public:
  void SmokeRecordFromElement(Element* smoke, SmokeFileRecords* out) override {
    // Needed first, because the settings converter returns without writing when the element is not
    // a smoke. The calls with a leading :: reach the free functions, which the members of the same
    // name would otherwise hide.
    SmokeSettingsInit(&out->info);
    ::SmokeRecordFromElement(smoke, &out->info, 0, 0);
    SmokeColorFromElement(smoke, &out->attributes, nullptr);
    SmokeParticlesFromElement(smoke, &out->state, nullptr);
  }
  void SmokeRecordToElement(Element* smoke, const SmokeFileRecords& records) override {
    // The converter returns the two caller words, but they are not used here; the writing side
    // stores 0 for both.
    std::int32_t word1 = 0, word2 = 0;
    ::SmokeRecordToElement(records.info, smoke, &word1, &word2);
    SmokeSetDensityChannels(smoke, records.attributes);
    SmokeSetParticleChannels(smoke, records.state);
  }
};

}  // namespace

void SmokeSettingsInit(SmokeSettingsRecord* r) { *r = SmokeSettingsRecord(); }

void SmokeRecordFromElement(Element* element, SmokeSettingsRecord* r, std::int32_t word1, std::int32_t word2) {
  SmokeElement* smoke = SmokeRecord(element);
  if (!smoke) return;
  r->flags1 = (smoke->value & kVariantBit) ? 1u : 0u;
  r->flags2 = (smoke->byteValue ? 1u : 0u) | (Element_HasDisplayOption(smoke, 1) ? 2u : 0u);
  std::uint8_t name[kElementNameMax + 1] = {};
  Element_CopyName(smoke, name);
  std::memcpy(r->name, name, sizeof r->name);
  // Byte 0 is the length. A 40-character name is stored as its first 31 characters with a count of
  // 31.
  r->name[0] = name[0] > 31 ? 31 : name[0];
  for (int axis = 0; axis < 3; ++axis) {
    // The nine settings are laid out as sizes 0-2, point 3-5 and second vector 6-8; the reader
    // below depends on the same layout.
    r->settings[axis] = smoke->sizes[axis];
    r->settings[3 + axis] = smoke->point[axis];
    r->settings[6 + axis] = smoke->secondVector[axis];
  }
  r->fileNumber1 = word1;
  r->fileNumber2 = word2;
}

void SmokeRecordToElement(const SmokeSettingsRecord& r, Element* element, std::int32_t* word1, std::int32_t* word2) {
  // Handed back before the kind check, so the caller gets its words even when the element is not a
  // smoke.
  if (word1) *word1 = r.fileNumber1;
  if (word2) *word2 = r.fileNumber2;
  SmokeElement* smoke = SmokeRecord(element);
  if (!smoke) return;
  // Changes bit 31 alone; the other bits keep what the element had.
  smoke->value = (r.flags1 & 1u) ? (smoke->value | kVariantBit) : (smoke->value & ~kVariantBit);
  smoke->byteValue = std::uint8_t(r.flags2 & 1u);
  // An empty name in the record leaves the element's present name. The count is capped because the
  // buffer holds 31 characters after it, so a stored count of 200 becomes 31.
  if (r.name[0] > 0) {
    std::uint8_t counted[32];
    std::memcpy(counted, r.name, sizeof counted);
    if (counted[0] > 31) counted[0] = 31;
    Element_SetNameRaw(smoke, counted);
  }
  // A damaged file's non-numbers and infinities keep the element's own
  // values: a box or scale of NaN would reach the views and the renderer.
  auto take = [](double& field, double read) {
    if (std::isfinite(read)) field = read;
  };
  for (int axis = 0; axis < 3; ++axis) {
    take(smoke->sizes[axis], r.settings[axis]);
    take(smoke->point[axis], r.settings[3 + axis]);
    take(smoke->secondVector[axis], r.settings[6 + axis]);
  }
  const double* s = smoke->sizes;
  // Has to follow the loop, since it uses the sizes that were accepted: a size of 4 gives -2 to 2,
  // and a rejected one falls back on the element's earlier size.
  RegionSetBox(&smoke->kindData.boxRegion, -s[0] / 2, -s[1] / 2, -s[2] / 2, s[0] / 2, s[1] / 2, s[2] / 2);
  Element_SetDisplayOption(smoke, 1, (r.flags2 & 2u) != 0);
}

void SmokeColorInit(SmokeAttributeRecord* r) { *r = SmokeAttributeRecord(); }

void SmokeColorFromElement(Element* smoke, SmokeAttributeRecord* r, const ChannelTiming* request) {
  SmokeColorInit(r);
  if (!SmokeRecord(smoke)) return;
  // The default already in the record serves as the fallback for each channel.
  for (int i = 0; i < 7; ++i) r->values[i] = ChannelValue(smoke, kDensityChannels[i], request, r->values[i]);
}

void SmokeSetDensityChannels(Element* smoke, const SmokeAttributeRecord& r) {
  if (!SmokeRecord(smoke)) return;
  for (int i = 0; i < 7; ++i) StoreAtZero(smoke, kDensityChannels[i], r.values[i]);
}

void SmokeSetParticleDefaults(SmokeParticleRecord* r) { *r = SmokeParticleRecord(); }

void SmokeParticlesFromElement(Element* smoke, SmokeParticleRecord* r, const ChannelTiming* request) {
  // Set before the kind check, so an element that is not a smoke still yields a complete record of
  // defaults.
  SmokeSetParticleDefaults(r);
  if (!SmokeRecord(smoke)) return;
  // A plug-in may key these to anything; not a number counts as 0.
  for (int i = 0; i < 4; ++i)
    r->values[i] = Atlas::FloorToNonNegativeInt(ChannelValue(smoke, kParticleChannels[i], request, r->values[i]));
}

void SmokeSetParticleChannels(Element* smoke, const SmokeParticleRecord& r) {
  if (!SmokeRecord(smoke)) return;
  // The record holds whole numbers, but the channels are written as doubles. Every such value is
  // finite, so the check in StoreAtZero never drops one.
  for (int i = 0; i < 4; ++i) StoreAtZero(smoke, kParticleChannels[i], double(r.values[i]));
}

namespace {
SmokeRecordOwner gOwner;
}

void SmokeRecords_Install() { SmokeRecords::Install(&gOwner); }
void SmokeRecords_Uninstall() {
  // Clears the slot only while it still holds this owner, so a service installed later by someone
  // else stays in place.
  if (SmokeRecords::Get() == &gOwner) SmokeRecords::Install(nullptr);
}
