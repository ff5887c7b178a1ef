#pragma once
// The project's glow layers: named sets of elements that glow together with
// one radius and one intensity.  Each enabled layer is one extra glow pass of
// a render, in list order.  A layer bound to an element owns a folder channel
// there (inside the element's custom-channel folder 200000) with a radius and
// an intensity channel, so both can be animated.
#include <cstdint>
#include <vector>

#include "base/fw_string.h"
#include "base/object_list.h"

struct Element;

constexpr std::uint16_t kGlowLayerKind = 17;
constexpr std::int32_t kCustomChannelFolder = 200000;

enum GlowLayerFlag : std::uint32_t {
  kGlowLayerEnabled = 1u << 0,
  kGlowLayerMarked = 1u << 31,  // set while the world dialog reorders layers
};

struct GlowMember {
  std::uint32_t flags = 0;  // bit 0: checked in the world dialog
  Element* element = nullptr;
};

struct GlowLayer : Atlas::ObjectNode {
  FWStr<255> name;
  std::uint32_t flags = kGlowLayerEnabled;
  std::vector<GlowMember> members;
  double radius = 0;
  double intensity = 0;
  Element* element = nullptr;  // carries the layer's channels
  std::int32_t reserved = 0;   // stored with the channel ids
  std::int32_t folderChannel = 0;
  std::int32_t radiusChannel = 0;
  std::int32_t intensityChannel = 0;
};

// The project's list; its order is the order of the glow passes.
GlowLayer* GlowLayers_Head();
void GlowLayers_SetHead(GlowLayer* head);
// Appends a layer at the end of the project's list.
void GlowLayers_Append(GlowLayer* layer);
// Frees the layers after `last` in the project's list (all when null), with
// their channels: layers an import added and takes back.
void GlowLayers_FreeAfter(GlowLayer* last);

// A new enabled layer, not linked; a null name gives an empty one.
GlowLayer* GlowLayer_New(const FWString* name, double radius, double intensity);
GlowLayer* GlowLayer_FindById(GlowLayer* list, std::int32_t id);
void GlowLayer_GetName(const GlowLayer* layer, FWString& out);
void GlowLayer_SetName(GlowLayer* layer, const FWString& name);
std::uint32_t GlowLayer_GetFlags(const GlowLayer* layer);
void GlowLayer_SetFlags(GlowLayer* layer, std::uint32_t flags);
std::int32_t GlowLayer_MemberCount(const GlowLayer* layer);
// Adds the element once, unchecked; false when it is a member already.
bool GlowLayer_AddMember(GlowLayer* layer, Element* element);
// Removes the element's entry; false when it is no member.
bool GlowLayer_RemoveMember(GlowLayer* layer, const Element* element);
// The element out of every layer, as member and as the carrier of the
// layer's channels, the list recorded into the open undo step first when
// asked and a layer holds it (an element that goes).
void GlowLayers_ForgetElement(const Element* element, bool recordUndo);
// An element being freed: no layer names it as a member or as the carrier
// of its channels (which go with it) from now on; nothing is recorded.
void GlowLayers_ElementDeleted(const Element* element);

// The channel's value at the time when the layer has one, else the stored value.
double GlowLayer_RadiusAt(const GlowLayer* layer, double time);
double GlowLayer_IntensityAt(const GlowLayer* layer, double time);
// Stores the value, and sets it on the channel at the current time when
// there is one; with recordUndo the channel's curves go into the open step.
void GlowLayer_SetRadius(GlowLayer* layer, double value, bool recordUndo = false);
void GlowLayer_SetIntensity(GlowLayer* layer, double value, bool recordUndo = false);
// Renames the layer and its folder channel.
void GlowLayer_Rename(GlowLayer* layer, const FWString& name);
// Binds the layer to an element; the channels on a former element go first.
void GlowLayer_SetElement(GlowLayer* layer, Element* element);
void GlowLayer_CreateChannels(GlowLayer* layer, bool recordUndo);
void GlowLayer_DeleteChannels(GlowLayer* layer, bool recordUndo);

// Unlinks the marked layers, appending them to *extracted in walking order;
// returns the head of what remains.
GlowLayer* GlowLayers_ExtractMarked(GlowLayer* list, GlowLayer** extracted);
// A merge reads its layers into a list of their own: the open project's
// are set aside before the read, and get the merged ones appended when the
// merge succeeds; a failed merge frees the merged layers (their elements,
// with the channels, went before) and gives the open project's back.
void GlowLayers_SetAsideForMerge();
void GlowLayers_JoinAfterMerge();
void GlowLayers_RestoreAfterFailedMerge();
// Deletes every layer's channels (without undo) and frees the project's list.
void GlowLayers_FreeAll();

// The whole list (layers, members, channel ids) into the open undo step;
// undoing it puts that list back.  The channels are the caller's to record.
void GlowLayers_RecordForUndo();
// Lets undo read the recorded lists back; at start-up.
void GlowLayers_InstallUndo();
