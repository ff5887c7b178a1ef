#include "animator/files/group_conversions.h"

#include <algorithm>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/fourcc.h"

namespace {

constexpr std::int32_t kTransformFolder = 1970;
constexpr std::int32_t kTransformIds[] = {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1100, 1110, 1120,
                                          1130, 1140, 1150, 1200, 1210, 1220, 1230, 1240, 1250, 1260};
constexpr std::int32_t kColour = 2010, kSecondColour = 2020, kMapStrength = 2350;

bool IsTransformId(std::int32_t id) { return std::find(std::begin(kTransformIds), std::end(kTransformIds), id) != std::end(kTransformIds); }

// The colour components' 8-bit values multiplied and scaled back.
double Multiplied(double a, double b) { return double(std::int32_t(a) * std::int32_t(b) / 255); }

void Reverse(CurveBlock* curve, bool negateSamples, bool negateTangents) {
  curve->constant = 1 - curve->constant;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->value = 1 - k->value;
    if (negateTangents) {
      k->outTangent = -k->outTangent;
      k->inTangent = -k->inTangent;
      k->outAngle = -k->outAngle;
      k->inAngle = -k->inAngle;
    }
  }
  if (negateSamples && curve->frameTable)
    for (std::size_t i = 0; i < curve->frameTable->size(); ++i)
      curve->frameTable->data()[i].value = -curve->frameTable->data()[i].value;
}

}  // namespace

void Group_RegroupTransformChannels(Element* group, std::int16_t version) {
  if (version > 2808) return;
  Channel* head = Element_GetChannels(group);
  Channel* folder = Channel_FindById(head, kTransformFolder);
  if (!folder) return;
  for (Channel* c = head; c; c = Channel_Next(c))
    if (c->parent == folder) return;
  std::vector<Channel*> moving;
  for (Channel* c = head; c; c = Channel_Next(c))
    if (IsTransformId(c->id)) moving.push_back(c);
  Channel* after = folder;
  for (Channel* c : moving) {
    if (c == Channel_Next(after)) {
      after = c;
    } else {
      head = ChannelList_MoveBlock(head, c);
      head = ChannelList_Append(head, c, after);
      after = c;
    }
    c->parent = folder;
  }
  Channel_ResetRefCounts(head);
  Element_SetChannels(group, head);
}

void Group_MergeColourChannels(Element* group, std::int16_t version) {
  if (version > 2750) return;
  Channel* head = Element_GetChannels(group);
  Channel* second = Channel_FindById(head, kSecondColour);
  if (!second) return;
  if (Channel* colour = Channel_FindById(head, kColour);
      colour && colour->valueKind == ChannelColour && second->valueKind == ChannelColour) {
    const double window = gProjectTime.timeTolerance;
    // Every time the second colour has a key at, the colour has one too.
    if (Channel_MainKeyCount(second) >= 2)
      for (CurveKey* k = Channel_GetMainCurve(second)->firstKey; k; k = NextKey(k))
        if (Channel_KeyIndexAtTime(colour, k->time) < 0) Channel_InsertKey(colour, k->time, 0, nullptr);
    for (int component : {3, 4, 5}) {
      CurveBlock* c = Channel_GetCurve(colour, component);
      CurveBlock* d = Channel_GetCurve(second, component);
      if (!c || !d) continue;
      if (!c->firstKey) c->constant = Multiplied(c->constant, Curve_Evaluate(d, c->startTime, window));
      for (CurveKey* k = c->firstKey; k; k = NextKey(k)) k->value = Multiplied(k->value, Curve_Evaluate(d, k->time, window));
    }
    Channel_RebuildCurve(colour);
  }
  Channel_DeleteGroup(group, kSecondColour);
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(group); n; n = n->next) {
    if (Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
    const auto* map = static_cast<const MapRecord*>(n);
    if (map->mapType != 11 && map->mapType != 12) continue;
    if (Channel* strength = Channel_FindById(Element_GetChannels(group), kMapStrength)) {
      CurveBlock* curve = Channel_GetMainCurve(strength);
      if (curve->firstKey) curve->firstKey->value = 1;
      else curve->constant = 1;
      Channel_RebuildCurve(strength);
    }
    break;
  }
}

void Group_ReverseOldChannels(Element* group, std::int16_t version) {
  Channel* head = Element_GetChannels(group);
  if (version >= 2801 && version <= 2805)
    if (Channel* c = Channel_FindById(head, 2330); c && c->valueKind == ChannelScalar) {
      Reverse(Channel_GetMainCurve(c), true, false);
      Channel_RebuildCurve(c);
    }
  if (version >= 2801 && version <= 2811)
    if (Channel* c = Channel_FindById(head, 2100); c && c->valueKind == ChannelScalar) {
      Reverse(Channel_GetMainCurve(c), false, true);
      Channel_RebuildCurve(c);
    }
}

void Group_ConvertOldChannels(Element* group, std::int16_t version) {
  Group_RegroupTransformChannels(group, version);
  Group_MergeColourChannels(group, version);
  Group_ReverseOldChannels(group, version);
}

void Project_MarkOldImageFileTypes() {
  const std::uint32_t still = Atlas::MakeFourCC("TWDI");
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next)
      if (Atlas::ObjectNodeKind(n) == kObjectTextureMap) {
        auto* map = static_cast<MapRecord*>(n);
        if (!map->imageFile.Locator().IsEmpty()) map->imageFile.SetKind(still);
      }
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
    if (CameraElement* camera = Camera_Record(e))
      for (RotoscopeLayer* layer = camera->rotoscopeLayers; layer; layer = layer->Next())
        if (!layer->source.Locator().IsEmpty()) layer->source.SetKind(still);
}
