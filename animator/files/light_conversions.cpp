/*
 * Runs a light that has just been read through a table of small steps, each taking the light and
 * what its FORM left over. A step decides for itself whether it applies, by the file's version or
 * by finding an old channel on the light, and otherwise returns at once. Steps that take an old
 * channel delete it, so its value passes on just once. They share the light's channel list, so a
 * step that changes the list sets the new head and recounts before the next one looks.
 */
#include "animator/files/light_conversions.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/elements/records/light_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/scene/element_access.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"

// Defined here because the unique_ptr to ImageOptions needs the complete type to destroy it, and
// the header only declares the name.
LightReadLeftovers::LightReadLeftovers() = default;
LightReadLeftovers::~LightReadLeftovers() = default;

namespace {

constexpr std::int32_t kRollChannel = 1110;
constexpr std::int32_t kAimChannel = 1100;
constexpr std::int32_t kLegacyProjectionChannel = 3090;
constexpr std::int32_t kPhotonCountChannel = 5440;
constexpr std::int32_t kPhotonRadiusChannel = 5270;
constexpr std::int32_t kPhotonLimitChannel = 5280;
// ConvertLegacyPhotons reads this by position: entry 2 must stay the radius and entry 3 the limit.
constexpr std::int32_t kLegacyPhotonChannels[] = {5230, 5260, kPhotonRadiusChannel, kPhotonLimitChannel};
constexpr std::int32_t kLegacySampleChannel = 5100;
constexpr std::int32_t kShadowSamplesChannel = 5090;

// Does nothing when the light has no such channel; no channel is made for the value.
void StoreScalar(Element* e, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(e), id)) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
}

// The channel's value at time 0, and the channel gone; false when the
// light has none.
bool TakeValue(Element* light, std::int32_t id, double* value) {
  Channel* c = Channel_FindById(Element_GetChannels(light), id);
  if (!c) return false;
  Channel_EvaluateAtZero(c, ValueTypeDouble, value);
  Channel_DeleteGroup(light, id);
  Channel_ResetRefCounts(Element_GetChannels(light));
  return true;
}

// The limits are inclusive and nest: version 100 gets all three switches, 200 only
// kLightDiffuseOn, 254 none. Nothing is ever cleared here.
void SetOldSwitches(LightElement* l, const LightReadLeftovers& read) {
  if (read.version <= 112) l->flags[kLightSpecularOn] = 1;
  if (read.version <= 113) l->flags[kLightOption1] = 1;
  if (read.version <= 253) l->flags[kLightDiffuseOn] = 1;
}

void DropOldColourAlpha(LightElement* l, const LightReadLeftovers& read) {
  if (read.version > 270) return;
  Channel* c = Channel_FindById(Element_GetChannels(l), 4030);
  if (c && c->valueKind == ChannelColour) Channel_SetAlpha(c, false);
}

// Older lights have no roll channel; it goes after the aim channel.
void AddMissingRoll(LightElement* light, const LightReadLeftovers&) {
  Channel* head = Element_GetChannels(light);
  if (Channel_FindById(head, kRollChannel)) return;
  Channel* aim = Channel_FindById(head, kAimChannel);
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = kRollChannel;
  d.element = light;
  d.group = 1;
  d.unit = 5;
  Channel* roll = Channel_Create(d);
  if (!roll) return;
  // Appending may give the list another head, so the result goes back to the light before the
  // counts are reset.
  head = ChannelList_Append(head, roll, Channel_InsertionPoint(head, nullptr, aim));
  Element_SetChannels(light, head);
  Channel_ResetRefCounts(head);
  const double zero = 0;
  Channel_StoreValue(roll, KeyAll, ValueTypeDouble, &zero);
}

void PlaceFolders(LightElement* l, const LightReadLeftovers& read) { PlaceLegacyFolders(l, read.folders); }

// A file without 'ssgl' or 'ssfg' stores the leftovers' default of 100, replacing what the
// channels held.
void StoreOldShadowSizes(LightElement* l, const LightReadLeftovers& read) {
  if (read.version > 2800) return;
  StoreScalar(l, 2220, read.ssgl);
  StoreScalar(l, 2230, read.ssfg);
}

// Older lights projected an image through channel 3090 and a 'mapp'
// record: the channel's children go, a shadow flag bit 1 turns into
// channel 4110 at 1, and the record's file becomes a kind-2 map of type 23.
void ConvertLegacyProjection(LightElement* l, const LightReadLeftovers& read) {
  Channel* head = Element_GetChannels(l);
  Channel* projection = Channel_FindById(head, kLegacyProjectionChannel);
  // Channel 3090 decides the whole step: without it a 'mapp' record is ignored.
  if (!projection) return;
  Channel_ResetRefCounts(head);
  Element_SetChannels(l, Channel_DeleteChildren(head, projection, false));
  Channel_ResetRefCounts(Element_GetChannels(l));
  l->pictureMap = nullptr;
  // Comes after the shortened list is back on the light, since StoreScalar looks the channel up
  // there.
  if (l->shadow.Flags() >> 1 & 1u) StoreScalar(l, 4110, 1.0);
  const ImageOptions* mapp = read.mapp.get();
  if (!mapp || mapp->image.GetMode() == VideoImage::Vid_FileLocator::kEmpty) return;
  MaterialsServices& materials = Materials::Require("materials");
  auto* map = static_cast<MapRecord*>(materials.MapRecordCreateDefault(l));
  if (!map) return;
  try {
    MapRecordCreate(*map, 2);
    map->projection = 1;
    map->mapType = 23;
    map->channelUse = 1;
    ImageFileSpecAssign(map->imageFile, mapp->image);
    map->imageRect = mapp->rects[0];
    map->cropRect = mapp->rects[1];
  } catch (...) {
    // Until AppendTextureMap the map belongs to this function alone, so a throw on the way must
    // free it.
    materials.MapRecordListFree(map);
    throw;
  }
  AppendTextureMap(l, map);
  // Only bit 0 is replaced: option bits 6 with flag 1 give 7, and 7 with flag 0 gives 6.
  l->optionBits = (l->optionBits & ~1u) | (std::uint32_t(mapp->flag) & 1u);
}

void DeriveTransformModes(LightElement* l, const LightReadLeftovers&) { Element_DeriveTransformModes(l); }

// The photon radius and its limit of older lights become the photon count
// and the wider lookup.
void ConvertLegacyPhotons(LightElement* l, const LightReadLeftovers&) {
  double values[4] = {};
  bool any = false;
  // TakeValue stands left of the || so that it runs for all four channels; the other way round the
  // first hit would leave the rest on the light.
  for (int i = 0; i < 4; ++i) any = TakeValue(l, kLegacyPhotonChannels[i], &values[i]) || any;
  if (!any) return;
  const double radius = values[2], limit = values[3];
  const double count = std::max(1, Elements::Require("elements").LightPhotonCount(l, radius));
  if (Channel* c = Channel_FindById(Element_GetChannels(l), kPhotonCountChannel)) {
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &count);
    Channel_InsertKey(c, 0, ValueTypeDouble, &count);
  }
  // A channel the light lacked counts as 0 here: a limit of 8 without a radius turns the flag on,
  // and equal values turn it off.
  l->photonMapSettings.SetFlag(PhotonMapSettings::kWiderLookup, radius < limit);
}

// Channel 5100 held the shadow samples of older lights; against the sample
// count 5090 it gives the sampling level.  A damaged file's negative count
// means no samples.
void ConvertLegacyShadowSampling(LightElement* l, const LightReadLeftovers&) {
  double n = 0;
  if (!TakeValue(l, kLegacySampleChannel, &n)) return;
  std::int32_t setting = 0;
  if (n > 0) {
    double m = 0;
    Channel_EvaluateAtZero(Channel_FindById(Element_GetChannels(l), kShadowSamplesChannel), ValueTypeDouble, &m);
    // The floor of 1 keeps a zero count from dividing. Against 16 samples, 8 give 0.5 and level 1,
    // 12 give 0.75 and level 2, 16 give 1 and level 3.
    const double ratio = n / std::max(1.0, m);
    setting = ratio <= 0.5 ? 1 : ratio >= 1 ? 3 : 2;
  }
  LightSetShadowSampling(l, setting);
}

using Conversion = void (*)(LightElement*, const LightReadLeftovers&);
// Array order is running order, and an exception in one step keeps the later ones from running.
constexpr Conversion kConversions[] = {
    SetOldSwitches,          DropOldColourAlpha,    AddMissingRoll,
    PlaceFolders,            StoreOldShadowSizes,   ConvertLegacyProjection,
    DeriveTransformModes,    ConvertLegacyPhotons,  ConvertLegacyShadowSampling,
};

}  // namespace

void LightConvertAfterRead(LightElement* light, const LightReadLeftovers& read) {
  for (Conversion convert : kConversions) convert(light, read);
}
