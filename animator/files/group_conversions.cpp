/*
 * Brings the channels, maps and deformers of groups from older files into the current arrangement.
 * Group_ConvertOldChannels runs the steps in a fixed order on a group that has been read in full,
 * and each step has its own version limit. Steps that move channels fetch the list head from the
 * group and store it back, because a move can change which channel comes first. The reversals undo
 * themselves when repeated, so a group must be converted once only. A separate pass over all
 * groups and cameras sets the file kind of their images.
 */
#include "animator/files/group_conversions.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/curve_key.h"
#include "animator/channels/curves/project_time.h"
#include "animator/deformers/deformer_records.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_requests.h"
#include "animator/deformers/deformer_table.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/rotoscope_layer_record.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "base/fourcc.h"
#include "base/fw_string.h"

namespace {

constexpr std::int32_t kTransformFolder = 1970;
constexpr std::int32_t kTransformIds[] = {1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1100, 1110, 1120,
                                          1130, 1140, 1150, 1200, 1210, 1220, 1230, 1240, 1250, 1260};
constexpr std::int16_t kLastUntypedMapVersion = 2802;
constexpr std::int32_t kColour = 2010, kSecondColour = 2020, kMapStrength = 2350;

bool IsTransformId(std::int32_t id) { return std::find(std::begin(kTransformIds), std::end(kTransformIds), id) != std::end(kTransformIds); }

// The colour components' 8-bit values multiplied and scaled back.
double Multiplied(double a, double b) { return double(std::int32_t(a) * std::int32_t(b) / 255); }

void Reverse(CurveBlock* curve, bool negateSamples, bool negateTangents) {
  // Values are mirrored within 0 to 1, so 0.25 becomes 0.75; the constant is turned as well as the
  // keys.
  curve->constant = 1 - curve->constant;
  for (CurveKey* k = curve->firstKey; k; k = NextKey(k)) {
    k->value = 1 - k->value;
    // A curve of 1 - v falls where v rose, so slopes and angles change sign while their size
    // stays.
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

// The channels, in their order, moved with their runs to follow `folder`
// inside it; those already in place stay.  A channel holding the folder (a
// damaged file's list) stays where it is: moved under itself it would leave
// the list.  The counts are recounted after each move, so that the next
// block detached is its run as it is now.
Channel* MoveUnder(Channel* head, Channel* folder, const std::vector<Channel*>& moving) {
  // Marks the last channel placed; the next one goes behind its whole run. With F A B C and B, A
  // to move under F, B is moved behind F, giving F B A C; A is then next in line already and only
  // gets its parent.
  Channel* after = folder;
  for (Channel* c : moving) {
    if (c == folder || Channel_HasAncestor(folder, c)) continue;
    if (c != Channel_Next(after)) {
      head = ChannelList_MoveBlock(head, c);
      Channel_ResetRefCounts(head);
      head = ChannelList_Append(head, c, Channel_RunEnd(after));
    }
    c->parent = folder;
    Channel_ResetRefCounts(head);
    after = c;
  }
  // The head may differ from the one passed in, so the caller has to store it on the group.
  return head;
}

// A deformation folder for a region (`parent` 0) or a deformer (its
// region's folder); 0 when it cannot be made.
std::int32_t AddDeformationFolder(DeformerContext* list, const std::string& name, std::int32_t parent) {
  DeformerRequest q;
  q.name = name;
  q.id = parent;
  // A parent of 0 asks for a region folder and any other id for a deformer folder inside that
  // parent.
  const Atlas::FourCC code = parent ? DeformRequest::kAddDeformerFolder : DeformRequest::kAddRegionFolder;
  return DeformerSendRequest(list, code, q) == 0 ? q.result : 0;
}

// The channels of the ids moved under the folder.
void AdoptChannels(Element* group, std::int32_t folderId, std::span<const std::int32_t> ids) {
  // Fetched afresh on each call, because making a folder has just added a channel to the group's
  // list.
  Channel* head = Element_GetChannels(group);
  // Id 0 means the folder could not be made; the channels then stay where they are.
  Channel* folder = folderId ? Channel_FindById(head, folderId) : nullptr;
  if (!folder) return;
  std::vector<Channel*> moving;
  // An id of 0 is an empty slot, and an id with no channel in the list is passed over.
  for (std::int32_t id : ids)
    if (Channel* c = id ? Channel_FindById(head, id) : nullptr) moving.push_back(c);
  head = MoveUnder(head, folder, moving);
  Channel_ResetRefCounts(head);
  Element_SetChannels(group, head);
}

}  // namespace

void Group_FolderOldDeformerChannels(Element* group, std::int16_t version) {
  if (version > 2801) return;
  DeformerContext* list = Element_GetDeformerData(group);
  if (!list) return;
  for (DeformRegion* r = list->firstRegion; r; r = r->next) {
    // The region's folder must exist before its deformers are handled, because their folders are
    // made inside it.
    const std::int32_t regionFolder = AddDeformationFolder(list, r->record.name, 0);
    r->record.settings.id = regionFolder;
    AdoptChannels(group, regionFolder, r->channels);
    for (DeformerNode* d = r->firstDeformer; d; d = d->next) {
      // A deformer's folder carries its kind's name (the name entry the
      // deformer takes from it below).
      FWDynamicString name;
      DeformerKindName(d->record.settings.kind, name);
      // Without a region folder none is asked for: a parent of 0 would request a region folder for
      // the deformer instead.
      const std::int32_t folder = regionFolder ? AddDeformationFolder(list, name.CString(), regionFolder) : 0;
      d->record.settings.id = folder;
      AdoptChannels(group, folder, d->record.channels);
    }
  }
  // The deformers take their folders' name entries.
  DeformerContextRefreshNames(list);
}

void Group_RegroupTransformChannels(Element* group, std::int16_t version) {
  if (version > 2808) return;
  Channel* head = Element_GetChannels(group);
  Channel* folder = Channel_FindById(head, kTransformFolder);
  if (!folder) return;
  // One channel already inside the folder shows that the list is grouped, and then nothing is
  // moved.
  for (Channel* c = head; c; c = Channel_Next(c))
    if (c->parent == folder) return;
  std::vector<Channel*> moving;
  // Collected in list order, not in the order of the id table, so the channels keep their sequence
  // inside the folder.
  for (Channel* c = head; c; c = Channel_Next(c))
    if (IsTransformId(c->id)) moving.push_back(c);
  head = MoveUnder(head, folder, moving);
  Channel_ResetRefCounts(head);
  Element_SetChannels(group, head);
}

void Group_MergeColourChannels(Element* group, std::int16_t version) {
  if (version > 2750) return;
  Channel* head = Element_GetChannels(group);
  Channel* second = Channel_FindById(head, kSecondColour);
  // Without a second colour the whole step ends here, and the map strength further down is left
  // alone too.
  if (!second) return;
  if (Channel* colour = Channel_FindById(head, kColour);
      colour && colour->valueKind == ChannelColour && second->valueKind == ChannelColour) {
    const double window = gProjectTime.timeTolerance;
    // Every time the second colour has a key at, the colour has one too.
    if (Channel_MainKeyCount(second) >= 2)
      for (CurveKey* k = Channel_GetMainCurve(second)->firstKey; k; k = NextKey(k))
        if (Channel_KeyIndexAtTime(colour, k->time) < 0) Channel_InsertKey(colour, k->time, 0, nullptr);
    // Each component is multiplied as whole numbers and divided by 255, dropping the fraction: 200
    // with 128 gives 25600 / 255 = 100, and 255 leaves the other value unchanged.
    for (int component : {3, 4, 5}) {
      CurveBlock* c = Channel_GetCurve(colour, component);
      CurveBlock* d = Channel_GetCurve(second, component);
      if (!c || !d) continue;
      // A colour without keys has just its constant to scale, and takes the second colour's value
      // at its own start time. With keys, each is scaled by the second colour at that key's time.
      if (!c->firstKey) c->constant = Multiplied(c->constant, Curve_Evaluate(d, c->startTime, window));
      for (CurveKey* k = c->firstKey; k; k = NextKey(k)) k->value = Multiplied(k->value, Curve_Evaluate(d, k->time, window));
    }
    Channel_RebuildCurve(colour);
  }
  // Runs even when the two channels were not both colours and nothing was merged.
  Channel_DeleteGroup(group, kSecondColour);
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(group); n; n = n->next) {
    if (Atlas::ObjectNodeKind(n) != kObjectTextureMap) continue;
    const auto* map = static_cast<const MapRecord*>(n);
    if (map->mapType != 11 && map->mapType != 12) continue;
    // The head is fetched again because the deletion above may have changed the list.
    if (Channel* strength = Channel_FindById(Element_GetChannels(group), kMapStrength)) {
      CurveBlock* curve = Channel_GetMainCurve(strength);
      if (curve->firstKey) curve->firstKey->value = 1;
      else curve->constant = 1;
      Channel_RebuildCurve(strength);
    }
    // Only the first map of type 11 or 12 counts; the strength channel belongs to the group, so
    // one pass is enough.
    break;
  }
}

void Group_ReverseOldChannels(Element* group, std::int16_t version) {
  Channel* head = Element_GetChannels(group);
  // Both ends are included: 2801 and 2805 are reversed, 2800 and 2806 are not. The second
  // channel's range runs on to 2811.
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

void Group_ClearUntypedMapFlags(Element* group) {
  // Bits 1 and 7 together are 0x82, so options of 0x83 on a map of type 0 become 0x01.
  constexpr std::uint32_t kOldUntypedBits = 1u << 1 | 1u << 7;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(group); n; n = n->next)
    if (Atlas::ObjectNodeKind(n) == kObjectTextureMap) {
      auto* map = static_cast<MapRecord*>(n);
      if (map->mapType == 0) map->options &= ~kOldUntypedBits;
    }
}

void Group_ConvertOldChannels(Element* group, std::int16_t version) {
  // A file of version 2750 goes through every step but the reversals, one of 2811 gets just the
  // reversal of channel 2100, and 2812 passes unchanged.
  Group_RegroupTransformChannels(group, version);
  Group_MergeColourChannels(group, version);
  Group_FolderOldDeformerChannels(group, version);
  // The limit is tested here because this step takes no version itself.
  if (version <= kLastUntypedMapVersion) Group_ClearUntypedMapFlags(group);
  Group_ReverseOldChannels(group, version);
}

// Tests no version itself, so the caller decides for which projects it runs. All groups and
// cameras must be loaded by then.
void Project_MarkOldImageFileTypes() {
  const std::uint32_t still = Atlas::MakeFourCC("TWDI");
  for (Element* e = Element_FirstOfKind(kKindGroup); e; e = Element_NextOfKind(e))
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next)
      if (Atlas::ObjectNodeKind(n) == kObjectTextureMap) {
        auto* map = static_cast<MapRecord*>(n);
        // An image with an empty locator keeps its kind, and the same holds for the camera layers
        // below.
        if (!map->imageFile.Locator().IsEmpty()) map->imageFile.SetKind(still);
      }
  for (Element* e = Element_FirstOfKind(kKindCamera); e; e = Element_NextOfKind(e))
    if (CameraElement* camera = Camera_Record(e))
      for (RotoscopeLayer* layer = camera->rotoscopeLayers; layer; layer = layer->Next())
        if (!layer->source.Locator().IsEmpty()) layer->source.SetKind(still);
}
